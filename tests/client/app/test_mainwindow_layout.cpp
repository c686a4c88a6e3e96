// The main window's start: the layout scaled from 942 x 609, the start-up dialog at open (OK,
// Cancel, Auto Run), and the About box from the top strip.
#include "MainWindowTestSupport.h"

#include "client/app/CAboutDlg.h"

#include <QProgressBar>

#include <typeinfo>

namespace {

using namespace mainwindowtest;

// One row holds the inputs (screen size and desktop scale) and the expected results (layout
// factors, page sheet, and rectangles by control id). The list of controls may be partial: a
// control left out of a row is simply not checked there.
struct LayoutCase {
    QSize screen;
    double desktopX, desktopY; // the desktop's scale
    // These can differ from the desktop's scale because the scaled window is cut to whole pixels
    // first. In the 125 % row 609 x 1.25 = 761.25 becomes 761, so sy is 761 / 609, about 1.2496,
    // and not 1.25.
    double sx, sy;             // the factors it gives
    QRect sheet;
    std::vector<std::pair<int, QRect>> controls;
};

class MainWindowLayout : public MainWindowTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MainWindowLayout, ControlsSitWhereTheFactorsPutThem) {
    const LayoutCase& c = GetParam();
    // The factors follow the desktop's scale, whatever the screen's size.
    Make(QRect(QPoint(0, 0), c.screen)).SetDesktopScale(c.desktopX, c.desktopY);
    // The scale is set before the window opens, since the factors and rectangles are read as soon
    // as Open returns. LoginOk answers the start-up dialog, which would otherwise stand in the
    // way.
    M& dlg = Open(LoginOk, QRect(QPoint(0, 0), c.screen));
    // EXPECT_DOUBLE_EQ allows four units in the last place of a double. The 125 % row therefore
    // casts its quotients to float: the plain double quotient would differ from a factor rounded
    // to float by more than that.
    EXPECT_DOUBLE_EQ(plat::g_LayoutScaleX, c.sx);
    EXPECT_DOUBLE_EQ(plat::g_LayoutScaleY, c.sy);
    // The window covers the screen whatever the factors are: the 1366 x 768 row is filled at a
    // factor of 1.0.
    EXPECT_EQ(dlg.geometry(), QRect(QPoint(0, 0), c.screen));
    // The sheet takes the full width and leaves a strip of 42 x sy above and below, cut to whole
    // pixels. At 125 % that is 52, so the height is 1080 - 2 x 52 = 976.
    EXPECT_EQ(dlg.ItemRect(M::IDC_PAGE_SHEET), c.sheet);
    for (const auto& [id, rect] : c.controls)
        EXPECT_EQ(dlg.ItemRect(id), rect) << "control " << id;
    // The pages fill the sheet, the first on show.
    EXPECT_EQ(dlg.ConfigPage().geometry(), QRect(QPoint(0, 0), c.sheet.size()));
    EXPECT_EQ(dlg.PageSheet().PageCount(), 3);
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 0);
    // In Qt isVisible is true only when the parents are shown too, so this also tells that the
    // window and the sheet are up.
    EXPECT_TRUE(dlg.ConfigPage().isVisible());
    EXPECT_FALSE(dlg.LiveView().isVisible());
    // These controls are laid out but stay hidden. The grey lamp has the same rectangle as the
    // link lamp in the first row, so showing it would put one on top of the other.
    for (int hidden :
         {M::IDC_SEPARATOR, M::IDC_PROGRESS_BAR, M::IDC_DOWNLOAD_BAR, M::IDC_GREY_LAMP, M::IDC_SPARE_BUTTON})
        EXPECT_FALSE(dlg.IsItemVisible(hidden)) << "control " << hidden;
}

