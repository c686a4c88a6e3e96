// Page switching: the guards of the live and history pages, what the views are told on the way,
// and the start-up dialog run again from the System button.
#include "MainWindowTestSupport.h"

#include "tools/loggersim/NetSimulator.h"

namespace {

using namespace mainwindowtest;

// The state of the link as the test sets it by hand: Stopped means that neither running flag is
// set and the stopped flag is.
enum class Link { Stopped, Passive, Active };

// The link and the stored link mode are separate fields, so a row can pair a running passive link
// with the active mode (1). Page 1 is the live view and page 2 the history.
struct GuardCase {
    Link link;
    int linkMode;
    int page;
    const char* message; // "" for none
    int shownPage;
};

class PageGuard : public MainWindowTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(PageGuard, PageIsShownOnlyWhenItsGuardsPass) {
    const GuardCase& c = GetParam();
    SystemSettings s;
    s.LinkMode = c.linkMode;
    // The mode must be in the settings file before the window opens and reads it.
    Store(s);
    M& dlg = Open();
    // The guards read only the link's running flags.
    g_PassiveLinkRunning = c.link == Link::Passive;
    // The flags are set after opening, which leaves the link stopped. No real link or port is
    // needed for the guards.
    g_ActiveLinkRunning = c.link == Link::Active;
    g_LinkStopped = c.link == Link::Stopped;
    dlg.Fire(c.page == 1 ? M::IDC_LIVE_BUTTON : M::IDC_HISTORY_BUTTON);
    // An empty message stands for no box at all, not for a box without text.
    EXPECT_EQ(Texts(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.message});
    // A refused page leaves the sheet on the configuration page, and g_CurrentPage must stay in
    // step with the sheet.
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), c.shownPage);
    EXPECT_EQ(g_CurrentPage, c.shownPage);
    // Each comparison works both ways: the button of the page on show must have its number, and
    // the other two must not.
    EXPECT_EQ(Shows(M::IDC_CONFIG_BUTTON, 289), c.shownPage == 0);
    EXPECT_EQ(Shows(M::IDC_LIVE_BUTTON, 232), c.shownPage == 1);
    EXPECT_EQ(Shows(M::IDC_HISTORY_BUTTON, 230), c.shownPage == 2);
    // The program's name as caption, one OK button.
    for (const auto& box : m_prompts->Boxes()) {
        EXPECT_EQ(box.caption, plat::AppName());
        EXPECT_EQ(box.style, plat::MB_OK);
    }
}

const char* const kLogin = "Please login to access the operation.";
const char* const kActiveOnly = "History is only supported in active mode.";

// The live page asks only whether a link of either kind runs, whatever the stored mode. History
// has two guards, and the row with a stopped link and mode 0 fails both: it expects the mode's
// message alone, which fixes their order.
INSTANTIATE_TEST_SUITE_P(
    Table, PageGuard,
    ::testing::Values(GuardCase{Link::Stopped, 0, 1, kLogin, 0}, GuardCase{Link::Stopped, 1, 1, kLogin, 0},
                      GuardCase{Link::Passive, 0, 1, "", 1}, GuardCase{Link::Active, 1, 1, "", 1},
                      GuardCase{Link::Passive, 1, 1, "", 1}, GuardCase{Link::Active, 0, 1, "", 1},
                      // History: the link mode is asked before the link.
                      GuardCase{Link::Stopped, 0, 2, kActiveOnly, 0},
                      GuardCase{Link::Passive, 0, 2, kActiveOnly, 0},
                      GuardCase{Link::Active, 0, 2, kActiveOnly, 0},
                      GuardCase{Link::Stopped, 1, 2, kLogin, 0}, GuardCase{Link::Active, 1, 2, "", 2},
                      GuardCase{Link::Passive, 1, 2, "", 2}));

TEST_F(MainWindowTest, LiveViewIsToldToRefreshItsNamesOnlyWhenFirstShown) {
    // The commands expected at the first showing of the live view and at a later one, for one run
    // mode.
    struct ModeCase {
        int runMode;
        std::vector<Message> first;
        std::vector<Message> again;
    };
    // The run mode shows in the numbers: mode 1 gives {0, 2} and {1, 3} where mode 0 gives {0, 0}
    // and {0, 3}. Only the first command is sent again on a later showing.
    const ModeCase cases[] = {{1, {{0, 2}, {1, 3}, {0, 7}}, {{0, 2}}},
                              {0, {{0, 0}, {0, 3}, {0, 7}}, {{0, 0}}}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.runMode);
        SystemSettings s;
        s.RunMode = c.runMode;
        Store(s);
        // Each case needs a new window, because the old one has already shown its live view and
        // would count the next showing as a repeat.
        m_dlg.reset();
        M& dlg = Open();
        int reloads = 0;
        dlg.ConfigPage().OnMessage(WM_CONFIG_RELOAD, [&](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
            EXPECT_EQ(w, 0u);
            EXPECT_EQ(l, 0);
            ++reloads;
            return 0;
        });
        g_PassiveLinkRunning = true;
        g_LinkStopped = false;
        // Opening the window has already sent the live view a command, which must not count
        // towards the first showing.
        liveCommands.clear();
        dlg.Fire(M::IDC_LIVE_BUTTON);
        EXPECT_EQ(liveCommands, c.first);
        EXPECT_TRUE(dlg.LiveViewShown());
        dlg.Fire(M::IDC_CONFIG_BUTTON);
        EXPECT_EQ(dlg.PageSheet().GetCurSel(), 0);
        liveCommands.clear();
        dlg.Fire(M::IDC_LIVE_BUTTON);
        EXPECT_EQ(liveCommands, c.again);
        // The count covers both showings, so the second one sent no reload.
        EXPECT_EQ(reloads, 1);
        ResetGlobals();
    }
}

