// The passive link against simulated loggers and raw peers on loopback: frames in, records
// out, the simulator's faults, a taken port, an endless peer, the idle rule and repeated
// stops and starts.
#include "LinkTestSupport.h"

#include "client/link/CDeviceLink.h"
#include "platform/net/StreamListener.h"
#include "platform/net/TcpConnection.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tools/loggersim/NetFrame.h"
#include "tools/loggersim/NetSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using loggersim::NetFault;
using loggersim::NetProtocol;

// Messages the link sends to its windows are handled on the test's own thread, and only inside
// WaitUntil. Between two waits m_lamp and the recorded messages therefore stand still apart from
// what a direct call such as StopLink changes, so plain comparisons need no lock.
class PassiveLinkTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        m_link = std::make_unique<CDeviceLink>(m_main);
        m_link->liveView = m_live.Port();
        m_link->configPage = m_main.Port();
        // The callbacks capture the fixture and are set before any StartLink. The link reads its
        // settings through config, so a Configure made while it runs counts from the next
        // StartLink.
        m_link->showLinkState = [this](int state) { m_lamp.push_back(state); };
        m_link->config = [this] { return m_config; };
    }
    void TearDown() override {
        // The link must go first. Members are destroyed in reverse order, so without this reset
        // m_config and m_lamp would be gone before m_link, and a link still running could call
        // back into them while it shuts down.
        m_link.reset();
        LinkFixture::TearDown();
    }
    // Fills the settings for passive mode: linkMode 0, then protocol 0 for UDP or 1 for TCP. The
    // port is kept as text, which lets TakenPortTest put in values that are no port at all.
    void Configure(NetProtocol protocol, uint16_t port) {
        m_config.linkMode = 0;
        m_config.passiveProtocol = protocol == NetProtocol::Udp ? 0 : 1;
        m_config.passivePort = std::to_string(port);
        m_config.listenAddress = "127.0.0.1";
    }
    // StartLink returns before the socket is bound. The running flag turns true once this thread
    // has handled the listener's message, which needs the wait. On a restart this relies on
    // StartLink clearing the flag of the earlier run, or the wait would end at once.
    bool StartAndWaitRunning() {
        m_link->StartLink();
        return WaitUntil([&] { return g_PassiveLinkRunning.load(); });
    }
    // Gives the state codes in the order they were received. They differ from the lamp's: here 0
    // is running and 1 is stopped, while the lamp shows 1 for running and 0 for stopped. Code 2,
    // loggers being refused, is the same in both.
    std::vector<plat::LPARAM> LinkStates() const {
        std::vector<plat::LPARAM> out;
        for (const auto& m : m_main.Of(WM_LINK_STATE))
            out.push_back(m.lParam);
        return out;
    }
    // Builds a frame with the simulator's own encoder. Its one analog value, 7.5, comes out of the
    // link as m_A[1], because the record's channels count from 1.
    static std::string Frame(const std::string& id, const std::string& kind = "STA") {
        loggersim::LoggerReading reading;
        reading.analog = {"7.5"};
        return loggersim::BuildLiveFrame(kind, id, "001", {2024, 3, 5, 10, 20, 30}, 12, reading);
    }

    RecordingMainWindow m_main;
    RecordingLiveView m_live;
    std::unique_ptr<CDeviceLink> m_link;
    std::vector<int> m_lamp;
    LinkConfig m_config;
};

// The two expectations are independent, because an answer confirms that bytes were read and not
// that they held a record: the garbage cases expect "@888" and no record.
struct FaultCase {
    const char* name;
    NetProtocol protocol;
    NetFault fault;
    std::size_t records; // records the live view receives for one upload
    bool acked;          // the logger gets "@888"
};

class PassiveFaultTest : public PassiveLinkTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PassiveFaultTest, OneUploadGivesTheRecordsItHolds) {
    const FaultCase& c = GetParam();
    const uint16_t port = c.protocol == NetProtocol::Udp ? FreeUdpPort() : FreeTcpPort();
    Configure(c.protocol, port);
    ASSERT_TRUE(StartAndWaitRunning());
    EXPECT_EQ(m_link->BoundPort(), port);

    loggersim::NetLogger logger = MakeLogger("ABC001");
    logger.passive = c.protocol;
    logger.targetPort = port;
    logger.fault = c.fault;
    // The logger has to be in the book before it uploads, since the link drops the frames of ids
    // it does not find there, which would look like a fault case with no records.
    AddToBook(logger, 0);
    loggersim::NetSimulator sim({logger});
    ASSERT_TRUE(sim.Start());
    sim.UploadNow("ABC001");

