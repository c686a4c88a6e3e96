// The passive link's buffering between its loop and the window, with the test as the window: the
// link receives and answers while the window parses; a frame is answered only once it is kept;
// a stalled window costs no more than the room of the batches, and what the link had no room
// for is lost in the receive buffer, counted and told; TCP loggers that find no room wait for it
// and are read on, each frame once. The link's own configuration page and lamp show the losses.
#include "LinkTestSupport.h"

#include "client/link/CDeviceLink.h"
#include "client/link/PassiveLinkServer.h"
#include "platform/net/TcpConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::string Frame(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "#STA:UUU001,001;TM:240305102030;A01:%d;#", n);
    return text;
}

int FrameNumber(const std::string& frame) {
    int n = -1;
    return std::sscanf(frame.c_str(), "#STA:UUU001,001;TM:240305102030;A01:%d;#", &n) == 1 ? n : -1;
}

// Polls `done` (a thread of the link's changes it) until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = kWaitDeadlineMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The link on a loop thread of its own, parsing each frame into a record that holds its text.
class RunningLink {
public:
    explicit RunningLink(PassiveLinkServer::Setup setup)
        : m_server(std::move(setup), [this](std::string_view text, const RecordSink& sink) {
              if (m_whileParsing) {
                  m_whileParsing();
                  m_whileParsing = nullptr;
              }
              tagdatastruct record;
              record.m_A[1] = std::string(text);
              sink(record);
          }) {
        m_server.SetOnBatches([this] { ++m_told; });
        m_server.SetOnTrouble([this](bool failing) { m_trouble.push_back(failing); });
        EXPECT_EQ(m_server.Bind(), plat::NetStatus::Ok);
        m_loop = std::thread([this] { m_server.Run(); });
    }
    ~RunningLink() {
        m_server.Stop();
        m_loop.join();
    }
    PassiveLinkServer& Server() { return m_server; }
    uint16_t Port() const { return m_server.BoundPort(); }
    int Told() const { return m_told.load(); }
    // The window's turn: the frames of up to `most` batches; `whileParsing` runs as the window
    // parses the first frame.
    std::vector<std::string> Take(std::size_t most = SIZE_MAX, std::function<void()> whileParsing = {}) {
        m_whileParsing = std::move(whileParsing);
        std::vector<std::string> frames;
        m_server.TakeBatches(
            [&](const PassiveLinkServer::Records& records) {
                for (const tagdatastruct& record : records)
                    frames.push_back(record.m_A[1]);
            },
            most);
        return frames;
    }
    // Set by the loop's thread; read once it has stopped.
    std::vector<bool> m_trouble;

private:
    PassiveLinkServer m_server;
    std::atomic<int> m_told{0};
    std::function<void()> m_whileParsing; // the window's thread's
    std::thread m_loop;
};

PassiveLinkServer::Setup UdpSetup() {
    PassiveLinkServer::Setup setup;
    setup.udp = true;
    setup.address = "127.0.0.1";
    setup.port = FreeUdpPort();
    return setup;
}

// A UDP logger on loopback that counts the "@888" it gets.
class UdpLogger {
public:
    explicit UdpLogger(uint16_t port) : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        const int size = 8 << 20; // room for every answer of a burst
        if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    }
    ~UdpLogger() { ::close(m_fd); }
    bool Send(const std::string& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    }
    // Takes the answers that came, waiting up to `ms` for one when none is there; returns all
    // counted so far.
    std::size_t Answers(int ms = 0) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return m_answers;
        char bytes[16];
        for (ssize_t n; (n = ::recv(m_fd, bytes, sizeof bytes, MSG_DONTWAIT)) >= 0;)
            m_answers += n == 4 && std::string_view(bytes, 4) == "@888";
        return m_answers;
    }

private:
    int m_fd;
    std::size_t m_answers = 0;
};

} // namespace

