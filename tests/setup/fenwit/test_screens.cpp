// FenwitTool as a person meets it on a 1366 x 768 and a 1920 x 1080 screen: the main window run
// as the program runs it through the five wizard steps and every tab of the device pages, and
// the dialogs they open, each with its shown buttons reached by the pointer and lying inside
// the screen. Clicks go where the pointer lands.
#include "FenwitFixture.h"
#include "support/ScreenTest.h"

#include "setup/common/CDevProgress.h"
#include "setup/common/CMyTableCtrlS.h"
#include "setup/common/CRecordPage.h"
#include "setup/fenwit/pages/CDeviceDataRecord.h"

#include <QDateEdit>
#include <QTabBar>

namespace {

class Screens : public screens::ScreenTest<FenwitFixture> {
protected:
    void Run(const std::function<void()>& person) {
        m_dialog = std::make_unique<CKelvaro_SetupDlg>();
        ScreenTest::Run(*m_dialog, person);
    }
    // "Next" where it is drawn, and the wait for the step it leads to.
    void Next(int step, int ms = 30000) {
        ASSERT_TRUE(Press(Window(), IDC_NEXT)) << "to step " << step;
        ASSERT_TRUE(ProcessUntil([&] { return g_WizardStep == step && !g_Batch.Running(); }, ms))
            << Window().StatusText();
        Look(Window(), "step " + std::to_string(step));
    }
    // Until the tab's first query, which starts a moment after it shows, has ended.
    void Settle(int tab) {
        ProcessUntil([&] { return Pages().Queried(tab) && !g_Batch.Running(); });
    }
    void PressTab(int index) {
        ProcessUntil([] { return !g_Batch.Running(); }); // a click during a batch is swallowed
        QTabBar* bar = Pages().Tabs()->TabBar();
        EXPECT_TRUE(screens::ClickAt(*bar, bar->tabRect(index).center())) << "tab " << index;
        EXPECT_EQ(Pages().Tabs()->ShownPage(), index);
        Settle(index);
    }
};

TEST_P(Screens, EveryStepAndDialogFitsAndTakesThePointer) {
    StartLogger();
    Run([&] {
        // 1024 x 768 at the corner of its screen.
        EXPECT_EQ(screens::Text(Window().frameGeometry()),
                  screens::Text(QRect(m_screen->availableGeometry().topLeft(), QSize(1024, 768))));
        Look(Window(), "step 0");
        Window().OnSysCommand(IDM_ABOUTBOX);
        ChoosePort();
        Next(1);
        // The step scans by itself half a second after it is shown.
        ASSERT_TRUE(ProcessUntil([] { return !g_Batch.Running() && g_CurrentProfile != ProfileBeingRead; }));
        Look(Window(), "step 1, scanned");
        Next(2);
        Next(3, 60000);
        Next(4);
        Settle(TAB_SETUP);
        for (int tab = 0; tab < Pages().Tabs()->GetItemCount(); ++tab) {
            PressTab(tab);
            Look(Window(), "tab " + Pages().Tabs()->GetItemText(tab));
        }

        // The download's progress, from the record tab.
        PressTab(TAB_RECORD);
        CDeviceDataRecord& records = *Pages().RecordPage();
        for (int id : {IDC_RECORD_START, IDC_RECORD_END})
            records.ItemAs<QDateEdit>(id)->setDate(QDate::currentDate());
        m_prompts.fileAnswers.push_back(Folder() + "/range.txt");
        SlowNextAnswer(500); // the download waits while the progress is looked at
        ASSERT_TRUE(Press(records, IDC_RECORD_RETRIEVE));
        CDevProgress* progress = records.Progress();
        ASSERT_TRUE(progress && progress->isVisible()) << screens::Join(m_prompts.Texts());
        Look(*progress, "File Download Status");
        EXPECT_EQ(progress->screen(), m_screen);
        EXPECT_TRUE(Press(*progress, IDC_PROGRESS_CANCEL));
        ProcessUntil([&] { return !records.Downloading() && !g_Batch.Running(); });
    });
    EXPECT_EQ(m_prompts.modalRuns.size(), 2u); // the main window and the about box
    EXPECT_TRUE(m_faults.empty()) << Report();
}

INSTANTIATE_TEST_SUITE_P(OnScreens, Screens, ::testing::Values(0, 1), screens::ParamName);

} // namespace