    if (c.acked) {
        EXPECT_TRUE(WaitUntil([&] { return sim.Stats("ABC001").acksReceived >= 1; }));
    }
    // With no record to wait for, a TCP case waits for its connection instead, so that the mute
    // logger has really connected before the count below. UDP has no connection to watch and
    // relies on the timed wait alone.
    if (c.records > 0) {
        EXPECT_TRUE(WaitUntil([&] { return m_live.records.size() >= c.records; }));
    } else if (c.protocol == NetProtocol::Tcp) {
        EXPECT_TRUE(WaitUntil([&] { return m_link->OpenConnections() == 1; }));
    }
    // Anything more would come now.
    WaitUntil([] { return false; }, 300);
    // The wait above has a condition that never holds, so it spends its full 300 ms taking
    // messages. A surplus record would be counted here, where a check made as soon as the expected
    // number was reached would miss it.
    EXPECT_EQ(m_live.records.size(), c.records);
    if (!c.acked) {
        EXPECT_EQ(sim.Stats("ABC001").acksReceived, 0u);
    }
    for (const auto& r : m_live.records) {
        EXPECT_EQ(r.m_header, "STA");
        EXPECT_EQ(r.m_deviceId, "ABC001");
        EXPECT_EQ(r.m_A[1], "21.5");
        EXPECT_EQ(r.m_A[2], "3.20");
        EXPECT_EQ(r.m_K[1], "1");
        EXPECT_EQ(r.m_K[2], "0");
    }
    sim.Stop();
    m_link->StopLink();
    // Checked without a wait: StopLink has to end the listener, the connections and their threads
    // before it returns.
    EXPECT_EQ(m_link->Threads(), 0u);
    EXPECT_EQ(m_link->OpenConnections(), 0u);
}

// The split frame shows the difference between the protocols: TCP joins the halves into 1 record,
// UDP yields 0, and both are answered. The last argument makes the case name part of the test
// name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, PassiveFaultTest,
    ::testing::Values(FaultCase{"TcpPlain", NetProtocol::Tcp, NetFault::None, 1, true},
                      FaultCase{"TcpSplit", NetProtocol::Tcp, NetFault::SplitFrame, 1, true},
                      FaultCase{"TcpDouble", NetProtocol::Tcp, NetFault::TwoFrames, 2, true},
                      FaultCase{"TcpGarbage", NetProtocol::Tcp, NetFault::Garbage, 0, true},
                      FaultCase{"TcpSlow", NetProtocol::Tcp, NetFault::SlowAnswer, 1, true},
                      FaultCase{"TcpNoAnswer", NetProtocol::Tcp, NetFault::NoAnswer, 1, true},
                      FaultCase{"TcpMute", NetProtocol::Tcp, NetFault::SilentConnection, 0, false},
                      FaultCase{"UdpPlain", NetProtocol::Udp, NetFault::None, 1, true},
                      // Datagrams stand alone: halves of a frame in two datagrams are no frame.
                      FaultCase{"UdpSplit", NetProtocol::Udp, NetFault::SplitFrame, 0, true},
                      FaultCase{"UdpDouble", NetProtocol::Udp, NetFault::TwoFrames, 2, true},
                      FaultCase{"UdpGarbage", NetProtocol::Udp, NetFault::Garbage, 0, true},
                      FaultCase{"UdpSlow", NetProtocol::Udp, NetFault::SlowAnswer, 1, true},
                      FaultCase{"UdpMute", NetProtocol::Udp, NetFault::SilentConnection, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassiveLinkTest, LampAndConfigurationPageFollowTheBoundSocket) {
    Configure(NetProtocol::Tcp, FreeTcpPort());
    m_link->StartLink();
    // Nothing shows running before the listener has bound and the UI thread heard of it.
    EXPECT_TRUE(m_lamp.empty());
    // The outcome does not depend on the listener's speed: this thread takes no messages between
    // StartLink and these checks, so the message of a socket already bound is still waiting.
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    ASSERT_TRUE(WaitUntil([&] { return g_PassiveLinkRunning.load(); }));
    EXPECT_FALSE(g_LinkStopped.load());
    EXPECT_EQ(m_lamp, std::vector<int>({1}));
    EXPECT_EQ(LinkStates(), std::vector<plat::LPARAM>({0}));
    // Lamp, flags and configuration page are up to date when StopLink returns; the checks that
    // follow do not take messages first.
    m_link->StopLink();
    EXPECT_TRUE(g_LinkStopped.load());
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_EQ(m_lamp, std::vector<int>({1, 0}));
    EXPECT_EQ(LinkStates(), std::vector<plat::LPARAM>({0, 1}));
}

// With takePort the test finds the port number itself. Otherwise the text in port goes to the link
// unchanged.
struct TakenCase {
    const char* name;
    NetProtocol protocol;
    bool takePort;    // another socket holds the port
    const char* port; // used when takePort is false
};

class TakenPortTest : public PassiveLinkTest, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(TakenPortTest, ShowsPortOccupiedAndNeverRunning) {
    const TakenCase& c = GetParam();
    plat::ScriptedPrompts prompts;
    // Both holders live until the end of the test, so the port stays occupied for the whole
    // attempt. They bind to port 0, which lets the system choose a free port and hold it at once,
    // with no gap in which another program could take it.
    plat::TcpListener tcpHolder;
    plat::UdpSocket udpHolder;
    std::string port = c.port;
    if (c.takePort) {
        if (c.protocol == NetProtocol::Tcp) {
            ASSERT_EQ(tcpHolder.Listen("127.0.0.1", 0), plat::NetStatus::Ok);
            port = std::to_string(tcpHolder.LocalPort());
        } else {
            ASSERT_EQ(udpHolder.Bind("127.0.0.1", 0), plat::NetStatus::Ok);
            port = std::to_string(udpHolder.LocalPort());
        }
    }
    // The 1 is a placeholder that the next line replaces. Configure takes a 16-bit number, at most
    // 65535, and so could pass on neither "50a0" nor "70000".
    Configure(c.protocol, 1);
    m_config.passivePort = port;
    m_link->StartLink();
    // Waits for the prompt as well as for the thread's end. The thread count alone could be 0
    // before the listener has even begun.
    ASSERT_TRUE(WaitUntil([&] { return !prompts.Texts().empty() && m_link->Threads() == 0; }));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>({"Port occupied!"}));
    EXPECT_TRUE(m_lamp.empty());
    EXPECT_TRUE(LinkStates().empty());
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_TRUE(g_LinkStopped.load());
    m_link->StopLink();
    // The lamp stayed untouched through the failed start, so this single 0 comes from StopLink,
    // which shows the stopped state even when nothing was running.
    EXPECT_EQ(m_lamp, std::vector<int>({0}));
}

