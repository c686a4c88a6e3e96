// Renders the main window as a person sees it after the start (configuration page on show, the
// passive link running with three loggers in the book) and its configuration page alone, to
// PNG files under the build folder.
#include "MainWindowTestSupport.h"

#include "platform/ui/FittedPicture.h"
#include "support/ReferencePicture.h"
#include "support/ScreenChecks.h"

#include <QDir>
#include <QPixmap>

namespace {

using namespace mainwindowtest;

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
    ASSERT_TRUE(window.save(QString::fromStdString(TestOutputFolder() + "/main_window.png")));
    const QPixmap page = dlg.ConfigPage().grab();
    EXPECT_EQ(page.size(), dlg.PageSheet().size());
    ASSERT_TRUE(page.save(QString::fromStdString(TestOutputFolder() + "/main_window_config_page.png")));
    // The title is drawn in white on the dark top strip, the lamp is lit.
    const QImage image = window.toImage();
    bool white = false;
    for (int x = 600; x < 766 && !white; ++x)
        for (int y = 10; y < 40 && !white; ++y)
            white = image.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_TRUE(white);
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_LAMP));
}

// The About box opens centred on the main window, the start-up dialog centred on it too; both
// are written out for a person to look at, with the bottom strip of the main window. The test
// program runs on the 1366 x 768 and 1920 x 1080 screens of ScreenChecks.h.
TEST_F(MainWindowTest, DialogsOpenCentredOnTheMainWindowAndPicturesKeepTheirShape) {
    Store(SystemSettings());
    // A desktop whose scale differs across and down, so that the layout factors differ.
    Make(QRect(0, 0, 1366, 768)).SetDesktopScale(1.5, 1.0);
    M& dlg = Open(LoginOk, QRect(0, 0, 1366, 768));
    dlg.show();
    QRect about;
    m_prompts->modalScripts.push_back([&](plat::Dialog& box) {
        about = box.frameGeometry();
        ASSERT_TRUE(box.grab().save(QString::fromStdString(TestOutputFolder() + "/about_box.png")));
        box.Fire(plat::IDOK);
    });
    dlg.ShowAbout();
    EXPECT_LE((about.center() - dlg.frameGeometry().center()).manhattanLength(), 1)
        << about.x() << "," << about.y();

    QRect login;
    m_prompts->modalScripts.push_back([&](plat::Dialog& box) {
        login = box.frameGeometry();
        const QImage shot = box.grab().toImage();
        ASSERT_TRUE(shot.save(QString::fromStdString(TestOutputFolder() + "/startup_dialog.png")));
        // Inside a group box the dialog's own grey shows.
        const QRect group = box.ItemRect(CLoginDlg::IDC_GROUP_BOTTOM);
        EXPECT_EQ(shot.pixelColor(group.left() + 8, group.bottom() - 4), QColor(240, 240, 240));
        box.Fire(plat::IDCANCEL);
    });
    dlg.RunStartupDialog();
    EXPECT_LE((login.center() - dlg.frameGeometry().center()).manhattanLength(), 1);

    // The icon and the lamp are square pictures in controls that the two layout factors make
    // wider than high: they are drawn square, centred.
    for (int id : {M::IDC_ICON, M::IDC_LINK_LAMP}) {
        auto* picture = dlg.ItemAs<plat::FittedPicture>(id);
        ASSERT_NE(picture, nullptr) << id;
        EXPECT_NE(picture->width(), picture->height()) << id;
        const QRect shown = picture->PictureRect();
        EXPECT_EQ(shown.width() * picture->Picture().height(), shown.height() * picture->Picture().width())
            << id;
        EXPECT_EQ(shown.center().x(), picture->rect().center().x()) << id;
    }
    const QPixmap window = dlg.grab(QRect(0, 768 - 60, 400, 60));
    ASSERT_TRUE(window.save(QString::fromStdString(TestOutputFolder() + "/main_window_bottom.png")));
}

} // namespace