TEST_F(MainWindowTest, HistoryViewIsToldToSelectItsProfile) {
    SystemSettings s;
    // History passes its first guard only in the active mode; the running flag set below satisfies
    // the second.
    s.LinkMode = 1;
    Store(s);
    M& dlg = Open();
    g_ActiveLinkRunning = true;
    g_LinkStopped = false;
    dlg.Fire(M::IDC_HISTORY_BUTTON);
    // The list is not cleared after opening, so the single entry also tells that opening sends the
    // history view nothing.
    EXPECT_EQ(historyCommands, (std::vector<Message>{{0, 2}}));
    EXPECT_TRUE(dlg.HistoryView().isVisible());
    EXPECT_FALSE(dlg.ConfigPage().isVisible());
}

// The System button with a passive link running on loopback and one logger connected to it.
class StartupRerun : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SystemSettings s;
        s.LinkMode = 0;
        s.PageProfile = 0;
        Store(s);
        M& dlg = Open();
        m_port = FreeTcpPort();
        // The logger must be in the book, since frames of an unknown device do not reach the live
        // view and the wait for a record below would fail.
        AddToBook("200001", "000000", 0);
        auto logger = MakeLogger("200001");
        logger.passive = loggersim::NetProtocol::Tcp;
        logger.targetPort = m_port;
        m_sim = std::make_unique<loggersim::NetSimulator>(std::vector<loggersim::NetLogger>{logger});
        ConnectPassive(m_port);
        // The listener reports its bind some time after Connect, so the logger is started only
        // once the link runs and there is a port to connect to.
        ASSERT_TRUE(WaitUntil([] { return g_PassiveLinkRunning.load(); }));
        ASSERT_TRUE(m_sim->Start());
        m_sim->UploadNow("200001");
        ASSERT_TRUE(WaitUntil([this] { return !records.empty(); }));
        EXPECT_EQ(dlg.Link().BoundPort(), m_port);
        // What the link tells the page when it stops, with the link mode stored at that moment.
        dlg.ConfigPage().OnMessage(WM_LINK_STATE, [this](plat::WPARAM, plat::LPARAM state) -> plat::LRESULT {
            // The pair keeps the order of events: the mode is read at the moment of the report.
            // The handler is set after connecting, so the start of the link is not in the list.
            linkStates.emplace_back(static_cast<int>(state), g_Settings.LinkMode);
            return 0;
        });
        liveCommands.clear();
        historyCommands.clear();
    }
    void TearDown() override {
        // The window goes first: its handler writes to linkStates, and members of this class are
        // destroyed before those of the base. The simulator may still be null here if SetUp
        // stopped early, as googletest calls TearDown even then.
        m_dlg.reset();
        m_sim.reset();
        MainWindowTest::TearDown();
    }
    uint16_t m_port = 0;
    std::unique_ptr<loggersim::NetSimulator> m_sim;
    std::vector<std::pair<int, int>> linkStates; // (state, LinkMode when told)
};

