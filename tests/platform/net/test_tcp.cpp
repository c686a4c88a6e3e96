/*
 * Drives TCP connections and listeners over loopback, with real sockets and ports picked by the
 * system. Most tests build a connected pair, then check what one end reports when the other sends,
 * stays silent or closes. The stop tests run the blocking call on a second thread while the test
 * thread calls Stop, and each runs twice: with Stop before the call and with Stop during it.
 * Results come back as NetStatus values, so the tests tell a time-out, a close by the peer and a
 * stop apart.
 */
#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"
#include "support/RefusedPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace plat;

namespace {

// A listener on an ephemeral loopback port with one accepted connection to it.
struct LoopbackPair {
    TcpListener listener;
    TcpConnection client;
    std::unique_ptr<TcpConnection> server;

    // Connect can finish before Accept is called because the kernel completes the handshake and
    // queues the connection on the listener. One thread is therefore enough, as long as Listen
    // comes first: it also provides the port to connect to.
    void Open() {
        ASSERT_EQ(listener.Listen("127.0.0.1", 0), NetStatus::Ok);
        ASSERT_NE(listener.LocalPort(), 0);
        ASSERT_EQ(client.Connect("127.0.0.1", listener.LocalPort(), 2000), NetStatus::Ok);
        NetStatus status = NetStatus::Error;
        server = listener.Accept(&status, 2000);
        ASSERT_EQ(status, NetStatus::Ok);
        ASSERT_TRUE(server);
    }
};

// Gives another thread time to enter its blocking call, or a reset time to arrive. It is a delay
// and not a handshake, so tests using it must also hold when the other side is late.
void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

TEST(TcpConnection, BytesCrossBothWaysUnchanged) {
    LoopbackPair pair;
    pair.Open();
    EXPECT_EQ(pair.server->PeerAddress(), "127.0.0.1");
    EXPECT_EQ(pair.server->PeerPort(), pair.client.LocalPort());

    const std::string frame("#STA:123456,001;A01:\x00\xff;#", 26);
    ASSERT_EQ(pair.client.Send(frame), NetStatus::Ok);
    std::string got;
    pair.server->SetReceiveTimeout(2000);
    std::string all;
    // TCP keeps no message boundaries, so one Send may arrive in several pieces; the loop joins
    // them until the whole length is there or a receive fails.
    while (all.size() < frame.size() && pair.server->Receive(got) == NetStatus::Ok)
        all += got;
    EXPECT_EQ(all, frame);

    ASSERT_EQ(pair.server->Send("@888"), NetStatus::Ok);
    pair.client.SetReceiveTimeout(2000);
    ASSERT_EQ(pair.client.Receive(got), NetStatus::Ok);
    EXPECT_EQ(got, "@888");
}

TEST(TcpConnection, ReceiveHonoursMaxBytesAndTimeOut) {
    LoopbackPair pair;
    pair.Open();
    pair.server->SetReceiveTimeout(100);
    std::string got;
    EXPECT_EQ(pair.server->Receive(got), NetStatus::TimedOut);
    EXPECT_TRUE(got.empty());

    ASSERT_EQ(pair.client.Send("abcdef"), NetStatus::Ok);
    // The limit of 4 splits the six bytes: "abcd" now, while "ef" stays queued for the next call
    // instead of being dropped.
    ASSERT_EQ(pair.server->Receive(got, 4), NetStatus::Ok);
    EXPECT_EQ(got, "abcd");
    ASSERT_EQ(pair.server->Receive(got), NetStatus::Ok);
    EXPECT_EQ(got, "ef");
    // A time-out leaves the connection usable.
    EXPECT_EQ(pair.server->Receive(got), NetStatus::TimedOut);
    ASSERT_EQ(pair.client.Send("x"), NetStatus::Ok);
    EXPECT_EQ(pair.server->Receive(got), NetStatus::Ok);
}

TEST(TcpConnection, PeerCloseIsReportedAndSendNeverRaisesSigpipe) {
    LoopbackPair pair;
    pair.Open();
    pair.client.Close();
    std::string got;
    pair.server->SetReceiveTimeout(2000);
    EXPECT_EQ(pair.server->Receive(got), NetStatus::Closed);
    // Writing to a closed peer fails (after the reset) instead of killing the process.
    NetStatus status = NetStatus::Ok;
    // The first send can still succeed, since the kernel accepts the bytes before the peer's reset
    // comes back. Each round pauses 50 ms, so 50 rounds give the reset about 2.5 seconds to show
    // up as an error.
    for (int i = 0; i < 50 && status == NetStatus::Ok; ++i) {
        status = pair.server->Send(std::string(1024, 'x'));
        Pause();
    }
    EXPECT_EQ(status, NetStatus::Error);
}

TEST(TcpConnection, ConnectToClosedPortFails) {
    RefusedPort closed;
    const uint16_t port = closed.Port();
    ASSERT_NE(port, 0);
    TcpConnection client;
    EXPECT_EQ(client.Connect("127.0.0.1", port, 2000), NetStatus::ConnectFailed);
    EXPECT_FALSE(client.IsOpen());
    // Reuses the object after a failed connect: bad address text gets its own status, distinct
    // from a refusal, and the connection stays unopened, so Send reports NotOpen.
    EXPECT_EQ(client.Connect("not an address", port), NetStatus::InvalidAddress);
    EXPECT_EQ(client.Send("x"), NetStatus::NotOpen);
}

// Stop() may come before the call or while the call blocks; both must end it with Stopped.
class TcpStop : public ::testing::TestWithParam<bool> {};

// With the parameter false, Stop comes before Accept, so the listener has to remember it; a
// wake-up that reached only current waiters would leave Accept blocked.
TEST_P(TcpStop, WakesBlockedAccept) {
    TcpListener listener;
    ASSERT_EQ(listener.Listen("127.0.0.1", 0), NetStatus::Ok);
    if (!GetParam())
        listener.Stop();
    auto result = std::async(std::launch::async, [&] {
        NetStatus status = NetStatus::Ok;
        auto c = listener.Accept(&status);
        // An unexpected connection maps to Ok, which fails the check for Stopped below.
        return c ? NetStatus::Ok : status;
    });
    if (GetParam()) {
        Pause();
        listener.Stop();
    }
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), NetStatus::Stopped);
    EXPECT_TRUE(listener.IsOpen()); // the owner closes it
    listener.Close();
}

