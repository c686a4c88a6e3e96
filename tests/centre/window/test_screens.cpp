// Tollmere as a person meets it on a 1366 x 768 and a 1920 x 1080 screen: the window run as the
// program runs it, stopped, listening with a logger's frame shown and in hex, each time with its
// shown buttons reached by the pointer and lying inside the screen. Clicks go where the pointer
// lands.
#include "centre/window/CTollmarkDlg.h"
#include "centre/window/FrameList.h"

#include "centre/listen/LoggerTestClient.h"
#include "platform/system/System.h"
#include "support/ScreenTest.h"

#include <QTemporaryDir>

using namespace centre;
using namespace centretest;

namespace {

class CentreFolder : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetExeFolderForTest(m_dir.path().toStdString());
        g_DataMode = 0;
    }
    void TearDown() override {
        plat::SetExeFolderForTest(std::string());
        g_DataMode = 0;
    }

    QTemporaryDir m_dir;
    plat::ScriptedPrompts m_prompts;
};

using Screens = screens::ScreenTest<CentreFolder>;

TEST_P(Screens, TheWindowFitsAndTakesThePointerStoppedAndListening) {
    CTollmarkDlg dialog;
    dialog.SetBindAddressForTest("127.0.0.1");
    Run(dialog, [&] {
        // 1024 x 768 at the corner of its screen, as far as the screen holds it.
        const QRect area = m_screen->availableGeometry();
        EXPECT_EQ(screens::Text(dialog.frameGeometry()),
                  screens::Text(QRect(area.topLeft(), QSize(1024, 768).boundedTo(area.size()))));
        Look(dialog, "stopped");
        const uint16_t port = FreeLoopbackPort();
        dialog.SetItemText(IDC_PORT, std::to_string(port));
        ASSERT_TRUE(Press(dialog, IDC_CONNECT));
        ASSERT_TRUE(dialog.IsListening());
        TestClient logger;
        ASSERT_TRUE(logger.Connect(port));
        ASSERT_TRUE(logger.Send(LiveFrame("123456")));
        ASSERT_TRUE(ProcessUntil([&] { return dialog.List(IDC_DATA_LIST)->count() > 0; }));
        Look(dialog, "listening, a frame shown");
        ASSERT_TRUE(Press(dialog, IDC_HEX));
        Look(dialog, "hex");
        ASSERT_TRUE(Press(dialog, IDC_CONNECT));
        EXPECT_FALSE(dialog.IsListening());
        // The About box of the window menu, checked as every modal dialog.
        const std::size_t runs = m_prompts.modalRuns.size();
        dialog.OnSysCommand(CTollmarkDlg::IDM_ABOUTBOX);
        EXPECT_EQ(m_prompts.modalRuns.size(), runs + 1);
    });
    EXPECT_TRUE(m_faults.empty()) << Report();
}

INSTANTIATE_TEST_SUITE_P(OnScreens, Screens, ::testing::Values(0, 1), screens::ParamName);

} // namespace