// The logo picture is 100 x 24; the badge takes its size. The icon and lamps move up by 25sx,
// the animated picture by 25sy (the third case tells them apart); the picture takes the size
// of its 24 x 24 animation when it loads after the layout.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MainWindowLayout,
    ::testing::Values(LayoutCase{QSize(942, 609),
                                 1.0,
                                 1.0,
                                 1.0,
                                 1.0,
                                 QRect(0, 42, 942, 525),
                                 {{M::IDC_MINIMISE, QRect(872, 1, 30, 18)},
                                  {M::IDC_EXIT, QRect(902, 1, 40, 18)},
                                  {M::IDC_VERSION, QRect(852, 589, 90, 30)},
                                  {M::IDC_CLOCK, QRect(50, 589, 150, 20)},
                                  {M::IDC_ICON, QRect(10, 584, 24, 24)},
                                  {M::IDC_LINK_LAMP, QRect(220, 584, 24, 24)},
                                  {M::IDC_GREY_LAMP, QRect(220, 584, 24, 24)},
                                  {M::IDC_LINK_PICTURE, QRect(220, 584, 24, 24)},
                                  {M::IDC_LINK_MODE, QRect(250, 589, 120, 20)},
                                  {M::IDC_LOGO, QRect(742, 585, 100, 24)},
                                  {M::IDC_PAGE_BADGE, QRect(471, 585, 100, 24)},
                                  {M::IDC_PROGRESS_BAR, QRect(628, 586, 114, 20)},
                                  {M::IDC_DOWNLOAD_BAR, QRect(628, 586, 114, 20)}}},
                      LayoutCase{QSize(1884, 1218),
                                 2.0,
                                 2.0,
                                 2.0,
                                 2.0,
                                 QRect(0, 84, 1884, 1050),
                                 {{M::IDC_MINIMISE, QRect(1744, 2, 60, 36)},
                                  {M::IDC_EXIT, QRect(1804, 2, 80, 36)},
                                  {M::IDC_VERSION, QRect(1704, 1178, 180, 60)},
                                  {M::IDC_CLOCK, QRect(100, 1178, 300, 40)},
                                  {M::IDC_ICON, QRect(20, 1168, 48, 48)},
                                  {M::IDC_LINK_LAMP, QRect(440, 1168, 48, 48)},
                                  {M::IDC_LINK_PICTURE, QRect(440, 1168, 24, 24)},
                                  {M::IDC_LINK_MODE, QRect(500, 1178, 120, 20)},
                                  {M::IDC_LOGO, QRect(1584, 1194, 100, 24)},
                                  {M::IDC_PAGE_BADGE, QRect(942, 1194, 100, 24)},
                                  {M::IDC_DOWNLOAD_BAR, QRect(1256, 1172, 328, 40)}}},
                      LayoutCase{QSize(1884, 609),
                                 2.0,
                                 1.0,
                                 2.0,
                                 1.0,
                                 QRect(0, 42, 1884, 525),
                                 {{M::IDC_ICON, QRect(20, 559, 48, 24)},
                                  {M::IDC_LINK_LAMP, QRect(440, 559, 48, 24)},
                                  {M::IDC_LINK_PICTURE, QRect(440, 584, 24, 24)},
                                  {M::IDC_MINIMISE, QRect(1744, 1, 60, 18)}}},
                      // A large screen at the normal scale: the controls keep their size, and
                      // those along the right and bottom edges follow the edges.
                      LayoutCase{QSize(1366, 768),
                                 1.0,
                                 1.0,
                                 1.0,
                                 1.0,
                                 QRect(0, 42, 1366, 684),
                                 {{M::IDC_MINIMISE, QRect(1296, 1, 30, 18)},
                                  {M::IDC_EXIT, QRect(1326, 1, 40, 18)},
                                  {M::IDC_VERSION, QRect(1276, 748, 90, 30)}}},
                      // A scale of 125 %: 942 x 1.25 = 1177.5, made 1177 wide.
                      LayoutCase{QSize(1920, 1080),
                                 1.25,
                                 1.25,
                                 static_cast<float>(1177.0 / 942),
                                 static_cast<float>(761.0 / 609),
                                 QRect(0, 52, 1920, 976),
                                 {{M::IDC_MINIMISE, QRect(1833, 1, 37, 22)},
                                  {M::IDC_EXIT, QRect(1871, 1, 49, 22)}}}));

TEST_F(MainWindowTest, OpeningShowsTheStoredChoicesAndTheStoppedLink) {
    SystemSettings s;
    // The stored profile 2 differs from the one picked in the dialog below, so a 1 in the checks
    // can only come from that choice. The link mode is left as stored.
    s.LinkMode = 0;
    s.PageProfile = 2;
    Store(s);
    M& dlg = Open([](plat::Dialog& d) {
        d.Fire(CLoginDlg::IDC_PROFILE_2);
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(m_prompts->modalRuns.size(), 1u);
    EXPECT_EQ(dlg.GetItemText(M::IDC_LINK_MODE), "Passive Mode");
    EXPECT_EQ(dlg.GetItemText(M::IDC_VERSION), "Version : 1.0.2");
    // The second profile button stands for index 1, and the choice must reach three places: the
    // badge, the display mode and the settings file.
    EXPECT_EQ(dlg.PageBadge().m_state, 1);
    EXPECT_EQ(ProfileDisplayModes[PageProfileEntry], 1);
    // The line end is part of the search, so that a longer number such as 10 does not match.
    EXPECT_NE(SettingsFile().find("PageNo=1\r\n"), std::string::npos);
    // The configuration button carries the number of a page on show. The live and history buttons
    // carry 229 and 231 here, and change to 232 and 230 when their own page is shown.
    EXPECT_TRUE(Shows(M::IDC_CONFIG_BUTTON, 289));
    EXPECT_TRUE(Shows(M::IDC_LIVE_BUTTON, 229));
    EXPECT_TRUE(Shows(M::IDC_HISTORY_BUTTON, 231));
    EXPECT_TRUE(Shows(M::IDC_SYSTEM_BUTTON, 350));
    // Link stopped: the animated picture, not the lamp.
    EXPECT_FALSE(dlg.IsItemVisible(M::IDC_LINK_LAMP));
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_PICTURE));
    // The clock and relay timers run from the start, while the poll timer comes with the active
    // link.
    EXPECT_TRUE(dlg.HasTimer(M::kClockTimer));
    EXPECT_TRUE(dlg.HasTimer(M::kRelayTimer));
    EXPECT_FALSE(dlg.HasTimer(M::kPollTimer));
    // The configuration page shows the passive set; the live view rebuilt its profiles.
    EXPECT_TRUE(dlg.ConfigPage().IsItemVisible(CCDirectModeConfigDlg::IDC_SERVER_CONNECT));
    EXPECT_FALSE(dlg.ConfigPage().IsItemVisible(CCDirectModeConfigDlg::IDC_UPLOAD_CONNECT));
    EXPECT_EQ(liveCommands, (std::vector<Message>{{0, 5}}));
    EXPECT_TRUE(g_LinkStopped.load());
}