TEST_P(TcpStop, WakesBlockedReceiveWithoutTimeOut) {
    LoopbackPair pair;
    pair.Open();
    if (!GetParam())
        pair.server->Stop();
    auto result = std::async(std::launch::async, [&] {
        std::string got;
        return pair.server->Receive(got);
    });
    if (GetParam()) {
        Pause();
        pair.server->Stop();
    }
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), NetStatus::Stopped);
    std::string got;
    // The stop is lasting: a later Receive on the same connection ends with Stopped too, rather
    // than waiting for data.
    EXPECT_EQ(pair.server->Receive(got), NetStatus::Stopped);
}

// The payload is 64 << 20 = 67,108,864 bytes, chosen to be far more than the socket buffers take,
// so Send cannot finish while nobody reads.
TEST_P(TcpStop, WakesBlockedSend) {
    LoopbackPair pair;
    pair.Open();
    if (!GetParam())
        pair.client.Stop();
    // The peer never reads, so a large send fills both buffers and blocks.
    auto result =
        std::async(std::launch::async, [&] { return pair.client.Send(std::string(64 << 20, 'x')); });
    if (GetParam()) {
        Pause();
        pair.client.Stop();
    }
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), NetStatus::Stopped);
}

TEST_P(TcpStop, WakesBlockedConnectOrRefusesIt) {
    // A listener whose backlog is full leaves further connects pending.
    TcpListener listener;
    ASSERT_EQ(listener.Listen("127.0.0.1", 0, 0), NetStatus::Ok);
    std::vector<std::unique_ptr<TcpConnection>> fillers;
    // The results of these connects are ignored: some succeed and others run into their 100 ms
    // limit, and both help to fill the queue.
    for (int i = 0; i < 8; ++i) {
        fillers.push_back(std::make_unique<TcpConnection>());
        fillers.back()->Connect("127.0.0.1", listener.LocalPort(), 100);
    }
    TcpConnection client;
    if (!GetParam())
        client.Stop();
    auto result =
        std::async(std::launch::async, [&] { return client.Connect("127.0.0.1", listener.LocalPort(), -1); });
    if (GetParam()) {
        Pause();
        client.Stop();
    }
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    NetStatus status = result.get();
    // Ok is allowed here because the connect may get through before Stop arrives. When Stop came
    // first there is no such race, so only Stopped will do.
    if (GetParam())
        EXPECT_TRUE(status == NetStatus::Stopped || status == NetStatus::Ok) << NetStatusText(status);
    else
        EXPECT_EQ(status, NetStatus::Stopped);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndDuring, TcpStop, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WhileBlocked" : "BeforeCall"; });

TEST(TcpListener, BindFailuresAreToldApart) {
    TcpListener first;
    ASSERT_EQ(first.Listen("127.0.0.1", 0), NetStatus::Ok);
    TcpListener second;
    EXPECT_EQ(second.Listen("127.0.0.1", first.LocalPort()), NetStatus::AddressInUse);
    EXPECT_FALSE(second.IsOpen());
    // 300 is beyond the 255 an address part can hold, so this fails as an address and not as a
    // bind.
    EXPECT_EQ(second.Listen("127.0.0.300", 0), NetStatus::InvalidAddress);
    EXPECT_EQ(second.Listen("127.1", 0), NetStatus::InvalidAddress); // short forms are no dotted address
}

TEST(TcpListener, PortCanBeTakenAgainRightAfterClose) {
    uint16_t port = 0;
    {
        LoopbackPair pair;
        pair.Open();
        port = pair.listener.LocalPort();
        // The server side closes first, leaving its end in TIME_WAIT.
        pair.server->Close();
        pair.listener.Close();
    }
    TcpListener again;
    // On Linux a connection in TIME_WAIT blocks a new bind to its port unless address reuse is
    // set, so a restarted server depends on this result.
    EXPECT_EQ(again.Listen("127.0.0.1", port), NetStatus::Ok);
}

TEST(TcpListener, AcceptTimesOut) {
    TcpListener listener;
    ASSERT_EQ(listener.Listen("127.0.0.1", 0), NetStatus::Ok);
    NetStatus status = NetStatus::Ok;
    // A time-out gives both a null connection and a status; the status starts as Ok, so TimedOut
    // must have been written by Accept.
    EXPECT_EQ(listener.Accept(&status, 50), nullptr);
    EXPECT_EQ(status, NetStatus::TimedOut);
}
