// The main window's timers: the clock, the active link's poll schedule, the Live Check notices
// and the progress window, and the relay queue.
#include "MainWindowTestSupport.h"

#include "tools/loggersim/NetSimulator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>

namespace {

using namespace mainwindowtest;

// The test fires the tick itself through OnTimer, so no real second has to pass. The clock
// function is set before Open because the text is expected as soon as the window has opened,
// before the test sends a tick.
TEST_F(MainWindowTest, ClockShowsDayMonthYearAndTime) {
    M& dlg = Make();
    dlg.SetClock([] {
        std::tm t = ClockAt(7, 4, 9);
        // std::tm counts months from 0 and years from 1900, so 1 and 124 stand for 02/2024. The
        // expected text also pins the leading zeros: 7, 4 and 9 become 07:04:09.
        t.tm_mday = 28;
        t.tm_mon = 1;
        t.tm_year = 124;
        return t;
    });
    Open();
    EXPECT_EQ(dlg.GetItemText(M::IDC_CLOCK), "28/02/2024 07:04:09");
    // Only the time is given here; the date in the expected text, 05/03/2024, comes from ClockAt.
    // The new function must be asked at the next tick, not a time kept from Open.
    dlg.SetClock([] { return ClockAt(23, 59, 59); });
    dlg.OnTimer(M::kClockTimer);
    EXPECT_EQ(dlg.GetItemText(M::IDC_CLOCK), "05/03/2024 23:59:59");
}

// One row of the schedule: the interval text as it stands in UploadInterval, the clock time of the
// tick, and whether that tick must start a poll.
struct PollCase {
    const char* interval;
    int hour, minute, second;
    bool polls;
};

// The active link runs; each tick of timer 20 at the case's clock time starts a poll of every
// logger or not.
class PollSchedule : public MainWindowTest, public ::testing::WithParamInterface<PollCase> {};

// Checks each row twice: through the window, by counting how often the link asks for its targets,
// and through PollDue directly. A difference between the timer's path and the rule itself would
// show in one of the two.
TEST_P(PollSchedule, PollStartsOnlyOnTheIntervalsBoundaries) {
    const PollCase& c = GetParam();
    SystemSettings s;
    s.LinkMode = 1;
    s.ClientProtocol = 1;
    s.UploadInterval = c.interval;
    Store(s);
    M& dlg = Make();
    dlg.SetClock([&c] { return ClockAt(c.hour, c.minute, c.second); });
    int polls = 0;
    // A poll is counted when the link asks for the book's loggers. The empty list leaves no logger
    // to contact, so the case needs neither network nor simulator.
    dlg.Link().bookTargets = [&polls] {
        ++polls;
        return std::vector<LinkTarget>{};
    };
    Open();
    // Starting the link has to set the poll timer but must not poll by itself: rows that expect no
    // poll still want a count of 0 after the start and one tick.
    dlg.SendMessage(WM_LINK_START);
    ASSERT_TRUE(dlg.HasTimer(M::kPollTimer));
    dlg.OnTimer(M::kPollTimer);
    EXPECT_EQ(polls, c.polls ? 1 : 0);
    EXPECT_EQ(M::PollDue(c.interval, c.hour, c.minute, c.second), c.polls);
}

// Most intervals have a time on the boundary and one off it: "05 Minute" polls at 10:25:00 but not
// at 10:26:00, nor at 10:25:01, since the seconds must be zero too. Hour intervals count from
// midnight, so "02 Hour" takes 14:00:00 and refuses 13:00:00. "00" polls at neither of its times,
// even at midnight.
INSTANTIATE_TEST_SUITE_P(
    Table, PollSchedule,
    ::testing::Values(PollCase{"00", 0, 0, 0, false}, PollCase{"00", 12, 30, 15, false},
                      PollCase{"05 Seconds", 10, 0, 5, true}, PollCase{"05 Seconds", 10, 0, 7, false},
                      PollCase{"15 Seconds", 10, 3, 45, true}, PollCase{"15 Seconds", 10, 3, 50, false},
                      PollCase{"30 Seconds", 10, 3, 30, true}, PollCase{"30 Seconds", 10, 3, 15, false},
                      PollCase{"01 Minute", 10, 3, 0, true}, PollCase{"01 Minute", 10, 3, 30, false},
                      PollCase{"05 Minute", 10, 25, 0, true}, PollCase{"05 Minute", 10, 26, 0, false},
                      PollCase{"05 Minute", 10, 25, 1, false},
                      // "15 Minute": hh:00, hh:15, hh:30 and hh:45 only.
                      PollCase{"15 Minute", 9, 0, 0, true}, PollCase{"15 Minute", 9, 15, 0, true},
                      PollCase{"15 Minute", 9, 30, 0, true}, PollCase{"15 Minute", 9, 45, 0, true},
                      PollCase{"15 Minute", 9, 15, 1, false}, PollCase{"15 Minute", 9, 20, 0, false},
                      PollCase{"30 Minute", 9, 30, 0, true}, PollCase{"30 Minute", 9, 45, 0, false},
                      PollCase{"01 Hour", 13, 0, 0, true}, PollCase{"01 Hour", 13, 30, 0, false},
                      PollCase{"02 Hour", 14, 0, 0, true}, PollCase{"02 Hour", 13, 0, 0, false},
                      PollCase{"06 Hour", 18, 0, 0, true}, PollCase{"06 Hour", 15, 0, 0, false},
                      PollCase{"12 Hour", 12, 0, 0, true}, PollCase{"12 Hour", 6, 0, 0, false},
                      PollCase{"24 Hour", 0, 0, 0, true}, PollCase{"24 Hour", 12, 0, 0, false},
                      PollCase{"24 Hour", 0, 0, 1, false},
                      // A text the list does not know polls on every tick.
                      PollCase{"10 Minute", 10, 3, 17, true}, PollCase{"2 Days", 1, 2, 3, true}));

TEST_F(MainWindowTest, NoPollWithoutTheActiveLinkOrOverAnotherProtocol) {
    SystemSettings s;
    s.LinkMode = 1;
    s.UploadInterval = "05 Seconds";
    Store(s);
    M& dlg = Make();
    // 10:00:05 lies on the "05 Seconds" boundary, so the clock would allow a poll at every tick
    // below and only the link state or the protocol can hold it back.
    dlg.SetClock([] { return ClockAt(10, 0, 5); });
    int polls = 0;
    dlg.Link().bookTargets = [&polls] {
        ++polls;
        return std::vector<LinkTarget>{};
    };
    Open();
    dlg.OnTimer(M::kPollTimer); // link stopped
    dlg.SendMessage(WM_LINK_START);
    // The setting changes while the link runs, without a restart. The tick must therefore read
    // ClientProtocol each time it fires; 0 blocks the poll and 1 lets the next tick through.
    g_Settings.ClientProtocol = 0;
    dlg.OnTimer(M::kPollTimer);
    EXPECT_EQ(polls, 0);
    g_Settings.ClientProtocol = 1;
    dlg.OnTimer(M::kPollTimer);
    EXPECT_EQ(polls, 1);
    dlg.SendMessage(WM_LINK_STOP);
    EXPECT_FALSE(dlg.HasTimer(M::kPollTimer));
    // Stopping removes the timer, yet a tick sent by hand must still not poll: the handler checks
    // the link state itself and does not rely on the timer being gone.
    dlg.OnTimer(M::kPollTimer);
    EXPECT_EQ(polls, 1);
}

// The whole path over a real connection: the page's connect button starts the link, a due tick
// polls the simulated logger, and its answer arrives as a record.
TEST_F(MainWindowTest, PollReachesTheLoggerAndItsRecordTheLiveView) {
    auto logger = MakeLogger("300001");
    logger.listen = true;
    logger.enquiryPassword = "246810";
    loggersim::NetSimulator sim({logger});
    ASSERT_TRUE(sim.Start());
    SystemSettings s;
    s.LinkMode = 1;
    s.UploadInterval = "05 Seconds";
    Store(s);
    M& dlg = Make();
    dlg.SetClock([] { return ClockAt(10, 0, 10); });
    Open();
    // The simulator is started first because the book entry needs the port it listens on. The
    // configuration page is then told to reload, since the book changed after the window was
    // opened.
    AddToBook("300001", "246810", sim.ListenPort("300001"));
    dlg.ConfigPage().SendMessage(WM_CONFIG_RELOAD, 0, 0);
    dlg.ConfigPage().Fire(CCDirectModeConfigDlg::IDC_UPLOAD_CONNECT);
    ASSERT_TRUE(g_ActiveLinkRunning.load());
    dlg.OnTimer(M::kPollTimer);
    // The answer comes back over the network after OnTimer has returned, so the test waits for the
    // record instead of reading it at once.
    ASSERT_TRUE(WaitUntil([this] { return !records.empty(); }));
    EXPECT_EQ(RecordIds(), std::vector<std::string>{"300001"});
    EXPECT_EQ(records[0].m_A[1], "21.5");
    dlg.Fire(M::IDC_LIVE_BUTTON);
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 1);
}