INSTANTIATE_TEST_SUITE_P(Ports, TakenPortTest,
                         ::testing::Values(TakenCase{"TcpTaken", NetProtocol::Tcp, true, ""},
                                           TakenCase{"UdpTaken", NetProtocol::Udp, true, ""},
                                           TakenCase{"TcpNotANumber", NetProtocol::Tcp, false, "50a0"},
                                           TakenCase{"UdpOutOfRange", NetProtocol::Udp, false, "70000"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassiveLinkTest, AListenerWithoutASocketSaysSo) {
    plat::ScriptedPrompts prompts;
    Configure(NetProtocol::Tcp, FreeTcpPort());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // The limit is one more than the highest descriptor number allowed. If the lowest free number
    // is 7, a limit of 7 permits 0 to 6 and the listener's socket call fails. The port is looked
    // up earlier because that may need a descriptor too. The hard limit stays as it was, so the
    // soft one can be raised again.
    tight.rlim_cur = static_cast<rlim_t>(LowestFreeDescriptor());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    m_link->StartLink();
    bool shown = WaitUntil([&] { return !prompts.Texts().empty() && m_link->Threads() == 0; });
    // Restored before the first assertion that can leave the test. A failing ASSERT returns at
    // once and would otherwise leave the rest of the test program without descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(shown);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>({"Create socket fail!"}));
    EXPECT_TRUE(m_lamp.empty());
    EXPECT_FALSE(g_PassiveLinkRunning.load());
}

// A raw peer on the passive TCP link.
class RawPeer {
public:
    // A constructor cannot use ASSERT, so a failed connect is recorded and the test runs on. A
    // successful connect does not mean that the link has accepted the peer yet: the system
    // completes it from the listen queue. Tests that depend on the connection therefore wait for
    // OpenConnections.
    explicit RawPeer(uint16_t port) {
        EXPECT_EQ(m_connection.Connect("127.0.0.1", port), plat::NetStatus::Ok);
    }
    void Send(const std::string& bytes) { EXPECT_EQ(m_connection.Send(bytes), plat::NetStatus::Ok); }
    // Takes what the link sent back, waiting for `count` "@888".
    bool WaitAcks(std::size_t count) {
        // The short time-out lets WaitUntil go on taking messages between two receives. It stays
        // set on the connection afterwards. `count` is the total since the peer was made, not the
        // number of new answers: WaitAcks(2) returns at 8 bytes in m_received, even if 4 were
        // there before. The bytes are counted, not compared.
        m_connection.SetReceiveTimeout(50);
        return WaitUntil([&] {
            std::string bytes;
            if (m_connection.Receive(bytes) == plat::NetStatus::Ok)
                m_received += bytes;
            return m_received.size() >= count * 4;
        });
    }
    // Bypasses m_received, so bytes taken here do not count for WaitAcks. It waits as long as the
    // time-out last set on the connection.
    plat::NetStatus ReceiveOnce(std::string& bytes) { return m_connection.Receive(bytes); }
    plat::TcpConnection& Connection() { return m_connection; }
    std::string m_received;

private:
    plat::TcpConnection m_connection;
};

TEST_F(PassiveLinkTest, JoinsAFrameSplitOverTwoReadsAndParsesTwoFramesOfOneRead) {
    AddIdsToBook({"AAA001", "AAA002"});
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    RawPeer peer(m_link->BoundPort());

    peer.Send(Frame("AAA001") + Frame("AAA002"));
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 2; }));
    EXPECT_EQ(m_live.RecordIds(), std::vector<std::string>({"AAA001", "AAA002"}));

    const std::string frame = Frame("AAA002");
    peer.Send(frame.substr(0, 20));
    // A read gets one "@888" however many frames it holds. The two frames sent together gave the
    // first answer, so 8 bytes in all show that the 20-byte half has been read. Without this wait
    // both halves could arrive in one read and nothing would have to be joined.
    ASSERT_TRUE(peer.WaitAcks(2)); // the first half was a read of its own
    EXPECT_EQ(m_live.records.size(), 2u);
    peer.Send(frame.substr(20));
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 3; }));
    EXPECT_EQ(m_live.records[2].m_deviceId, "AAA002");
    EXPECT_EQ(m_live.records[2].m_A[1], "7.5");
}