TEST_F(MainWindowTest, CancelAtStartEndsBeforeTheWindowIsShown) {
    Store(SystemSettings());
    const std::string before = SettingsFile();
    M& dlg = Make();
    bool windowUp = false;
    // Two scripts are queued, one for the window's own modal run and one for the start-up dialog.
    // The flag stays false because the cancelled dialog ends the run before the window's script is
    // played.
    m_prompts->modalScripts.push_back([&](plat::Dialog&) { windowUp = true; });
    m_prompts->modalScripts.push_back(LoginCancel);
    // The result tells a cancelled start from a normal exit, which returns IDOK.
    EXPECT_EQ(dlg.DoModal(), plat::IDCANCEL);
    EXPECT_FALSE(windowUp);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_TRUE(liveCommands.empty());
}

TEST_F(MainWindowTest, AutoRunConnectsTheStoredModeWithoutTheStartupDialog) {
    SystemSettings s;
    s.LinkMode = 1;
    // This flag alone replaces the dialog: no script is given to Open, so mode and profile must
    // both come from the stored settings.
    s.AutoLogin = 1;
    s.PageProfile = 2;
    s.UploadInterval = "05 Minute";
    Store(s);
    M& dlg = Open();
    EXPECT_TRUE(m_prompts->modalRuns.empty());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(ProfileDisplayModes[PageProfileEntry], 2);
    EXPECT_EQ(dlg.PageBadge().m_state, 2);
    EXPECT_EQ(dlg.GetItemText(M::IDC_LINK_MODE), "Active Mode");
    // The upload Connect ran: the active link polls on timer 20.
    EXPECT_TRUE(g_ActiveLinkRunning.load());
    EXPECT_FALSE(g_LinkStopped.load());
    EXPECT_TRUE(dlg.HasTimer(M::kPollTimer));
    // The lamp and the animated picture share one place in the strip, and the link's state decides
    // which is visible. This is the reverse of the stopped state.
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_LAMP));
    EXPECT_FALSE(dlg.IsItemVisible(M::IDC_LINK_PICTURE));
    // Connect is disabled while the link runs, so it cannot be pressed a second time.
    EXPECT_FALSE(dlg.ConfigPage().IsItemEnabled(CCDirectModeConfigDlg::IDC_UPLOAD_CONNECT));
}

struct AboutCase {
    QPoint point;
    Qt::MouseButton button;
    bool shown;
};

class MainWindowAbout : public MainWindowTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(MainWindowAbout, RightClickInTheTopStripShowsTheAboutBox) {
    M& dlg = Open();
    // Opening has already recorded the start-up dialog's run. Clearing the list leaves only what
    // the click brings up.
    m_prompts->modalRuns.clear();
    QTest::mouseClick(&dlg, GetParam().button, Qt::NoModifier, GetParam().point);
    // Runs are recorded under their typeid name. The empty test must come first, because back() on
    // an empty vector is undefined.
    const bool shown =
        !m_prompts->modalRuns.empty() && m_prompts->modalRuns.back() == typeid(CAboutDlg).name();
    EXPECT_EQ(shown, GetParam().shown);
}

// The strip is 42 pixels high, so y = 41 is its last row and y = 42 is already outside. The left
// click at y = 20 shows that the button counts as well as the place.
INSTANTIATE_TEST_SUITE_P(Points, MainWindowAbout,
                         ::testing::Values(AboutCase{QPoint(600, 0), Qt::RightButton, true},
                                           AboutCase{QPoint(600, 41), Qt::RightButton, true},
                                           AboutCase{QPoint(600, 42), Qt::RightButton, false},
                                           AboutCase{QPoint(600, 20), Qt::LeftButton, false}));

TEST_F(MainWindowTest, AboutBoxNamesTheVersion) {
    CAboutDlg about;
    // The script has to be queued before DoModal, since its checks run inside that call, and its
    // OK ends the run.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Corvane");
        // The main window shows the same number as "Version : 1.0.2", so a new version changes the
        // expected text in both tests.
        EXPECT_EQ(d.GetItemText(CAboutDlg::IDC_VERSION_TEXT), "Corvane Version 1.0.2");
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(about.DoModal(), plat::IDOK);
}

} // namespace
