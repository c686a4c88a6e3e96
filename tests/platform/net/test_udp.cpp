/*
 * Sends real datagrams between loopback sockets and checks what the receiver learns: the bytes,
 * the sender's address and port, and where one datagram ends. It also covers the statuses for a
 * taken port, an unusable address, a time-out and a stop from another thread.
 */
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace plat;

TEST(UdpSocket, DatagramAndAnswerToSender) {
    UdpSocket receiver;
    ASSERT_EQ(receiver.Bind("127.0.0.1", 0), NetStatus::Ok);
    UdpSocket sender;
    // The sender never calls Bind; sending gives it a port, which the receiver sees as the source
    // and uses for the answer.
    ASSERT_EQ(sender.SendTo("#STA:123456,001;#", "127.0.0.1", receiver.LocalPort()), NetStatus::Ok);

    receiver.SetReceiveTimeout(2000);
    std::string got, ip;
    uint16_t port = 0;
    ASSERT_EQ(receiver.ReceiveFrom(got, ip, port), NetStatus::Ok);
    EXPECT_EQ(got, "#STA:123456,001;#");
    EXPECT_EQ(ip, "127.0.0.1");
    EXPECT_EQ(port, sender.LocalPort());

    ASSERT_EQ(receiver.SendTo("@888", ip, port), NetStatus::Ok);
    sender.SetReceiveTimeout(2000);
    ASSERT_EQ(sender.ReceiveFrom(got, ip, port), NetStatus::Ok);
    EXPECT_EQ(got, "@888");
    EXPECT_EQ(port, receiver.LocalPort());
}

TEST(UdpSocket, EmptyAndOversizedDatagrams) {
    UdpSocket receiver;
    ASSERT_EQ(receiver.Bind("127.0.0.1", 0), NetStatus::Ok);
    receiver.SetReceiveTimeout(2000);
    UdpSocket sender;
    ASSERT_EQ(sender.SendTo("", "127.0.0.1", receiver.LocalPort()), NetStatus::Ok);
    ASSERT_EQ(sender.SendTo(std::string(9000, 'a'), "127.0.0.1", receiver.LocalPort()), NetStatus::Ok);
    std::string got, ip;
    uint16_t port = 0;
    ASSERT_EQ(receiver.ReceiveFrom(got, ip, port), NetStatus::Ok);
    EXPECT_TRUE(got.empty());
    ASSERT_EQ(receiver.ReceiveFrom(got, ip, port), NetStatus::Ok);
    // Of the 9000 bytes sent, 8192 are delivered and the other 808 are lost. The time-out below
    // proves that the rest does not turn up as a second datagram.
    EXPECT_EQ(got.size(), 8192u);
    receiver.SetReceiveTimeout(50);
    EXPECT_EQ(receiver.ReceiveFrom(got, ip, port), NetStatus::TimedOut);
}

TEST(UdpSocket, TakenPortIsReported) {
    UdpSocket first;
    ASSERT_EQ(first.Bind("127.0.0.1", 0), NetStatus::Ok);
    UdpSocket second;
    EXPECT_EQ(second.Bind("127.0.0.1", first.LocalPort()), NetStatus::AddressInUse);
    // Host names are not looked up; the address must be numeric.
    EXPECT_EQ(second.Bind("localhost", 0), NetStatus::InvalidAddress);
}

TEST(UdpSocket, StopWakesBlockedReceive) {
    UdpSocket receiver;
    ASSERT_EQ(receiver.Bind("127.0.0.1", 0), NetStatus::Ok);
    auto result = std::async(std::launch::async, [&] {
        std::string got, ip;
        uint16_t port = 0;
        return receiver.ReceiveFrom(got, ip, port);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    receiver.Stop();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), NetStatus::Stopped);
    // Stop also covers sending, and the status comes from the stopped socket, so nothing needs to
    // listen on the target port.
    EXPECT_EQ(receiver.SendTo("x", "127.0.0.1", 9), NetStatus::Stopped);
}