TEST_F(PassiveLinkTest, APeerSendingAMegabyteWithoutAnEndIsBoundedAndTheLinkGoesOn) {
    AddIdsToBook({"AAA001"});
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    RawPeer peer(m_link->BoundPort());
    const std::string megabyte(1 << 20, 'x');
    // The first flood never starts a frame, the second starts one and never ends it. How many
    // reads a megabyte takes is not fixed, so the wait asks for one answer more than the peer
    // holds already.
    for (const std::string& flood : {megabyte, "#ST" + megabyte}) {
        peer.Send(flood);
        // Every read is answered, also when it holds no frame.
        ASSERT_TRUE(peer.WaitAcks(peer.m_received.size() / 4 + 1));
    }
    // The link must still find this frame behind the unfinished "#ST" and the x bytes, on the same
    // connection. The count of 1 at the end shows that the peer was not dropped.
    peer.Send(Frame("AAA001"));
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 1; }));
    EXPECT_EQ(m_live.records[0].m_deviceId, "AAA001");
    EXPECT_EQ(m_link->OpenConnections(), 1u);
}

TEST_F(PassiveLinkTest, FramesOfLoggersOutsideTheBookAreAnsweredButDropped) {
    AddIdsToBook({"AAA001"});
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    RawPeer peer(m_link->BoundPort());
    peer.Send(Frame("ZZZ999"));
    ASSERT_TRUE(peer.WaitAcks(1));
    // One connection keeps its order, so a record of ZZZ999 would arrive ahead of this one and
    // stand at index 0.
    peer.Send(Frame("AAA001"));
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 1; }));
    EXPECT_EQ(m_live.records[0].m_deviceId, "AAA001");
}

TEST_F(PassiveLinkTest, ASilentConnectionEndsAfterSeventeenTimeOuts) {
    // 17 time-outs of 60 ms make about 1020 ms of silence. That is long enough to see the
    // connection open first and short enough to wait for its end.
    m_link->SetReceiveTimeoutForTest(60);
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    RawPeer peer(m_link->BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return m_link->OpenConnections() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return m_link->OpenConnections() == 0; }));
    std::string bytes;
    // Long enough to tell the two outcomes apart: a socket closed by the link reports Closed, one
    // merely silent would report a time-out.
    peer.Connection().SetReceiveTimeout(2000);
    EXPECT_EQ(peer.ReceiveOnce(bytes), plat::NetStatus::Closed);
    // The listener still takes new loggers; the connection's thread ends after its socket.
    EXPECT_TRUE(g_PassiveLinkRunning.load());
    // The thread that remains is the listener's.
    EXPECT_TRUE(WaitUntil([&] { return m_link->Threads() == 1u; }));
}

TEST_F(PassiveLinkTest, StopAndStartAHundredTimesLeavesNothingBehind) {
    const uint16_t tcpPort = FreeTcpPort();
    const uint16_t udpPort = FreeUdpPort();
    // Counted after the ports have been chosen and before the first start, so the comparison at
    // the end covers the link and the peers alone.
    const int descriptorsBefore = OpenDescriptors();
    for (int i = 0; i < 100; ++i) {
        // Even rounds use TCP and odd rounds UDP, 50 of each, on the same two ports throughout. A
        // port must therefore be free to bind again soon after its stop.
        const bool tcp = i % 2 == 0;
        Configure(tcp ? NetProtocol::Tcp : NetProtocol::Udp, tcp ? tcpPort : udpPort);
        ASSERT_TRUE(StartAndWaitRunning()) << "round " << i;
        if (tcp) {
            // A connection blocked in its receive must be woken by the stop.
            RawPeer peer(tcpPort);
            ASSERT_TRUE(WaitUntil([&] { return m_link->OpenConnections() == 1; })) << "round " << i;
            // Stops while the peer is still connected and silent, so the link cannot count on the
            // other side to end the receive. The peer's own descriptor closes at the end of this
            // block.
            m_link->StopLink();
        } else {
            m_link->StopLink();
        }
        ASSERT_EQ(m_link->Threads(), 0u) << "round " << i;
        ASSERT_EQ(m_link->OpenConnections(), 0u) << "round " << i;
        ASSERT_FALSE(g_PassiveLinkRunning.load());
    }
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    // One 1 and one 0 a round: a start or stop that reported twice, or not at all, changes these
    // totals.
    EXPECT_EQ(std::count(m_lamp.begin(), m_lamp.end(), 1), 100);
    EXPECT_EQ(std::count(m_lamp.begin(), m_lamp.end(), 0), 100);
}

