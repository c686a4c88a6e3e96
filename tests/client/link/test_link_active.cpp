// The active link against simulated loggers on loopback: polls of the address book with the
// simulator's faults, the busy mark, stopping under way, and the Live Check.
#include "LinkTestSupport.h"

#include "client/link/CDeviceLink.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tools/loggersim/NetSimulator.h"

#include <sys/resource.h>

#include <algorithm>

namespace {

using loggersim::NetFault;

// A logger that answers is read until its reply ends, so a long receive time-out costs nothing
// and a loaded machine that is slow to answer does not pass for a silent logger.
constexpr int kReplyWaitMs = 5000;

class ActiveLinkTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        m_link = std::make_unique<CDeviceLink>(m_main);
        m_link->liveView = m_live.Port();
        m_link->configPage = m_main.Port();
        m_link->showLinkState = [this](int state) { m_lamp.push_back(state); };
        m_link->setPollTimer = [this](bool run) { m_timer.push_back(run); };
        m_link->config = [] {
            LinkConfig c;
            c.linkMode = 1;
            c.activeProtocol = 1;
            return c;
        };
        m_link->SetReceiveTimeoutForTest(kReplyWaitMs);
    }
    void TearDown() override {
        m_link.reset();
        m_sim.reset();
        LinkFixture::TearDown();
    }
    // Starts listening loggers and enters them in the address book with their poll ports.
    void StartLoggers(std::vector<loggersim::NetLogger> loggers,
                      const std::vector<bool>& inChannelBook = {}) {
        for (auto& l : loggers)
            l.listen = true;
        m_sim = std::make_unique<loggersim::NetSimulator>(loggers);
        ASSERT_TRUE(m_sim->Start());
        for (std::size_t i = 0; i < loggers.size(); ++i)
            AddToBook(loggers[i], m_sim->ListenPort(loggers[i].deviceId),
                      i >= inChannelBook.size() || inChannelBook[i]);
    }
    bool PollsDone() { return m_link->Threads() == 0; }

    RecordingMainWindow m_main;
    RecordingLiveView m_live;
    std::unique_ptr<CDeviceLink> m_link;
    std::unique_ptr<loggersim::NetSimulator> m_sim;
    std::vector<int> m_lamp;
    std::vector<bool> m_timer;
};

TEST_F(ActiveLinkTest, StartShowsRunningAtOnceAndStopUndoesIt) {
    m_link->StartLink();
    EXPECT_EQ(m_lamp, std::vector<int>({1}));
    EXPECT_EQ(m_timer, std::vector<bool>({true}));
    EXPECT_TRUE(g_ActiveLinkRunning.load());
    EXPECT_FALSE(g_LinkStopped.load());
    m_link->StopLink();
    EXPECT_EQ(m_lamp, std::vector<int>({1, 0}));
    EXPECT_EQ(m_timer, std::vector<bool>({true, false}));
    EXPECT_FALSE(g_ActiveLinkRunning.load());
    EXPECT_TRUE(g_LinkStopped.load());
    std::vector<plat::LPARAM> states;
    for (const auto& m : m_main.Of(WM_LINK_STATE))
        states.push_back(m.lParam);
    EXPECT_EQ(states, std::vector<plat::LPARAM>({0, 1}));
}

TEST_F(ActiveLinkTest, APollRoundAsksEveryLoggerOfTheBookOnce) {
    StartLoggers({MakeLogger("AAA001"), MakeLogger("AAA002"), MakeLogger("AAA003")});
    m_link->StartLink();
    m_link->StartPollAll();
    ASSERT_TRUE(WaitUntil(
        [&] { return m_live.records.size() == 3 && PollsDone() && m_sim->TotalStats().acksReceived == 3; }));
    std::vector<std::string> ids = m_live.RecordIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, std::vector<std::string>({"AAA001", "AAA002", "AAA003"}));
    for (const char* id : {"AAA001", "AAA002", "AAA003"}) {
        EXPECT_EQ(m_sim->Stats(id).statusAnswered, 1u) << id;
        EXPECT_EQ(m_sim->Stats(id).acksReceived, 1u) << id;
    }
    EXPECT_EQ(m_link->OpenConnections(), 0u);
    g_PollBusy.With([](auto& map) {
        for (const auto& [id, busy] : map)
            EXPECT_FALSE(busy) << id;
    });
}

