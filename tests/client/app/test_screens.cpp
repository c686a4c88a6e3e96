// Corvane as a person meets it on a 1366 x 768 and a 1920 x 1080 screen, from the demo's
// folder: every page and display mode, active and passive, with each shown button reached by
// the pointer at its centre, and every dialog the toolbar, a pane and the history view open
// lying inside the screen with its buttons. Clicks go where the pointer lands.
#include "MainWindowTestSupport.h"
#include "support/ScreenChecks.h"

#include "client/history/CHistoryDataDlg.h"
#include "client/hmi/CAddDlg.h"
#include "client/hmi/CDrawElement.h"
#include "client/live/CLiveSetupDlg.h"
#include "client/live/CRelayOctrlMgDlg.h"
#include "client/live/CSelectChartStyleDlg.h"
#include "client/live/CSelectPatternDlg.h"
#include "client/live/LedCellConfig.h"
#include "client/live/LiveGlobals.h"
#include "client/records/ViewState.h"
#include "platform/system/WavePlayer.h"

#include <QApplication>

#include <algorithm>
#include <map>
#include <set>
#include <typeinfo>

namespace {

using namespace mainwindowtest;
using L = CLiveDataDlg;

class Screens : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        plat::SetSoundDeviceForTest("null");
        const std::string demo = m_folder + "/demo";
        const std::string command =
            "bash '" + std::string(CORVANE_SOURCE_DIR) + "/scripts/demo-setup' '" + demo + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        plat::SetExeFolderForTest(demo + "/corvane");
        TextTriple triple;
        SetDeviceBookFile(triple.First, "addressbook.xml");
        SetChannelBookFile(triple.First, "devicDataInfo.xml");
        LoadDeviceBook();
        LoadChannelBook();
        // Every dialog, when it is up, on the screen of its owner with its buttons reachable.
        m_prompts->everyModal = [this](plat::Dialog& d) {
            for (const std::string& f : screens::DialogFaults(d, m_screen))
                m_faults.insert(f);
            m_dialogs.insert(typeid(d).name());
        };
        ASSERT_GT(QGuiApplication::screens().size(), static_cast<qsizetype>(GetParam()));
        m_screen = QGuiApplication::screens()[GetParam()];
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        plat::SetSoundDeviceForTest(std::string());
    }

    // The demo's start on this test's screen, with the link mode given.
    M& Start(int linkMode) {
        ReadSystemSettings(plat::GetExeFolder());
        g_Settings.LinkMode = linkMode;
        if (linkMode == 0) {
            g_Settings.ServerIP = "127.0.0.1";
            g_Settings.ServerPort = std::to_string(FreeTcpPort());
        }
        WriteSystemSettings(plat::GetExeFolder());
        M& dlg = Make(m_screen->geometry());
        dlg.SetDesktopScale(1.0, 1.0);
        // The views take what they are sent, as in the program.
        LiveViewTakesItsMessages(dlg);
        CHistoryDataDlg& history = dlg.HistoryView();
        history.OnMessage(WM_HISTORY_COMMAND, [&history](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
            return history.OnHistoryCommand(w, l);
        });
        Open(LoginOk, m_screen->geometry());
        dlg.show();
        EXPECT_TRUE(WaitUntil([] { return g_ActiveLinkRunning.load() || g_PassiveLinkRunning.load(); }));
        EXPECT_EQ(dlg.screen(), m_screen);
        return dlg;
    }
    // What the window shows now: each shown button reached at its centre, inside the screen.
    void Look(QWidget& window, const std::string& where) {
        QCoreApplication::processEvents();
        for (const std::string& f : screens::Faults(window))
            m_faults.insert(where + ": " + f);
    }
    // A click on the control where it is drawn; false when something else took it.
    bool Press(plat::Window& window, int id, bool twice = false) {
        QCoreApplication::processEvents();
        QWidget* control = window.Item(id);
        EXPECT_NE(control, nullptr) << id;
        if (!control || !control->isVisible())
            return false;
        const QPoint centre = control->mapToGlobal(control->rect().center());
        EXPECT_TRUE(screens::IsOrHolds(control, screens::WidgetAt(*control, centre)))
            << screens::Describe(control) << " at " << centre.x() << "," << centre.y() << " is covered by "
            << screens::Describe(screens::WidgetAt(*control, centre));
        return screens::Click(*control, Qt::LeftButton, twice);
    }
    // The display mode of the current profile, chosen as a person does: the toolbar's mode
    // button, then the mode's button in the dialog.
    void ChooseMode(L& live, int dialogButton) {
        m_prompts->modalScripts.push_back([dialogButton](plat::Dialog& d) {
            EXPECT_TRUE(screens::Click(*d.Item(dialogButton))) << dialogButton;
        });
        EXPECT_TRUE(Press(live, L::IDC_DISPLAY_MODE));
    }
    std::string Report() const {
        return screens::Join(std::vector<std::string>(m_faults.begin(), m_faults.end()));
    }

    QScreen* m_screen = nullptr;
    std::set<std::string> m_faults;
    std::set<std::string> m_dialogs;
};