TEST_F(PassiveLinkTest, StartingARunningLinkRestartsIt) {
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    const uint16_t second = FreeTcpPort();
    Configure(NetProtocol::Tcp, second);
    ASSERT_TRUE(StartAndWaitRunning());
    EXPECT_EQ(m_link->BoundPort(), second);
    EXPECT_EQ(m_link->Threads(), 1u);
    // The restart passes through the stopped state, hence the 0 in the middle. The single thread
    // counted above shows that the first listener has ended.
    EXPECT_EQ(m_lamp, std::vector<int>({1, 0, 1}));
}

} // namespace

namespace {

// Puts n in the first analog channel, so tests can check order and loss by m_A[1].
// NumberedFrame("AAA001", 3) gives "#STA:AAA001,001;TM:240305102030;A01:3;#". The time is the same
// in all these frames and cannot tell them apart.
std::string NumberedFrame(const std::string& id, int n) {
    return "#STA:" + id + ",001;TM:240305102030;A01:" + std::to_string(n) + ";#";
}

// A socket that the test makes first and connects later: connecting takes no descriptor.
class LateSocket {
public:
    LateSocket() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~LateSocket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Connect(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // True when the peer closed the connection within a second.
    bool Closed() {
        // An orderly close makes the socket readable and recv returns 0; a reset makes it return
        // -1. Both count as closed. Silence for 1000 ms gives false, and so does a byte of data,
        // which is consumed.
        pollfd p{m_fd, POLLIN, 0};
        char byte;
        return ::poll(&p, 1, 1000) == 1 && ::recv(m_fd, &byte, 1, 0) <= 0;
    }

private:
    int m_fd;
};

} // namespace

TEST_F(PassiveLinkTest, TheFramesOfOneReadReachTheLiveViewAsOneBatchInOrder) {
    AddIdsToBook({"AAA001"});
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    RawPeer peer(m_link->BoundPort());
    std::string burst;
    for (int n = 0; n < 10; ++n)
        burst += NumberedFrame("AAA001", n);
    peer.Send(burst);
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 10; }));
    // The ten frames are 39 bytes each, 390 in all, and go out in one send. One batch means the
    // link collected the whole read before handing over, not one message per frame.
    EXPECT_EQ(m_live.batches, 1u);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(m_live.records[static_cast<std::size_t>(n)].m_A[1], std::to_string(n));
}

// A live view that takes no batches is given the records one by one, in order.
TEST_F(PassiveLinkTest, AViewThatTakesRecordsOneByOneGetsThemSo) {
    AddIdsToBook({"AAA001"});
    plat::Window oneByOne;
    std::vector<std::string> values;
    oneByOne.OnMessage(WM_LIVE_RECORD, [&](plat::WPARAM, plat::LPARAM record) -> plat::LRESULT {
        // The message carries a pointer to the record, so the value is copied inside the handler
        // and the pointer is not kept.
        values.push_back(reinterpret_cast<const tagdatastruct*>(record)->m_A[1]);
        return 0;
    });
    // Replaces the fixture's view before the start. This window handles WM_LIVE_RECORD alone,
    // which is how the link comes to send single records.
    m_link->liveView = oneByOne.Port();
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    RawPeer peer(m_link->BoundPort());
    std::string burst;
    for (int n = 0; n < 5; ++n)
        burst += NumberedFrame("AAA001", n);
    peer.Send(burst);
    ASSERT_TRUE(WaitUntil([&] { return values.size() == 5; }));
    EXPECT_EQ(values, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // The window and the vector are locals and end before TearDown destroys the link, so the link
    // is stopped while both still exist.
    m_link->StopLink();
}

// The synchronous hand-over's back-pressure: while the live view holds a batch, the link reads
// nothing more, so a logger's next frame is neither answered nor parsed until the view is done.
TEST_F(PassiveLinkTest, NothingMoreIsReadWhileTheLiveViewHoldsABatch) {
    AddIdsToBook({"AAA001"});
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    RawPeer peer(m_link->BoundPort());
    // A starting text that no answer can equal, so the comparison fails if the hook never ran.
    std::string answeredMeanwhile = "not looked at";
    bool first = true;
    // Runs on the test's thread while the link waits for the batch to be taken. The first receive
    // gets the answer to frame 0, the second must run out its 300 ms. A link that read ahead would
    // give "@888@888". The second batch enters the hook too and leaves at once through `first`.
    m_live.onBatch = [&] {
        if (!first)
            return;
        first = false;
        peer.Send(NumberedFrame("AAA001", 1));
        std::string bytes;
        peer.Connection().SetReceiveTimeout(300);
        // The first frame's answer came before its batch; the second's must not come yet.
        EXPECT_EQ(peer.Connection().Receive(bytes), plat::NetStatus::Ok);
        answeredMeanwhile = bytes;
        if (peer.Connection().Receive(bytes) == plat::NetStatus::Ok)
            answeredMeanwhile += bytes;
    };
    peer.Send(NumberedFrame("AAA001", 0));
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 2; }));
    EXPECT_EQ(answeredMeanwhile, "@888");
    EXPECT_EQ(m_live.records[1].m_A[1], "1");
    // The hook read from the connection directly and left m_received empty, so this one answer is
    // the second frame's.
    EXPECT_TRUE(peer.WaitAcks(1));
}