// A logger whose stored enquiry password this user's key could not open is never sent a
// request: it counts as not reachable, and the others are polled as usual.
TEST_F(ActiveLinkTest, ALoggerWhosePasswordDidNotOpenIsNeverContacted) {
    loggersim::NetLogger locked = MakeLogger("AAA002");
    locked.enquiryPassword = "sealed1:bm90IG9wZW5lZA==";
    StartLoggers({MakeLogger("AAA001"), locked});
    ASSERT_TRUE(IsUnopenedPassword(CopyDeviceBook().EnquiryPassword[0]));
    m_link->StartLink();
    m_link->StartPollAll();
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 1 && PollsDone(); }));
    EXPECT_EQ(m_live.RecordIds(), std::vector<std::string>({"AAA001"}));
    EXPECT_EQ(m_sim->Stats("AAA002").connectionsAccepted, 0u);

    // Nor in a Live Check.
    m_link->StartStatusAll(
        {{"AAA002", locked.enquiryPassword, "127.0.0.1", std::to_string(m_sim->ListenPort("AAA002"))}});
    ASSERT_TRUE(WaitUntil([&] { return PollsDone(); }));
    EXPECT_EQ(m_sim->Stats("AAA002").connectionsAccepted, 0u);
}

struct PollFaultCase {
    const char* name;
    NetFault fault;
    std::size_t records;
    bool acked;
    int receiveTimeoutMs = kReplyWaitMs; // short where no reply ever comes
};

class PollFaultTest : public ActiveLinkTest, public ::testing::WithParamInterface<PollFaultCase> {};