// ---------------------------------------------------------------- Live Check

class LiveCheck : public MainWindowTest {
protected:
    // Starts a check with code 0, which brings up the progress window and the timer, and leaves
    // the count at zero ticks.
    M& OpenWithProgress() {
        M& dlg = Open();
        dlg.SendMessage(WM_LIVE_CHECK, 0, 0);
        return dlg;
    }
    // Reads through the progress window without a null check, so call it only while that window
    // exists.
    std::string Message() const { return m_dlg->ProgressWindow()->GetItemText(CProgress::IDC_MESSAGE); }
    // Qt holds back objects marked for later deletion until the event loop gets to them. This
    // destroys them now, inside the test.
    static void DeleteDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(LiveCheck, NoticesComeOnTheSixthAndTheSixtyFirstTick) {
    M& dlg = OpenWithProgress();
    ASSERT_NE(dlg.ProgressWindow(), nullptr);
    EXPECT_TRUE(dlg.ProgressWindow()->isVisible());
    EXPECT_TRUE(g_LiveCheckRunning.load());
    EXPECT_TRUE(dlg.HasTimer(M::kLiveCheckTimer));
    EXPECT_EQ(Message(), "Retrieving data in progress...");
    // Ticks 1 to 5 keep the first text, 6 to 60 show the busy notice and 61 the final one. The
    // loop runs on to 70 to show that later ticks leave the final text alone.
    for (int tick = 1; tick <= 70; ++tick) {
        dlg.OnTimer(M::kLiveCheckTimer);
        const char* expected = tick <= 5    ? "Retrieving data in progress..."
                               : tick <= 60 ? "Network busy, please wait."
                                            : "Network busy, please try again later.";
        ASSERT_EQ(Message(), expected) << "tick " << tick;
        if (tick == 60) {
            EXPECT_TRUE(dlg.HasTimer(M::kLiveCheckTimer));
            EXPECT_FALSE(dlg.ProgressWindow()->Picture()->isHidden());
        }
        // Tick 61 is the last that counts: it stops the timer and hides the picture, while the
        // window and its text stay.
        if (tick == 61) {
            EXPECT_FALSE(dlg.HasTimer(M::kLiveCheckTimer));
            EXPECT_TRUE(dlg.ProgressWindow()->Picture()->isHidden());
        }
    }
    // The window stays until the user closes it.
    EXPECT_TRUE(dlg.ProgressWindow()->isVisible());
    // Giving up does not end the check. The flag stays set until the window is closed or the end
    // code arrives.
    EXPECT_TRUE(g_LiveCheckRunning.load());
}

TEST_F(LiveCheck, ASecondStartReplacesTheWindowAndRestartsTheCount) {
    M& dlg = OpenWithProgress();
    CProgress* first = dlg.ProgressWindow();
    for (int tick = 0; tick < 8; ++tick)
        dlg.OnTimer(M::kLiveCheckTimer);
    EXPECT_EQ(Message(), "Network busy, please wait.");
    dlg.SendMessage(WM_LIVE_CHECK, 0, 0);
    // The old window is only hidden at this point and still exists, so its pointer may be compared
    // and read; DeleteDeferred below frees it.
    EXPECT_NE(dlg.ProgressWindow(), first);
    EXPECT_FALSE(first->isVisible());
    // This count and the first text prove the restart. The six ticks below could not do so alone,
    // because a count carried on from 8 to 14 would show the same busy notice.
    EXPECT_EQ(dlg.LiveCheckSeconds(), 0);
    EXPECT_EQ(Message(), "Retrieving data in progress...");
    for (int tick = 0; tick < 6; ++tick)
        dlg.OnTimer(M::kLiveCheckTimer);
    EXPECT_EQ(Message(), "Network busy, please wait.");
    DeleteDeferred();
}

// Code 2 ends the check but keeps the window object, hidden. Closing the window by hand, in the
// next test, drops the pointer as well. The single tick before the end makes the count nonzero, so
// its reset can be seen.
TEST_F(LiveCheck, EndHidesTheWindowAndClearsTheFlag) {
    M& dlg = OpenWithProgress();
    dlg.OnTimer(M::kLiveCheckTimer);
    dlg.SendMessage(WM_LIVE_CHECK, 0, 2);
    ASSERT_NE(dlg.ProgressWindow(), nullptr);
    EXPECT_FALSE(dlg.ProgressWindow()->isVisible());
    EXPECT_FALSE(g_LiveCheckRunning.load());
    EXPECT_FALSE(dlg.HasTimer(M::kLiveCheckTimer));
    EXPECT_EQ(dlg.LiveCheckSeconds(), 0);
}

TEST_F(LiveCheck, ClosingTheProgressWindowEndsTheCheck) {
    M& dlg = OpenWithProgress();
    dlg.ProgressWindow()->close();
    EXPECT_EQ(dlg.ProgressWindow(), nullptr);
    EXPECT_FALSE(g_LiveCheckRunning.load());
    EXPECT_FALSE(dlg.HasTimer(M::kLiveCheckTimer));
    // The closed window is destroyed before the late messages are sent, so a handler that had kept
    // its pointer would reach a dead object.
    DeleteDeferred();
    // Ticks after the close change nothing and touch no window.
    dlg.OnTimer(M::kLiveCheckTimer);
    dlg.SendMessage(WM_PROGRESS_CLOSE, 0, 1);
    dlg.SendMessage(WM_LIVE_CHECK, 0, 2);
    EXPECT_EQ(dlg.ProgressWindow(), nullptr);
}

// Code 0 of WM_PROGRESS_CLOSE and an unknown code of WM_LIVE_CHECK must leave a running check as
// it is, with its window and flag.
TEST_F(LiveCheck, OtherCodesDoNothing) {
    M& dlg = OpenWithProgress();
    dlg.SendMessage(WM_PROGRESS_CLOSE, 0, 0);
    dlg.SendMessage(WM_LIVE_CHECK, 0, 9);
    ASSERT_NE(dlg.ProgressWindow(), nullptr);
    EXPECT_TRUE(dlg.ProgressWindow()->isVisible());
    EXPECT_TRUE(g_LiveCheckRunning.load());
}

TEST_F(LiveCheck, LiveViewStartsTheStatusRoundWhichOpensAndClosesTheProgress) {
    auto logger = MakeLogger("400001");
    logger.listen = true;
    loggersim::NetSimulator sim({logger});
    ASSERT_TRUE(sim.Start());
    SystemSettings s;
    s.LinkMode = 1;
    Store(s);
    M& dlg = Open();
    AddToBook("400001", "000000", sim.ListenPort("400001"));
    dlg.SendMessage(WM_LINK_START);
    DeviceEntry entry;
    entry.m_dataType = "WIFI";
    entry.m_deviceId = "400001";
    entry.m_enquiryPassword = "000000";
    entry.m_deviceIp = "127.0.0.1";
    entry.m_devicePort = std::to_string(sim.ListenPort("400001"));
    g_LiveCheckDevices["400001"] = entry;
    // The flag is raised before the round starts. The wait below looks for no threads and a
    // cleared flag, and could otherwise be met before any logger was asked.
    g_LiveCheckRunning = true;
    dlg.SendMessage(WM_LIVE_CHECK, 0, 1);
    // The only logger answers: the progress window goes, the flag is cleared.
    ASSERT_TRUE(WaitUntil([&] { return dlg.Link().Threads() == 0 && !g_LiveCheckRunning.load(); }));
    // The pointer is null here, as after a close by the user, and not merely hidden as after code
    // 2.
    EXPECT_EQ(dlg.ProgressWindow(), nullptr);
    EXPECT_EQ(RecordIds(), std::vector<std::string>{"400001"});
    EXPECT_FALSE(dlg.HasTimer(M::kLiveCheckTimer));
    DeleteDeferred();
}

// ---------------------------------------------------------------- relay queue and download

TEST_F(MainWindowTest, RelayTimerSendsTheQueuedCommandToTheLogger) {
    auto logger = MakeLogger("500001");
    logger.listen = true;
    logger.setupPassword = "135790";
    loggersim::NetSimulator sim({logger});
    ASSERT_TRUE(sim.Start());
    M& dlg = Open();
    dlg.OnTimer(M::kRelayTimer); // empty queue: no sender
    EXPECT_EQ(dlg.RelaySender().Threads(), 0u);
    RelayCommand command;
    command.m_deviceId = "500001";
    command.m_channelCode = "O02";
    // The text carries the setup password the simulated logger was given and switches output 2 on,
    // which is why the relay states end as "0100", with the second digit set.
    command.m_commandText = "135790#O2:1#";
    command.m_setupPassword = "135790";
    command.m_deviceIp = "127.0.0.1";
    command.m_devicePort = std::to_string(sim.ListenPort("500001"));
    command.m_dataType = "WIFI";
    command.m_command = 1;
    RelayCommandMap.With([&](auto& map) { map["500001"] = command; });
    dlg.OnTimer(M::kRelayTimer);
    dlg.OnTimer(M::kRelayTimer); // one sender at a time
    // At most one, not exactly one: the first sender may already have finished by the time it is
    // counted.
    EXPECT_LE(dlg.RelaySender().Threads(), 1u);
    // Both an empty queue and an idle sender are waited for, so that the relay states are read
    // only after the sending is over.
    ASSERT_TRUE(WaitUntil([] {
        return RelayCommandMap.With([](auto& map) { return map.empty(); }) && g_RelaySenderIdle.load();
    }));
    EXPECT_EQ(sim.RelayStates("500001"), "0100");
}

TEST_F(MainWindowTest, HistoryDownloadStartsOnlyForCodeOne) {
    M& dlg = Open();
    const std::string query = m_folder + "/Tmp_Query.txt";
    // The old query file serves as the probe: code 0 must leave it and code 1 must remove it. The
    // stream is a temporary, so the file is written and closed before the first message goes out.
    std::ofstream(query) << "old\r\n";
    dlg.SendMessage(WM_HISTORY_DOWNLOAD, 0, 0);
    EXPECT_TRUE(std::filesystem::exists(query));
    EXPECT_FALSE(dlg.IsItemVisible(M::IDC_DOWNLOAD_BAR));
    dlg.SendMessage(WM_HISTORY_DOWNLOAD, 0, 1);
    EXPECT_FALSE(std::filesystem::exists(query));
    dlg.Download().Join();
    // With no logger to read the download ends at once and hides its bar.
    EXPECT_TRUE(WaitUntil([] { return HistoryDownloadIdle.load(); }));
    EXPECT_FALSE(dlg.IsItemVisible(M::IDC_DOWNLOAD_BAR));
}

TEST_F(MainWindowTest, DownloadBarFollowsTheDownload) {
    M& dlg = Open();
    auto* bar = dlg.ItemAs<QProgressBar>(M::IDC_DOWNLOAD_BAR);
    dlg.SendMessage(WM_DOWNLOAD_PROGRESS, DownloadBarShow, 0);
    // The first parameter picks what to change and the second carries the value. The range goes
    // before the position because QProgressBar ignores a value outside its current range.
    dlg.SendMessage(WM_DOWNLOAD_PROGRESS, DownloadBarRange, 40);
    dlg.SendMessage(WM_DOWNLOAD_PROGRESS, DownloadBarPosition, 25);
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_DOWNLOAD_BAR));
    EXPECT_EQ(bar->maximum(), 40);
    EXPECT_EQ(bar->value(), 25);
    dlg.SendMessage(WM_DOWNLOAD_PROGRESS, DownloadBarHide, 0);
    EXPECT_FALSE(dlg.IsItemVisible(M::IDC_DOWNLOAD_BAR));
}

} // namespace