TEST_F(PassiveLinkTest, AUdpBurstIsAnsweredAndHandedOnWhole) {
    AddIdsToBook({"UUU001"});
    Configure(NetProtocol::Udp, FreeUdpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    plat::UdpSocket logger;
    ASSERT_EQ(logger.Bind("127.0.0.1", 0), plat::NetStatus::Ok);
    // The answers pile up in this socket while the test is still sending, because none is read
    // before all records have arrived. The 4 MiB buffer is requested so that they are not dropped
    // meanwhile.
    logger.SetReceiveBuffer(4 << 20);
    constexpr int Burst = 2000;
    for (int n = 0; n < Burst; ++n)
        ASSERT_EQ(logger.SendTo(NumberedFrame("UUU001", n), "127.0.0.1", m_link->BoundPort()),
                  plat::NetStatus::Ok);
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == Burst; }));
    for (int n = 0; n < Burst; ++n)
        ASSERT_EQ(m_live.records[static_cast<std::size_t>(n)].m_A[1], std::to_string(n));
    // Fewer batches than datagrams means that at least one hand-over held several of them.
    EXPECT_LT(m_live.batches, static_cast<std::size_t>(Burst));
    logger.SetReceiveTimeout(1000);
    int answers = 0;
    std::string bytes, ip;
    uint16_t port = 0;
    // Stops at the first time-out, error or unexpected answer, so anything lost leaves the count
    // below 2000 instead of blocking the test.
    while (answers < Burst && logger.ReceiveFrom(bytes, ip, port) == plat::NetStatus::Ok && bytes == "@888")
        ++answers;
    EXPECT_EQ(answers, Burst);
}

// A failed accept never ends the listener: past the descriptor limit new loggers are taken and
// closed, the lamp and the configuration page say so once it lasts, and the loggers held are
// served on; with descriptors again, new loggers are served and the state is running again.
TEST_F(PassiveLinkTest, RefusedLoggersShowAndTheListenerGoesOn) {
    AddIdsToBook({"AAA001", "AAA002"});
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    const uint16_t port = m_link->BoundPort();
    RawPeer held(port);
    held.Send(NumberedFrame("AAA001", 0));
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 1; }));
    // Made before the limit is lowered, since a new socket could fail afterwards on the test's own
    // side and never reach the listener.
    std::vector<std::unique_ptr<LateSocket>> late;
    for (int i = 0; i < 3; ++i)
        late.push_back(std::make_unique<LateSocket>());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    // No descriptor is left for connections, only those the rest of the program keeps.
    none.rlim_cur = static_cast<rlim_t>(LowestFreeDescriptor() + plat::StreamListener::Headroom);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    // From here until the limit is restored, results are only stored. An ASSERT would return with
    // the low limit still in force.
    bool refused = true;
    for (auto& s : late)
        refused = s->Connect(port) && s->Closed() && refused;
    // The lamp must show 2 exactly once, although three loggers are refused: the state is
    // reported, not each refusal.
    const bool shown = WaitUntil([&] { return std::count(m_lamp.begin(), m_lamp.end(), 2) == 1; }, 5000);
    held.Send(NumberedFrame("AAA001", 1));
    const bool servedMeanwhile = WaitUntil([&] { return m_live.records.size() == 2; });
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(servedMeanwhile);
    EXPECT_EQ(m_link->RefusedConnections(), 3u);
    auto states = m_main.Of(WM_LINK_STATE);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().lParam, 2);
    // With state 2 the message also carries the number of refused loggers in wParam.
    EXPECT_EQ(states.back().wParam, 3u);
    EXPECT_TRUE(g_PassiveLinkRunning.load());

    // Needs descriptors on both sides, so it comes after the limit is restored. Serving this
    // logger is what brings the lamp back to 1 and the page to 0.
    RawPeer fresh(port);
    fresh.Send(NumberedFrame("AAA002", 0));
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 3; }));
    ASSERT_TRUE(WaitUntil([&] { return m_lamp.back() == 1; }));
    EXPECT_EQ(m_main.Of(WM_LINK_STATE).back().lParam, 0);
}

namespace {

// What the peer is sent within `ms`, up to `want` bytes, while the UI thread takes nothing: a
// window that is slow to take its batches.
std::string ReceiveWithoutTaking(plat::TcpConnection& connection, std::size_t want, int ms) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (received.size() < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        connection.SetReceiveTimeout(static_cast<int>(left.count()));
        std::string bytes;
        plat::NetStatus status = connection.Receive(bytes);
        if (status == plat::NetStatus::TimedOut)
            break;
        if (status != plat::NetStatus::Ok)
            return received + "<closed>";
        received += bytes;
    }
    return received;
}