TEST_P(PollFaultTest, APollGivesTheRecordsOfItsReply) {
    const PollFaultCase& c = GetParam();
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.fault = c.fault;
    StartLoggers({logger});
    m_link->SetReceiveTimeoutForTest(c.receiveTimeoutMs);
    m_link->StartLink();
    m_link->StartPollAll();
    // The logger counts the "@888" on its own thread, after the poll may have ended.
    ASSERT_TRUE(WaitUntil([&] {
        auto stats = m_sim->Stats("AAA001");
        return PollsDone() && stats.connectionsAccepted == 1 && (!c.acked || stats.acksReceived > 0);
    }));
    EXPECT_EQ(m_live.records.size(), c.records);
    EXPECT_EQ(m_sim->Stats("AAA001").acksReceived > 0, c.acked);
    g_PollBusy.With([](auto& map) { EXPECT_FALSE(map["AAA001"]); });
    EXPECT_EQ(m_link->OpenConnections(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, PollFaultTest,
                         ::testing::Values(PollFaultCase{"Plain", NetFault::None, 1, true},
                                           PollFaultCase{"NoAnswer", NetFault::NoAnswer, 0, false, 300},
                                           PollFaultCase{"Split", NetFault::SplitFrame, 1, true},
                                           PollFaultCase{"Double", NetFault::TwoFrames, 2, true},
                                           PollFaultCase{"Garbage", NetFault::Garbage, 0, true},
                                           PollFaultCase{"Slow", NetFault::SlowAnswer, 1, true},
                                           PollFaultCase{"Mute", NetFault::SilentConnection, 0, false, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActiveLinkTest, ALoggerStillWaitingForItsReplyIsSkippedByTheNextRound) {
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.fault = NetFault::NoAnswer;
    StartLoggers({logger});
    // Long enough that the first poll still waits when the second round starts.
    m_link->SetReceiveTimeoutForTest(kReplyWaitMs);
    m_link->StartLink();
    m_link->StartPollAll();
    ASSERT_TRUE(WaitUntil([&] { return m_sim->Stats("AAA001").connectionsAccepted == 1; }));
    m_link->StartPollAll();
    ASSERT_TRUE(WaitUntil([&] { return PollsDone(); }));
    EXPECT_EQ(m_sim->Stats("AAA001").connectionsAccepted, 1u);
    // Once the first poll has ended the logger is asked again.
    m_link->StartPollAll();
    ASSERT_TRUE(WaitUntil([&] { return PollsDone() && m_sim->Stats("AAA001").connectionsAccepted == 2; }));
}

TEST_F(ActiveLinkTest, StoppingWakesAPollWaitingForItsReplyAndDropsIt) {
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.fault = NetFault::SlowAnswer;
    // Held back longer than the test takes to stop the poll, however loaded the machine.
    logger.slowMs = 3000;
    StartLoggers({logger});
    m_link->SetReceiveTimeoutForTest(60000);
    m_link->StartLink();
    m_link->StartPollAll();
    // The poll has reached the logger and waits for its reply; a stop before it was sent would
    // leave the logger nothing to answer.
    ASSERT_TRUE(WaitUntil(
        [&] { return m_sim->Stats("AAA001").requestsRead == 1 && m_link->OpenConnections() == 1; }));
    m_link->StopLink();
    EXPECT_EQ(m_link->Threads(), 0u);
    EXPECT_EQ(m_link->OpenConnections(), 0u);
    // The reply goes out after the stop, and nothing takes it.
    ASSERT_TRUE(WaitUntil([&] {
        const auto stats = m_sim->Stats("AAA001");
        return stats.answersSent + stats.sendFailures > 0;
    }));
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(m_live.records.empty());
    EXPECT_EQ(m_sim->Stats("AAA001").acksReceived, 0u);
}

TEST_F(ActiveLinkTest, NoPollRunsWhileTheActiveLinkIsStopped) {
    StartLoggers({MakeLogger("AAA001")});
    m_link->StartPollAll();
    ASSERT_TRUE(WaitUntil([&] { return PollsDone(); }));
    EXPECT_EQ(m_sim->Stats("AAA001").connectionsAccepted, 0u);
}

TEST_F(ActiveLinkTest, ASocketThatCannotBeMadeIsReported) {
    plat::ScriptedPrompts prompts;
    StartLoggers({MakeLogger("AAA001")});
    m_link->StartLink();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // No descriptor is left for the poll's socket.
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(LowestFreeDescriptor());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    m_link->StartPollAll();
    bool shown = WaitUntil([&] { return !prompts.Texts().empty() && PollsDone(); });
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(shown);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>({"Win Socket File Missed!"}));
    g_PollBusy.With([](auto& map) { EXPECT_FALSE(map["AAA001"]); });
}

class LiveCheckTest : public ActiveLinkTest {
protected:
    std::vector<LinkTarget> Targets(const std::vector<std::string>& ids) {
        std::vector<LinkTarget> targets;
        for (const auto& id : ids)
            targets.push_back({id, "000000", "127.0.0.1", std::to_string(m_sim->ListenPort(id))});
        return targets;
    }
    std::vector<plat::LPARAM> Codes(unsigned msg) const {
        std::vector<plat::LPARAM> out;
        for (const auto& m : m_main.Of(msg))
            out.push_back(m.lParam);
        return out;
    }
};

TEST_F(LiveCheckTest, EveryLoggerAnsweringClosesTheProgressOnce) {
    StartLoggers({MakeLogger("AAA001"), MakeLogger("AAA002"), MakeLogger("AAA003")});
    m_link->StartLink();
    g_LiveCheckRunning = true;
    m_link->StartStatusAll(Targets({"AAA001", "AAA002", "AAA003"}));
    ASSERT_TRUE(WaitUntil([&] { return PollsDone(); }));
    EXPECT_EQ(Codes(WM_LIVE_CHECK), std::vector<plat::LPARAM>({0, 2}));
    EXPECT_EQ(Codes(WM_PROGRESS_CLOSE), std::vector<plat::LPARAM>({1}));
    EXPECT_EQ(g_AnsweredDevices.With([](auto& s) { return s; }),
              std::set<std::string>({"AAA001", "AAA002", "AAA003"}));
    EXPECT_EQ(m_live.records.size(), 3u);
}

TEST_F(LiveCheckTest, AnSthAnswerNeverCompletesTheCheck) {
    loggersim::NetLogger sth = MakeLogger("AAA002");
    sth.statusKind = "STH";
    StartLoggers({MakeLogger("AAA001"), sth, MakeLogger("AAA003")});
    m_link->StartLink();
    g_LiveCheckRunning = true;
    m_link->StartStatusAll(Targets({"AAA001", "AAA002", "AAA003"}));
    ASSERT_TRUE(WaitUntil([&] { return PollsDone(); }));
    EXPECT_EQ(Codes(WM_LIVE_CHECK), std::vector<plat::LPARAM>({0, 2}));
    EXPECT_TRUE(Codes(WM_PROGRESS_CLOSE).empty());
    EXPECT_EQ(m_live.records.size(), 3u); // the STH reading still reaches the live view
}

TEST_F(LiveCheckTest, ALoggerWithoutChannelNamesIsNotContacted) {
    StartLoggers({MakeLogger("AAA001"), MakeLogger("AAA002")}, {true, false});
    m_link->StartLink();
    g_LiveCheckRunning = true;
    m_link->StartStatusAll(Targets({"AAA001", "AAA002"}));
    // The simulator counts an answer once it has sent it, which can be after the poll ended.
    ASSERT_TRUE(WaitUntil([&] { return PollsDone() && m_sim->Stats("AAA001").statusAnswered >= 1; }));
    EXPECT_EQ(m_sim->Stats("AAA001").statusAnswered, 1u);
    EXPECT_EQ(m_sim->Stats("AAA002").connectionsAccepted, 0u);
    EXPECT_TRUE(Codes(WM_PROGRESS_CLOSE).empty());
}

TEST_F(LiveCheckTest, TakesItsLoggersFromTheLiveViewsMap) {
    StartLoggers({MakeLogger("AAA001"), MakeLogger("AAA002")});
    for (const auto& t : Targets({"AAA002", "AAA001"})) {
        DeviceEntry e;
        e.m_dataType = "WIFI";
        e.m_deviceId = t.deviceId;
        e.m_enquiryPassword = t.enquiryPassword;
        e.m_deviceIp = t.ip;
        e.m_devicePort = t.port;
        g_LiveCheckDevices[t.deviceId] = e;
    }
    m_link->StartLink();
    g_LiveCheckRunning = true;
    m_link->StartStatusAll();
    ASSERT_TRUE(WaitUntil([&] { return PollsDone(); }));
    // In key order, one after the other.
    EXPECT_EQ(m_live.RecordIds(), std::vector<std::string>({"AAA001", "AAA002"}));
    EXPECT_EQ(Codes(WM_PROGRESS_CLOSE), std::vector<plat::LPARAM>({1}));
}

TEST_F(LiveCheckTest, ACheckWithTheLinkStoppedContactsNoOne) {
    StartLoggers({MakeLogger("AAA001")});
    g_LiveCheckRunning = true;
    m_link->StartStatusAll(Targets({"AAA001"}));
    ASSERT_TRUE(WaitUntil([&] { return PollsDone(); }));
    EXPECT_EQ(Codes(WM_LIVE_CHECK), std::vector<plat::LPARAM>({0, 2}));
    EXPECT_EQ(m_sim->Stats("AAA001").connectionsAccepted, 0u);
}

} // namespace
