// The relay command sender against simulated loggers: success, refusal, silence and an
// unreachable logger, the command's status on the way, and the order of two queued commands.
#include "LinkTestSupport.h"

#include "client/link/RelayCommandSender.h"
#include "support/RefusedPort.h"
#include "tools/loggersim/NetSimulator.h"

#include <regex>

namespace {

using loggersim::NetFault;

// A logger that answers is read until its reply ends, so a long receive time-out costs nothing
// and a loaded machine that is slow to answer does not pass for a silent logger.
constexpr int kReplyWaitMs = 5000;

class RelayTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        m_sender = std::make_unique<CRelayCommandSender>();
        m_sender->liveView = m_live.Port();
        m_sender->SetReceiveTimeoutForTest(kReplyWaitMs);
    }
    void TearDown() override {
        m_sender.reset();
        m_sim.reset();
        LinkFixture::TearDown();
    }
    void StartLoggers(std::vector<loggersim::NetLogger> loggers) {
        for (auto& l : loggers)
            l.listen = true;
        m_sim = std::make_unique<loggersim::NetSimulator>(loggers);
        ASSERT_TRUE(m_sim->Start());
    }
    static void Queue(const std::string& id, uint16_t port, const std::string& password, int relay, int on) {
        RelayCommand c;
        c.m_deviceId = id;
        c.m_channelCode = "O0" + std::to_string(relay);
        c.m_commandText = password + "#O" + std::to_string(relay) + ":" + std::to_string(on) + "#";
        c.m_setupPassword = password;
        c.m_deviceIp = "127.0.0.1";
        c.m_devicePort = std::to_string(port);
        c.m_dataType = "WIFI";
        c.m_command = on;
        RelayCommandMap.With([&](auto& map) { map[id] = c; });
    }
    // What the relay timer does once a second, until the queue is empty and no sender runs.
    bool RunTimerUntilIdle() {
        return WaitUntil([&] {
            m_sender->OnRelayTimer();
            return g_RelaySenderIdle.load() && RelayCommandMap.With([](auto& m) { return m.empty(); });
        });
    }

    RecordingLiveView m_live;
    std::unique_ptr<CRelayCommandSender> m_sender;
    std::unique_ptr<loggersim::NetSimulator> m_sim;
};