TEST_F(StartupRerun, ANewLinkModeStopsTheLinkBeforeItIsStored) {
    M& dlg = *m_dlg;
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        d.Fire(CLoginDlg::IDC_ACTIVE_MODE);
        d.Fire(CLoginDlg::IDC_PROFILE_3);
        d.Fire(plat::IDOK);
    });
    dlg.Fire(M::IDC_SYSTEM_BUTTON);
    // One report, made while the stored mode was still 0. Had the new mode been stored first, the
    // pair would be {1, 1}.
    EXPECT_EQ(linkStates, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_TRUE(g_LinkStopped.load());
    EXPECT_EQ(dlg.Link().Threads(), 0u);
    EXPECT_EQ(dlg.Link().BoundPort(), 0);
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_PICTURE));
    // Stored, shown and passed on.
    EXPECT_EQ(g_Settings.LinkMode, 1);
    // Searching for the section and its key together makes sure that the mode is written under the
    // right heading.
    EXPECT_NE(SettingsFile().find("[Select_Mode]\r\ncMode=1\r\n"), std::string::npos);
    EXPECT_NE(SettingsFile().find("PageNo=2\r\n"), std::string::npos);
    EXPECT_EQ(ProfileDisplayModes[PageProfileEntry], 2);
    EXPECT_EQ(dlg.PageBadge().m_state, 2);
    EXPECT_EQ(dlg.GetItemText(M::IDC_LINK_MODE), "Active Mode");
    EXPECT_TRUE(dlg.ConfigPage().IsItemVisible(CCDirectModeConfigDlg::IDC_UPLOAD_CONNECT));
    // A rerun sends the live view three commands, in this order, where the first opening sends
    // only {0, 5}.
    EXPECT_EQ(liveCommands, (std::vector<Message>{{0, 6}, {0, 5}, {0, 7}}));
    EXPECT_EQ(historyCommands, (std::vector<Message>{{0, 1}, {0, 7}}));
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 0);
    // Auto Run was off: nothing connects.
    EXPECT_FALSE(g_ActiveLinkRunning.load());
}

TEST_F(StartupRerun, TheSameLinkModeKeepsTheLinkRunning) {
    M& dlg = *m_dlg;
    // The counts start from values other than zero, so that the zeros expected below prove a
    // reset.
    ProfileModeCounts = {1, 2, 3, 4};
    m_prompts->modalScripts.push_back(LoginOk);
    dlg.Fire(M::IDC_SYSTEM_BUTTON);
    // No report at all means that the link was not stopped and started again behind the unchanged
    // flag and port.
    EXPECT_TRUE(linkStates.empty());
    EXPECT_TRUE(g_PassiveLinkRunning.load());
    EXPECT_EQ(dlg.Link().BoundPort(), m_port);
    EXPECT_EQ(ProfileModeCounts, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(dlg.StartupDialog().TitleButton().IsCreated());
    EXPECT_EQ(liveCommands, (std::vector<Message>{{0, 6}, {0, 5}, {0, 7}}));
    // Frames still arrive.
    const std::size_t before = records.size();
    // A new record shows that the logger's connection itself survived the rerun, which the flag
    // alone would not.
    m_sim->UploadNow("200001");
    EXPECT_TRUE(WaitUntil([&] { return records.size() > before; }));
}

TEST_F(StartupRerun, CancelChangesNothing) {
    M& dlg = *m_dlg;
    // The live page is opened first because an accepted rerun ends on the configuration page;
    // staying on page 1 shows that Cancel does not switch.
    dlg.Fire(M::IDC_LIVE_BUTTON);
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), 1);
    liveCommands.clear();
    const std::string file = SettingsFile();
    const int badge = dlg.PageBadge().m_state;
    // Both choices differ from the stored mode 0 and profile 0, so a value kept in spite of Cancel
    // would show in the checks.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        d.Fire(CLoginDlg::IDC_ACTIVE_MODE);
        d.Fire(CLoginDlg::IDC_PROFILE_2);
        d.Fire(plat::IDCANCEL);
    });
    dlg.Fire(M::IDC_SYSTEM_BUTTON);
    // One run at opening and one from the System button. Without this count the checks for no
    // change would also pass if the dialog had never come up.
    EXPECT_EQ(m_prompts->modalRuns.size(), 2u);
    EXPECT_EQ(SettingsFile(), file);
    EXPECT_EQ(g_Settings.LinkMode, 0);
    EXPECT_EQ(g_Settings.PageProfile, 0);
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 1);
    EXPECT_EQ(dlg.PageBadge().m_state, badge);
    EXPECT_TRUE(liveCommands.empty());
    EXPECT_TRUE(historyCommands.empty());
    EXPECT_TRUE(g_PassiveLinkRunning.load());
    EXPECT_TRUE(linkStates.empty()); // The title button's pictures go with the run on either answer.
    EXPECT_FALSE(dlg.StartupDialog().TitleButton().IsCreated());
}

TEST_F(StartupRerun, AutoRunConnectsTheNewModeAtOnce) {
    M& dlg = *m_dlg;
    m_prompts->modalScripts.push_back(LoginChoose(1, true));
    dlg.Fire(M::IDC_SYSTEM_BUTTON);
    EXPECT_EQ(g_Settings.AutoLogin, 1);
    // The passive link is stopped and the active one started within the one button press, so the
    // flags are read at once, with no wait as for the listener's bind.
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_TRUE(g_ActiveLinkRunning.load());
    EXPECT_TRUE(dlg.HasTimer(M::kPollTimer));
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_LAMP));
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 0);
    EXPECT_TRUE(Texts().empty());
}

} // namespace