// While the window parses the batch of the first frame, a second datagram is received and
// answered, not once the window is done.
TEST(PassiveBuffers, DatagramsAreAnsweredWhileTheWindowParses) {
    RunningLink link(UdpSetup());
    UdpLogger logger(link.Port());
    ASSERT_TRUE(logger.Send(Frame(0)));
    ASSERT_EQ(logger.Answers(kWaitDeadlineMs), 1u);
    ASSERT_TRUE(WaitFor([&] { return link.Told() == 1; }));

    std::size_t answeredWhileParsing = 0;
    std::vector<std::string> frames = link.Take(SIZE_MAX, [&] {
        EXPECT_TRUE(logger.Send(Frame(1)));
        answeredWhileParsing = logger.Answers(kWaitDeadlineMs);
    });
    EXPECT_EQ(answeredWhileParsing, 2u);
    ASSERT_TRUE(WaitFor([&] { return link.Told() == 2; }));
    for (const std::string& frame : link.Take())
        frames.push_back(frame);
    EXPECT_EQ(frames, (std::vector<std::string>{Frame(0), Frame(1)}));
}

// A window that takes nothing for a while, with small batches and a receive buffer that holds a
// few hundred datagrams (so that the link reads many at once): the link answers exactly the
// frames it kept, holds no more than its batches' room, and counts what the system dropped. Once the window
// takes, every answered frame reaches it once and in order, what waited in the receive buffer is answered
// too, and the datagrams sent are those answered and those lost.
TEST(PassiveBuffers, AStalledWindowAnswersOnlyWhatWasKeptAndTheRestIsCounted) {
    PassiveLinkServer::Setup setup = UdpSetup();
    setup.batches = 2;
    setup.batchBytes = 0; // the least the link takes
    setup.receiveBuffer = 128 * 1024;
    constexpr int Sent = 5000;
    std::vector<std::string> frames;
    std::size_t answered = 0, keptWhileStalled = 0;
    uint64_t lost = 0;
    {
        RunningLink link(setup);
        UdpLogger logger(link.Port());
        const FrameBatches& batches = link.Server().Batches();
        for (int n = 0; n < Sent; ++n) {
            ASSERT_TRUE(logger.Send(Frame(n)));
            // Never an answer for a frame not kept.
            const std::size_t answers = logger.Answers();
            ASSERT_LE(answers, batches.Unparsed());
        }
        // Stalled: the link keeps what its batches hold, answers that and reads no more.
        ASSERT_TRUE(WaitFor([&] { return batches.WithWindow() == batches.Count(); }));
        ASSERT_TRUE(WaitFor([&] { return logger.Answers(10) == batches.Unparsed(); }));
        keptWhileStalled = batches.Unparsed();
        EXPECT_EQ(logger.Answers(300), keptWhileStalled);
        EXPECT_LT(keptWhileStalled, static_cast<std::size_t>(Sent));
        EXPECT_LE(batches.HeldBytes(), batches.MostBytes());
        ASSERT_TRUE(WaitFor([&] { return link.Server().LostDatagrams() > 0; }));

        // The window takes again, one batch a turn, as long as it is told of more.
        ASSERT_TRUE(WaitFor([&] {
            for (const std::string& frame : link.Take(1))
                frames.push_back(frame);
            return logger.Answers() + link.Server().LostDatagrams() == static_cast<std::size_t>(Sent) &&
                   batches.Unparsed() == 0;
        }));
        answered = logger.Answers();
        lost = link.Server().LostDatagrams();
        EXPECT_LE(batches.HeldBytes(), batches.MostBytes());
    }
    EXPECT_GE(answered, keptWhileStalled);
    EXPECT_EQ(answered + lost, static_cast<std::size_t>(Sent));
    ASSERT_EQ(frames.size(), answered);
    for (std::size_t i = 1; i < frames.size(); ++i)
        ASSERT_LT(FrameNumber(frames[i - 1]), FrameNumber(frames[i])) << i;
}