// Keeps the order of arrival within one logger, which is what the tests compare; the order between
// loggers is left open.
std::vector<std::string> ValuesOf(const std::vector<tagdatastruct>& records, const std::string& id) {
    std::vector<std::string> values;
    for (const auto& r : records)
        if (r.m_deviceId == id)
            values.push_back(r.m_A[1]);
    return values;
}

} // namespace

// While the window has not taken a logger's records, that logger's next frame waits (longer
// than its idle time-out, which the wait must not run down); every other logger is answered.
TEST_F(PassiveLinkTest, ASlowWindowHoldsBackOnlyTheLoggersWhoseRecordsItHasNotTaken) {
    m_link->SetReceiveTimeoutForTest(60); // seventeen silent time-outs: 1020 ms
    AddIdsToBook({"AAA001", "BBB001"});
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    RawPeer a(m_link->BoundPort());
    RawPeer b(m_link->BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return m_link->OpenConnections() == 2; }));

    // From here the UI thread takes nothing until WaitUntil.
    a.Send(NumberedFrame("AAA001", 0));
    // The answer goes out before the window has taken the record, so the first frame is
    // acknowledged even though no message is handled here.
    EXPECT_EQ(ReceiveWithoutTaking(a.Connection(), 4, kWaitDeadlineMs), "@888");
    a.Send(NumberedFrame("AAA001", 1));
    b.Send(NumberedFrame("BBB001", 0));
    EXPECT_EQ(ReceiveWithoutTaking(b.Connection(), 4, kWaitDeadlineMs), "@888");
    // 2000 ms is well past the idle limit of 1020 ms. If the held time counted as silence, the
    // link would close and the result would be "<closed>" instead of nothing.
    EXPECT_EQ(ReceiveWithoutTaking(a.Connection(), 4, 2000), "");
    EXPECT_TRUE(m_live.records.empty());

    // Taking messages releases both loggers: the two first records arrive, then the link reads and
    // answers the frame of AAA001 that was waiting.
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 3; }));
    EXPECT_EQ(ReceiveWithoutTaking(a.Connection(), 4, kWaitDeadlineMs), "@888");
    // The other logger, silent since it was held, is still served a while later: its idle
    // time counts from when the window took its records.
    EXPECT_EQ(ReceiveWithoutTaking(b.Connection(), 4, 200), "");
    b.Send(NumberedFrame("BBB001", 1));
    EXPECT_EQ(ReceiveWithoutTaking(b.Connection(), 4, kWaitDeadlineMs), "@888");
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == 4; }));
    EXPECT_EQ(ValuesOf(m_live.records, "AAA001"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(ValuesOf(m_live.records, "BBB001"), (std::vector<std::string>{"0", "1"}));
}

enum class LinkEnd { Stop, DestroyLink, ViewGone, MainWindowGone };

// `delivered` is false for MainWindowGone although the live view itself is still open: without the
// main window the batches have no way to it.
struct InFlightCase {
    const char* name;
    LinkEnd end;
    bool delivered; // the batches in flight reach the live view
};

class InFlightTest : public PassiveLinkTest, public ::testing::WithParamInterface<InFlightCase> {};

// Batches the window has not taken when the link ends reach the live view, each record once
// and every answered frame among them, unless the window is gone; then they are dropped and
// nothing is touched after it went.
TEST_P(InFlightTest, EndingTheLinkWithBatchesInFlightLosesNothingTheWindowCanTake) {
    const InFlightCase& c = GetParam();
    constexpr int Loggers = 5;
    std::vector<std::string> ids;
    for (int i = 0; i < Loggers; ++i) {
        ids.push_back("AAA00" + std::to_string(i));
        AddToBook(MakeLogger(ids.back()), 0);
    }
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < Loggers; ++i)
        peers.push_back(std::make_unique<RawPeer>(m_link->BoundPort()));
    ASSERT_TRUE(WaitUntil([&] { return m_link->OpenConnections() == Loggers; }));

    std::vector<std::string> answers(Loggers);
    for (int i = 0; i < Loggers; ++i) {
        peers[i]->Send(NumberedFrame(ids[i], 0));
        // Leaves the logger with one frame answered and its record not yet taken. The next frame
        // is sent into that hold, and whether the link still reads it depends on how it ends.
        answers[i] = ReceiveWithoutTaking(peers[i]->Connection(), 4, kWaitDeadlineMs);
        ASSERT_EQ(answers[i], "@888");
        peers[i]->Send(NumberedFrame(ids[i], 1)); // waits for the window
    }
    // The ending runs on the thread that would take the batches, and no WaitUntil follows. What is
    // delivered must therefore reach the view before StopLink or the destructor returns.
    switch (c.end) {
    case LinkEnd::Stop:
        m_link->StopLink();
        break;
    case LinkEnd::DestroyLink:
        m_link.reset();
        break;
    case LinkEnd::ViewGone:
        // The port is closed before the stop, so the link meets a window that has gone while
        // batches for it are still waiting.
        m_live.Port()->Close();
        m_link->StopLink();
        break;
    case LinkEnd::MainWindowGone:
        m_main.Port()->Close();
        m_link.reset();
        break;
    }
    for (int i = 0; i < Loggers; ++i) {
        // Asks for 64 bytes, more than the answers can fill, so the call goes on until the link's
        // close is seen or the deadline passes.
        const std::string rest = ReceiveWithoutTaking(peers[i]->Connection(), 64, kWaitDeadlineMs);
        const bool closed = rest.ends_with("<closed>");
        EXPECT_TRUE(closed) << ids[i];
        // Cuts off the 8 characters of "<closed>", which leaves the answers alone, 4 bytes each.
        answers[i] += closed ? rest.substr(0, rest.size() - 8) : rest;
    }
    for (int i = 0; i < Loggers; ++i) {
        std::vector<std::string> expected;
        // The answers set the expectation: "@888@888" is 8 bytes, so the values "0" and "1" must
        // be there, while "@888" alone requires just "0". Either may happen to the second frame.
        // When nothing is to be delivered the loop ends at once and the list stays empty.
        for (std::size_t n = 0; c.delivered && n < answers[i].size() / 4; ++n)
            expected.push_back(std::to_string(n));
        EXPECT_EQ(ValuesOf(m_live.records, ids[i]), expected) << ids[i] << " answered " << answers[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, InFlightTest,
                         ::testing::Values(InFlightCase{"Stop", LinkEnd::Stop, true},
                                           InFlightCase{"DestroyLink", LinkEnd::DestroyLink, true},
                                           InFlightCase{"ViewGone", LinkEnd::ViewGone, false},
                                           InFlightCase{"MainWindowGone", LinkEnd::MainWindowGone, false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct HeldReadCase {
    const char* name;
    int frames;     // sent while the window holds the logger's first record
    bool shutWrite; // then the logger ends its side
};

class HeldReadTest : public PassiveLinkTest, public ::testing::WithParamInterface<HeldReadCase> {};

// What a logger sends while the window holds its records is read at the release, also when it
// is more than one read takes and when the logger has ended its side meanwhile: every frame
// reaches the live view in order, and the end is seen at once, not at the idle time-out.
TEST_P(HeldReadTest, WhatComesWhileHeldIsReadAtTheRelease) {
    const HeldReadCase& c = GetParam();
    AddIdsToBook({"AAA001"});
    Configure(NetProtocol::Tcp, FreeTcpPort());
    ASSERT_TRUE(StartAndWaitRunning());
    // A plain socket instead of RawPeer, because the test has to end the sending side alone with
    // shutdown.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_link->BoundPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Succeeds only if one call takes all the bytes. MSG_NOSIGNAL turns a connection already
    // closed by the link into an error result, where SIGPIPE would end the test program.
    auto send = [fd](const std::string& bytes) {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    };
    std::string rest;
    for (int n = 1; n <= c.frames; ++n)
        rest += NumberedFrame("AAA001", n);
    bool first = true;
    // Sends the rest from inside the first batch, when the link is certain to be holding this
    // logger. The sleep keeps this thread, and so the window, busy until the bytes and any end of
    // stream have arrived.
    m_live.onBatch = [&] {
        if (!first)
            return;
        first = false;
        EXPECT_TRUE(send(rest));
        if (c.shutWrite)
            ::shutdown(fd, SHUT_WR);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // all of it arrives meanwhile
    };
    ASSERT_TRUE(send(NumberedFrame("AAA001", 0)));
    // The extra 1 is frame 0, which caused the hold.
    ASSERT_TRUE(WaitUntil([&] { return m_live.records.size() == static_cast<std::size_t>(c.frames) + 1; }));
    std::vector<std::string> expected;
    for (int n = 0; n <= c.frames; ++n)
        expected.push_back(std::to_string(n));
    EXPECT_EQ(ValuesOf(m_live.records, "AAA001"), expected);
    // The ended side must close the connection once its frames are read. Without the shutdown the
    // connection must outlast the same hold and stay open.
    if (c.shutWrite)
        EXPECT_TRUE(WaitUntil([&] { return m_link->OpenConnections() == 0; }));
    else
        EXPECT_EQ(m_link->OpenConnections(), 1u);
    ::close(fd);
}

// Frames 1 to 400 come to 16292 bytes: 9 of 39 bytes, 90 of 40 and 301 of 41. Both sizes run with
// and without the end of stream, since the end must not overtake frames that are still unread.
INSTANTIATE_TEST_SUITE_P(Reads, HeldReadTest,
                         ::testing::Values(HeldReadCase{"OneFrame", 1, false},
                                           HeldReadCase{"MoreThanOneRead", 400, false},
                                           HeldReadCase{"OneFrameThenEnd", 1, true},
                                           HeldReadCase{"MoreThanOneReadThenEnd", 400, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
