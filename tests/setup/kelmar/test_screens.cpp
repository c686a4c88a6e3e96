// KelmarTool as a person meets it on a 1366 x 768 and a 1920 x 1080 screen: the main window run
// as the program runs it, on the address book, the Wi-Fi module page and every tab of the
// device pages, and the dialogs they open, each with its shown buttons reached by the pointer
// and lying inside the screen. Clicks go where the pointer lands.
#include "DevicePagesFixture.h"
#include "support/ScreenTest.h"

#include "setup/common/BatchCfgFile.h"
#include "setup/common/CBatchList.h"
#include "setup/common/CDevProgress.h"
#include "setup/common/CRecordPage.h"
#include "setup/kelmar/pages/CDeviceBatchSetup.h"
#include "setup/kelmar/pages/CDeviceDataRecord.h"

#include <QApplication>
#include <QDateEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

class Screens : public screens::ScreenTest<DevicePagesFixture> {
protected:
    void Run(const std::function<void()>& person) {
        m_dialog = std::make_unique<CKelvaro_SetupDlg>();
        ScreenTest::Run(*m_dialog, person);
    }
    bool Settled() { return !Window().ReadingReply() && Window().ResultLine() != "Command Progressing ..."; }
    void PressTab(int index) {
        ProcessUntil([&] { return Settled(); }, 5000);
        QTabBar* bar = Pages().Tabs()->TabBar();
        EXPECT_TRUE(screens::ClickAt(*bar, bar->tabRect(index).center())) << "tab " << index;
        EXPECT_EQ(Pages().Tabs()->ShownPage(), index);
        ProcessUntil([&] { return Settled(); }, 5000);
    }
};

TEST_P(Screens, EveryPageAndDialogFitsAndTakesThePointer) {
    StartLogger();
    Run([&] {
        Look(Window(), "address book");
        Window().OnSysCommand(IDM_ABOUTBOX);

        auto* port = Book().ItemAs<QComboBox>(IDC_BOOK_PORT);
        port->setCurrentIndex(port->findText(QStringLiteral("COM3")));
        ASSERT_TRUE(Press(Book(), IDC_BOOK_CONNECT));
        ASSERT_TRUE(ProcessUntil([&] { return !Window().DeviceId().empty(); })) << Window().ResultLine();
        Look(Window(), "address book, connected");

        ASSERT_TRUE(Press(Window(), IDC_NEXT));
        ASSERT_TRUE(ProcessUntil([&] {
            return g_WifiReadQueue.empty() && !Window().ReadingReply() &&
                   !Wifi().GetItemText(IDC_WF_TCP_TIMEOUT).empty();
        })) << Window().ResultLine();
        Look(Window(), "Wi-Fi module page");

        ASSERT_TRUE(Press(Window(), IDC_NEXT));
        ASSERT_TRUE(ProcessUntil([&] { return Window().WizardStep() == 2 && Settled(); }))
            << Window().ResultLine();
        for (int tab = 0; tab < Pages().Tabs()->GetItemCount(); ++tab) {
            PressTab(tab);
            Tick();
            Look(Window(), "tab " + Pages().Tabs()->GetItemText(tab));
        }

        // A batch from a file, asked about in the program's own message box before it goes out.
        PressTab(Pages().BatchTab());
        CDeviceBatchSetup& batch = *Pages().BatchPage();
        std::vector<BatchCfgRow> rows;
        for (int id = 1; id <= 60; ++id)
            rows.push_back({id, "QWBTRF#SA:1#"});
        ASSERT_TRUE(WriteBatchCfg(Folder() + "/many.cfg", rows, 0));
        m_prompts.fileAnswers.push_back(Folder() + "/many.cfg");
        ASSERT_TRUE(Press(batch, IDC_BATCH_IMPORT));
        bool asked = false;
        QTimer look; // runs inside the box's own event loop
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            look.stop();
            asked = true;
            Look(*box, "batch question");
            EXPECT_EQ(box->screen(), m_screen);
            // A long list of commands shows whole behind the details button, still on screen.
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::ActionRole && screens::Click(*b))
                    Look(*box, "batch question, every command shown");
            screens::Click(*box->button(QMessageBox::No));
        });
        look.start(20);
        plat::SetPrompts(nullptr);
        EXPECT_TRUE(Press(batch, IDC_BATCH_RUN));
        plat::SetPrompts(&m_prompts);
        EXPECT_TRUE(asked);
        EXPECT_EQ(batch.Status(0), "") << "answered No: nothing sent";

        // The download's progress, from the record tab.
        PressTab(Pages().DataRecordTab());
        CDeviceDataRecord& records = *Pages().RecordPage();
        for (int id : {IDC_RECORD_START, IDC_RECORD_END})
            records.ItemAs<QDateEdit>(id)->setDate(QDate::currentDate());
        m_prompts.fileAnswers.push_back(Folder() + "/range.txt");
        ASSERT_TRUE(Press(records, IDC_RECORD_RETRIEVE));
        CDevProgress* progress = records.Progress();
        ASSERT_TRUE(progress && progress->isVisible()) << screens::Join(m_prompts.Texts());
        Look(*progress, "File Download Status");
        EXPECT_EQ(progress->screen(), m_screen);
        EXPECT_TRUE(Press(*progress, IDC_PROGRESS_CANCEL));
        ProcessUntil([&] { return Settled(); }, 5000);
    });
    EXPECT_EQ(m_prompts.modalRuns.size(), 2u); // the main window and the about box
    EXPECT_TRUE(m_faults.empty()) << Report();
}

INSTANTIATE_TEST_SUITE_P(OnScreens, Screens, ::testing::Values(0, 1), screens::ParamName);

} // namespace