// TCP loggers whose reads find every batch full wait for room, longer than their idle time-out,
// and are read on when the window gives a batch back: every frame reaches it once, in order.
TEST(PassiveBuffers, TcpLoggersWaitForRoomAndAreReadOn) {
    PassiveLinkServer::Setup setup;
    setup.address = "127.0.0.1";
    setup.port = FreeTcpPort();
    setup.batches = 2;
    setup.batchBytes = 0;
    setup.receiveTimeoutMs = 20; // seventeen silent time-outs: 340 ms
    RunningLink link(setup);
    constexpr int Loggers = 12, FramesEach = 150; // about 8 KiB each, more than the batches hold
    std::vector<std::unique_ptr<plat::TcpConnection>> loggers;
    for (int i = 0; i < Loggers; ++i) {
        loggers.push_back(std::make_unique<plat::TcpConnection>());
        ASSERT_EQ(loggers.back()->Connect("127.0.0.1", link.Port()), plat::NetStatus::Ok);
    }
    ASSERT_TRUE(WaitFor([&] { return link.Server().Sessions() == Loggers; }));
    for (int i = 0; i < Loggers; ++i) {
        std::string burst;
        for (int n = 0; n < FramesEach; ++n)
            burst += Frame(i * FramesEach + n);
        ASSERT_EQ(loggers[static_cast<std::size_t>(i)]->Send(burst), plat::NetStatus::Ok);
    }
    const FrameBatches& batches = link.Server().Batches();
    ASSERT_TRUE(WaitFor([&] { return batches.WithWindow() == batches.Count(); }));
    // Longer than the idle time-out: those that wait for room are not silent loggers.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(link.Server().Sessions(), static_cast<std::size_t>(Loggers));

    std::vector<std::string> frames;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& frame : link.Take(1))
            frames.push_back(frame);
        return frames.size() >= static_cast<std::size_t>(Loggers * FramesEach);
    }));
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(Loggers * FramesEach));
    std::vector<int> next(Loggers);
    for (int i = 0; i < Loggers; ++i)
        next[static_cast<std::size_t>(i)] = i * FramesEach;
    for (const std::string& frame : frames) {
        const int n = FrameNumber(frame);
        ASSERT_GE(n, 0) << frame;
        ASSERT_EQ(n, next[static_cast<std::size_t>(n / FramesEach)]++) << frame;
    }
}

namespace {

class LinkLossTest : public LinkFixture {
protected:
    RecordingMainWindow m_main;
    RecordingLiveView m_live;
    std::vector<int> m_lamp;
};

} // namespace

// Datagrams lost while the window stalls are told: the lamp turns grey and the configuration
// page is given the count (state 3); a second after the last loss, both show the link running.
TEST_F(LinkLossTest, LostDatagramsShowOnTheLampAndTheConfigurationPage) {
    AddIdsToBook({"UUU001"});
    CDeviceLink link(m_main);
    link.liveView = m_live.Port();
    link.configPage = m_main.Port();
    link.showLinkState = [this](int state) { m_lamp.push_back(state); };
    const uint16_t port = FreeUdpPort();
    link.config = [port] {
        LinkConfig c;
        c.linkMode = 0;
        c.passiveProtocol = 0;
        c.passivePort = std::to_string(port);
        c.listenAddress = "127.0.0.1";
        return c;
    };
    link.SetPassiveLimitsForTest({2, 1, 1});
    link.StartLink();
    ASSERT_TRUE(WaitUntil([&] { return g_PassiveLinkRunning.load(); }));

    // The UI thread takes nothing while the logger sends.
    UdpLogger logger(port);
    constexpr int Sent = 5000;
    for (int n = 0; n < Sent; ++n)
        ASSERT_TRUE(logger.Send(Frame(n)));
    ASSERT_TRUE(WaitFor([&] { return link.Passive().lostDatagrams > 0; }));

    auto told = [&] {
        for (const auto& m : m_main.Of(WM_LINK_STATE))
            if (m.lParam == 3 && m.wParam > 0)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(told));
    EXPECT_NE(std::find(m_lamp.begin(), m_lamp.end(), 2), m_lamp.end());
    ASSERT_TRUE(WaitUntil([&] {
        return logger.Answers() + link.Passive().lostDatagrams == static_cast<std::size_t>(Sent) &&
               m_live.records.size() == logger.Answers() && m_main.Of(WM_LINK_STATE).back().lParam == 0;
    }));
    // The last count told is the count of all lost.
    uint64_t lastTold = 0;
    for (const auto& m : m_main.Of(WM_LINK_STATE))
        if (m.lParam == 3)
            lastTold = m.wParam;
    EXPECT_EQ(lastTold, link.Passive().lostDatagrams);
    EXPECT_EQ(m_lamp.back(), 1);
    link.StopLink();
}