template <class T> std::vector<T*> Shown(QWidget& window) {
    std::vector<T*> shown;
    for (T* w : window.findChildren<T*>())
        if (w->isVisible())
            shown.push_back(w);
    return shown;
}

int ProfileButton(int p) {
    return p < 4 ? L::IDC_PROFILE_1 + p : L::IDC_PROFILE_1 + 1 + p;
}

TEST_P(Screens, ActiveDemoEveryModeAndDialogTakesThePointer) {
    M& dlg = Start(1);
    Look(dlg, "Function page");
    ASSERT_TRUE(Press(dlg, M::IDC_LIVE_BUTTON));
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), 1);
    L& live = dlg.LiveView();

    struct Mode {
        int dialogButton;
        int mode;
        const char* name;
    };
    // Profiles 3 to 5 take one mode each; profile 1 is the demo's split screen and profile 2
    // its data listing (only one profile may list).
    const Mode modes[] = {{CSelectPatternDlg::IDC_SPLIT_SCREEN, ModeSplit, "split screen"},
                          {CSelectPatternDlg::IDC_HMI_PAGE, ModeHmi, "HMI page"},
                          {CSelectPatternDlg::IDC_CHART_GRAPHICS, ModeChart, "chart graphics"},
                          {0, ModeListing, "data listing"}};
    for (int k = 0; k < 4; ++k) {
        const int p = modes[k].mode == ModeListing ? 1 : 2 + k;
        ASSERT_TRUE(Press(live, ProfileButton(p))) << p;
        ASSERT_EQ(CurrentLiveProfile, p);
        if (modes[k].dialogButton)
            ChooseMode(live, modes[k].dialogButton);
        EXPECT_EQ(ProfileDisplayModes[static_cast<std::size_t>(p)], modes[k].mode) << modes[k].name;
        Look(dlg, modes[k].name);
        // The pointer on each toolbar button shows its hover picture.
        for (int id : {L::IDC_ALARM_VOICE, L::IDC_RESET, L::IDC_SNAPSHOT, L::IDC_DISPLAY_MODE,
                       L::IDC_LIVE_CHECK, L::IDC_CELL_SETTINGS, L::IDC_SPLIT_STYLE, L::IDC_HMI_ADD,
                       L::IDC_HMI_BACKGROUND, L::IDC_HMI_MOVE}) {
            if (auto* b = live.ItemAs<plat::ImageButton>(id); b && b->isVisible()) {
                EXPECT_TRUE(screens::Hovers(*b)) << modes[k].name << " " << id;
            }
        }
        // The reset notice opens from every mode; Cancel keeps the profile.
        m_prompts->modalScripts.push_back(
            [](plat::Dialog& d) { EXPECT_TRUE(screens::Click(*d.Item(plat::IDCANCEL))); });
        EXPECT_TRUE(Press(live, L::IDC_RESET)) << modes[k].name;
        EXPECT_EQ(ProfileDisplayModes[static_cast<std::size_t>(p)], modes[k].mode);
    }

    // Profile 1, the demo's panes: split style 2 x 2 and back to 3 x 3 through the toolbar.
    ASSERT_TRUE(Press(live, ProfileButton(0)));
    for (int style : {CSelectChartStyleDlg::IDC_SPLIT_2X2, CSelectChartStyleDlg::IDC_SPLIT_1X1,
                      CSelectChartStyleDlg::IDC_SPLIT_3X3}) {
        m_prompts->modalScripts.push_back(
            [style](plat::Dialog& d) { EXPECT_TRUE(screens::Click(*d.Item(style))); });
        EXPECT_TRUE(Press(live, L::IDC_SPLIT_STYLE));
        Look(dlg, "split style " + std::to_string(style));
    }
    EXPECT_EQ(SplitStyleTable[0], "3");
    // The speaker mutes the alarm sound and gives it back.
    const int voice = live.AlarmVoicePictures();
    EXPECT_TRUE(Press(live, L::IDC_ALARM_VOICE));
    EXPECT_NE(live.AlarmVoicePictures(), voice);
    EXPECT_TRUE(Press(live, L::IDC_ALARM_VOICE));
    EXPECT_EQ(live.AlarmVoicePictures(), voice);
    // The overview, the snapshot (its file chooser cancelled) and a pane's setup, whose OK is
    // pressed where it is drawn.
    EXPECT_TRUE(Press(live, L::IDC_CELL_SETTINGS));
    EXPECT_TRUE(Press(live, L::IDC_SNAPSHOT));
    bool setupOk = false;
    m_prompts->modalScripts.push_back([&setupOk](plat::Dialog& d) {
        setupOk = screens::Click(*d.Item(CLiveSetupDlg::IDC_OK));
        if (d.IsRunning())
            d.EndDialog(plat::IDCANCEL);
    });
    EXPECT_EQ(screens::DoubleClickAt(live, live.mapToGlobal(live.PaneRect(0).ToQRect().center())), &live);
    EXPECT_TRUE(setupOk);

    // An LED row's setup (Cancel), and a relay row's command dialog with its command list.
    auto pointAt = [&live](const plat::Rect& r) { return live.mapToGlobal(r.ToQRect().center()); };
    auto doubleClick = [&live](const QPoint& global, Qt::MouseButton button) {
        EXPECT_EQ(screens::DoubleClickAt(live, global, button), &live);
    };
    doubleClick(pointAt(live.LedRowRect(0)), Qt::LeftButton);
    int relayRow = -1;
    for (int k = 0; k < 9 && relayRow < 0; ++k)
        if (LedCellTable[0][static_cast<std::size_t>(k)].m_channelType == LedCellConfig::RelayOutput)
            relayRow = k;
    ASSERT_GE(relayRow, 0);
    m_prompts->modalScripts.push_back(
        [](plat::Dialog& d) { EXPECT_TRUE(screens::Click(*d.Item(CRelayOctrlMgDlg::IDC_MANAGE))); });
    doubleClick(pointAt(live.LedRowRect(relayRow)), Qt::RightButton);

    // The chart-graphics settings, from the chart of profile 5.
    ASSERT_TRUE(Press(live, ProfileButton(4)));
    doubleClick(live.mapToGlobal(live.ItemRect(L::IDC_CHART).center()), Qt::LeftButton);

    // The HMI editor's buttons, from profile 4.
    ASSERT_TRUE(Press(live, ProfileButton(3)));
    EXPECT_TRUE(Press(live, L::IDC_HMI_ADD));
    EXPECT_TRUE(Press(live, L::IDC_HMI_BACKGROUND));
    EXPECT_TRUE(Press(live, L::IDC_HMI_MOVE));
    Look(dlg, "HMI move and zoom");
    // A double click on the page ends Move and Zoom.
    screens::DoubleClickAt(live,
                           live.mapToGlobal(live.HmiPageRect().ToQRect().bottomRight() - QPoint(40, 40)));
    // Each of the seventeen kinds placed where the page is clicked, and its property dialog
    // opened with a double click on it.
    const QRect hmi = live.HmiPageRect().ToQRect();
    for (int kind = 1; kind <= 17; ++kind) {
        m_prompts->modalScripts.push_back([kind](plat::Dialog& d) {
            EXPECT_TRUE(screens::Click(*d.Item(CAddDlg::ButtonOfKind(kind)))) << kind;
        });
        ASSERT_TRUE(Press(live, L::IDC_HMI_ADD)) << kind;
        const QPoint at =
            hmi.topLeft() + QPoint(20 + (kind - 1) % 6 * hmi.width() / 6, 20 + (kind - 1) / 6 * 180);
        const std::vector<CDrawElement*> before = Shown<CDrawElement>(live);
        QWidget* hit = screens::WidgetAt(live, live.mapToGlobal(at));
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&live, at));
        QCoreApplication::processEvents();
        const std::vector<CDrawElement*> after = Shown<CDrawElement>(live);
        ASSERT_EQ(after.size(), before.size() + 1) << "kind " << kind << " was not placed";
        CDrawElement* placed = nullptr;
        for (CDrawElement* e : after)
            if (std::find(before.begin(), before.end(), e) == before.end())
                placed = e;
        const std::size_t runs = m_prompts->modalRuns.size();
        EXPECT_EQ(screens::DoubleClickAt(live, placed->mapToGlobal(placed->rect().center())), &live);
        EXPECT_EQ(m_prompts->modalRuns.size(), runs + 1) << "kind " << kind << " opened no property dialog";
    }

    // The history view and its time-range dialog.
    ASSERT_TRUE(Press(dlg, M::IDC_HISTORY_BUTTON));
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), 2);
    Look(dlg, "History");
    EXPECT_TRUE(Press(dlg.HistoryView(), CHistoryDataDlg::IDC_QUERY));
    // The import of profile 5, whose display mode is the chart.
    ASSERT_TRUE(Press(dlg.HistoryView(), CHistoryDataDlg::ProfileButtonId(4)));
    Look(dlg, "History chart");
    EXPECT_TRUE(Press(dlg.HistoryView(), CHistoryDataDlg::IDC_IMPORT));
    EXPECT_TRUE(Press(dlg.HistoryView(), CHistoryDataDlg::IDC_SELECT_CHART));
    // The start-up dialog from "System", cancelled.
    EXPECT_TRUE(Press(dlg, M::IDC_SYSTEM_BUTTON));

    for (const char* name :
         {"CSelectPatternDlg", "CSelectChartStyleDlg", "CDeleteSetup", "CLiveSetupKDlg", "CLiveSetupDlg",
          "CAddDlg", "CBKgroundSetDlg", "CHistorySetupDlg", "CLoginDlg"}) {
        bool opened = false;
        for (const std::string& d : m_dialogs)
            opened = opened || d.find(name) != std::string::npos;
        EXPECT_TRUE(opened) << name << " did not open";
    }
    EXPECT_TRUE(m_faults.empty()) << screens::Name(m_screen) << "\n" << Report();
}

TEST_P(Screens, PassiveDemoEveryModeTakesThePointer) {
    M& dlg = Start(0);
    ASSERT_TRUE(Press(dlg, M::IDC_LIVE_BUTTON));
    L& live = dlg.LiveView();
    // Profiles 7 to 9 in split screen, HMI and chart mode, profile 2 the demo's listing.
    const int buttons[] = {CSelectPatternDlg::IDC_SPLIT_SCREEN, CSelectPatternDlg::IDC_HMI_PAGE,
                           CSelectPatternDlg::IDC_CHART_GRAPHICS, 0};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(Press(live, ProfileButton(buttons[k] ? 6 + k : 1)));
        if (buttons[k])
            ChooseMode(live, buttons[k]);
        Look(dlg, "passive mode " + std::to_string(k));
        EXPECT_FALSE(live.IsItemVisible(L::IDC_LIVE_CHECK));
    }
    EXPECT_TRUE(m_faults.empty()) << screens::Name(m_screen) << "\n" << Report();
}

INSTANTIATE_TEST_SUITE_P(OnScreens, Screens, ::testing::Values(0, 1), [](const auto& info) {
    return info.param == 0 ? std::string("Screen1366x768") : std::string("Screen1920x1080");
});

} // namespace