TEST_F(RelayTest, ASwitchedRelayIsReportedWithTheLoggersReply) {
    StartLoggers({MakeLogger("AAA001")});
    Queue("AAA001", m_sim->ListenPort("AAA001"), "000000", 2, 1);
    ASSERT_TRUE(RunTimerUntilIdle());
    EXPECT_EQ(m_sim->RelayStates("AAA001"), "0100");
    ASSERT_EQ(m_live.relayResults.size(), 1u);
    const auto& r = m_live.relayResults[0];
    EXPECT_EQ(r.msg, WM_RELAY_RESULT);
    EXPECT_EQ(r.wParam, 0u);
    EXPECT_EQ(r.point.m_value, "#STS:AAA001,001;O:0100;Set success!;#");
    EXPECT_EQ(r.point.m_deviceId, "AAA001");
    EXPECT_TRUE(std::regex_match(r.point.m_time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")));
    EXPECT_TRUE(std::regex_match(r.point.m_date, std::regex("[0-3][0-9]-[01][0-9]-20[0-9][0-9]")));
    EXPECT_EQ(r.statusInMap, RelayCommand::Succeed);
    EXPECT_TRUE(WaitUntil([&] { return m_sim->Stats("AAA001").acksReceived == 1; }));
    EXPECT_EQ(m_sender->Threads(), 0u);
}

struct FailureCase {
    const char* name;
    NetFault fault;
    const char* password;
    bool reachable;
    unsigned failure;
    int status;
    std::string reply;
    std::size_t sends;                   // commands the logger received
    const char* relays;                  // the logger's relays after the run
    int receiveTimeoutMs = kReplyWaitMs; // short where no reply ever comes
};

class RelayFailureTest : public RelayTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RelayFailureTest, AFailedCommandIsReportedAndRemoved) {
    const FailureCase& c = GetParam();
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.fault = c.fault;
    m_sender->SetReceiveTimeoutForTest(c.receiveTimeoutMs);
    // The commands that reached the logger; sends close together may come in one read. Shared
    // with the simulator's threads, which may still report after the test's body has ended.
    struct Received {
        std::mutex mutex;
        std::size_t commands = 0;
    };
    auto received = std::make_shared<Received>();
    logger.listen = true;
    m_sim = std::make_unique<loggersim::NetSimulator>(std::vector<loggersim::NetLogger>{logger});
    m_sim->SetEventSink([received](const std::string& line) {
        if (line.find("received:") == std::string::npos)
            return;
        std::lock_guard lock(received->mutex);
        for (auto at = line.find("#O1:1#"); at != std::string::npos; at = line.find("#O1:1#", at + 1))
            ++received->commands;
    });
    ASSERT_TRUE(m_sim->Start());
    RefusedPort refused;
    Queue("AAA001", c.reachable ? m_sim->ListenPort("AAA001") : refused.Port(), c.password, 1, 1);
    ASSERT_TRUE(RunTimerUntilIdle());
    ASSERT_EQ(m_live.relayResults.size(), 1u);
    const auto& r = m_live.relayResults[0];
    EXPECT_EQ(r.msg, WM_RELAY_FAILED);
    EXPECT_EQ(r.wParam, c.failure);
    EXPECT_EQ(r.point.m_value, c.reply);
    EXPECT_EQ(r.point.m_deviceId, "AAA001");
    EXPECT_EQ(r.statusInMap, c.status);
    // The logger reads and switches on its own thread, maybe after the sender gave up waiting.
    auto receivedNow = [&] {
        std::lock_guard lock(received->mutex);
        return received->commands;
    };
    WaitUntil([&] { return receivedNow() >= c.sends && m_sim->RelayStates("AAA001") == c.relays; });
    EXPECT_EQ(m_sim->RelayStates("AAA001"), c.relays);
    EXPECT_EQ(receivedNow(), c.sends);
}

INSTANTIATE_TEST_SUITE_P(Failures, RelayFailureTest,
                         ::testing::Values(
                             // A refusal gets no second try. Silent and garbling loggers still switch: they
                             // only fail to say so.
                             FailureCase{"WrongPassword", NetFault::None, "999999", true, RelayRefused,
                                         RelayCommand::Fail, "Set fail!", 1, "0000"},
                             FailureCase{"Garbage", NetFault::Garbage, "000000", true, RelayRefused,
                                         RelayCommand::Fail, std::string("\x02\xfe\x80#S?garbage", 13), 1,
                                         "1000"},
                             FailureCase{"NoAnswer", NetFault::NoAnswer, "000000", true, RelayNoReply,
                                         RelayCommand::TimeOut, "", 3, "1000", 200},
                             FailureCase{"Mute", NetFault::SilentConnection, "000000", true, RelayNoReply,
                                         RelayCommand::TimeOut, "", 3, "1000", 200},
                             FailureCase{"Unreachable", NetFault::None, "000000", false, RelayNoConnection,
                                         RelayCommand::Fail, "", 0, "0000"},
                             // A setup password this user's key could not open (still the sealed
                             // text) is never sent: the logger is not contacted at all.
                             FailureCase{"PasswordNotOpened", NetFault::None, "sealed1:bm90IG9wZW5lZA==",
                                         true, RelayPasswordNotOpened, RelayCommand::Fail, "", 0, "0000"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelayTest, ASplitReplyIsTakenWhole) {
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.fault = NetFault::SplitFrame;
    StartLoggers({logger});
    Queue("AAA001", m_sim->ListenPort("AAA001"), "000000", 4, 1);
    ASSERT_TRUE(RunTimerUntilIdle());
    ASSERT_EQ(m_live.relayResults.size(), 1u);
    EXPECT_EQ(m_live.relayResults[0].msg, WM_RELAY_RESULT);
    EXPECT_EQ(m_live.relayResults[0].point.m_value, "#STS:AAA001,001;O:0001;Set success!;#");
}

TEST_F(RelayTest, TwoQueuedCommandsGoOutOneRunEachSmallestIdFirst) {
    StartLoggers({MakeLogger("AAA001"), MakeLogger("BBB002")});
    Queue("BBB002", m_sim->ListenPort("BBB002"), "000000", 1, 1);
    Queue("AAA001", m_sim->ListenPort("AAA001"), "000000", 3, 1);
    m_sender->OnRelayTimer();
    EXPECT_FALSE(g_RelaySenderIdle.load());
    m_sender->OnRelayTimer(); // a tick while the run works starts nothing
    ASSERT_TRUE(WaitUntil([&] { return g_RelaySenderIdle.load(); }));
    EXPECT_EQ(RelayCommandMap.With([](auto& m) { return m.size(); }), 1u);
    EXPECT_EQ(m_sim->RelayStates("AAA001"), "0010");
    EXPECT_EQ(m_sim->RelayStates("BBB002"), "0000");
    ASSERT_TRUE(RunTimerUntilIdle());
    EXPECT_EQ(m_sim->RelayStates("BBB002"), "1000");
    ASSERT_EQ(m_live.relayResults.size(), 2u);
    EXPECT_EQ(m_live.relayResults[0].point.m_deviceId, "AAA001");
    EXPECT_EQ(m_live.relayResults[1].point.m_deviceId, "BBB002");
}

TEST_F(RelayTest, TheCommandShowsSendingWhileItWaitsAndOthersStay) {
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.fault = NetFault::NoAnswer;
    StartLoggers({logger});
    // Three sends of two seconds each: time enough to look at the command while it waits.
    m_sender->SetReceiveTimeoutForTest(2000);
    Queue("AAA001", m_sim->ListenPort("AAA001"), "000000", 1, 1);
    m_sender->OnRelayTimer();
    ASSERT_TRUE(WaitUntil([&] { return m_sim->Stats("AAA001").connectionsAccepted == 1; }));
    EXPECT_EQ(RelayCommandMap.With([](auto& m) { return m["AAA001"].m_status; }), RelayCommand::Sending);
    // Queued meanwhile for another logger: left for the next run.
    Queue("BBB002", FreeTcpPort(), "000000", 1, 0);
    ASSERT_TRUE(WaitUntil([&] { return g_RelaySenderIdle.load(); }));
    RelayCommandMap.With([](auto& m) {
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m.begin()->first, "BBB002");
        EXPECT_EQ(m.begin()->second.m_status, RelayCommand::Wait);
    });
}

TEST_F(RelayTest, ATimerTickWithAnEmptyQueueStartsNothing) {
    m_sender->OnRelayTimer();
    EXPECT_TRUE(g_RelaySenderIdle.load());
    EXPECT_EQ(m_sender->Threads(), 0u);
}

} // namespace
