// Renders the main window as a person sees it after the start (configuration page on show, the
// passive link running with three loggers in the book) and its configuration page alone, to
// PNG files under the build folder.
#include "MainWindowTestSupport.h"

#include <QDir>
#include <QPixmap>

namespace {

using namespace mainwindowtest;

std::string OutputFolder() {
    const std::string folder = std::string(CORVANE_BIN_DIR) + "/../test-output";
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

TEST_F(MainWindowTest, RenderMainWindowAndConfigurationPage) {
    Store(SystemSettings());
    for (const char* id : {"100001", "100002", "100003"})
        AddToBook(id, "471302", 0);
    M& dlg = Open(LoginOk, QRect(0, 0, 1366, 768));
    dlg.ConfigPage().SendMessage(WM_CONFIG_RELOAD, 0, 0);
    ConnectPassive(FreeTcpPort());
    ASSERT_TRUE(WaitUntil([] { return g_PassiveLinkRunning.load(); }));
    const QPixmap window = dlg.grab();
    EXPECT_EQ(window.size(), QSize(1366, 768));
    ASSERT_TRUE(window.save(QString::fromStdString(OutputFolder() + "/main_window.png")));
    const QPixmap page = dlg.ConfigPage().grab();
    EXPECT_EQ(page.size(), dlg.PageSheet().size());
    ASSERT_TRUE(page.save(QString::fromStdString(OutputFolder() + "/main_window_config_page.png")));
    // The title is drawn in white on the dark top strip, the lamp is lit.
    const QImage image = window.toImage();
    bool white = false;
    for (int x = 600; x < 766 && !white; ++x)
        for (int y = 10; y < 40 && !white; ++y)
            white = image.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_TRUE(white);
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_LAMP));
}

} // namespace
