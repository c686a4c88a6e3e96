// The active link's reply reader against a peer that sends a frame without end: what it holds
// stays within two reads of the frame limit, the reply ends at the limit and not at the time-out,
// and the next reply on the same connection reads as usual.
#include "client/link/LoggerReply.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

TEST(LoggerReplyReader, AFrameWithoutEndIsDroppedAtTheLimit) {
    plat::TcpListener listener;
    ASSERT_EQ(listener.Listen("127.0.0.1", 0), plat::NetStatus::Ok);
    std::atomic<bool> flooded{false};
    std::thread peer([&] {
        std::unique_ptr<plat::TcpConnection> c = listener.Accept(nullptr, 5000);
        if (!c)
            return;
        // A megabyte of one frame that never closes, then a whole reply.
        c->Send("#STA:000001,123;");
        const std::string filler(64 * 1024, 'x');
        for (int i = 0; i < 16; ++i)
            c->Send(filler);
        flooded = true;
        std::string go;
        c->SetReceiveTimeout(5000);
        if (c->Receive(go) == plat::NetStatus::Ok)
            c->Send("#STA:000001,123;TM:2403051000;#");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    plat::TcpConnection connection;
    ASSERT_EQ(connection.Connect("127.0.0.1", listener.LocalPort()), plat::NetStatus::Ok);
    const auto start = std::chrono::steady_clock::now();
    LoggerReply flood = ReadLoggerReply(connection, 20000, [] { return true; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "ended by the limit";
    EXPECT_TRUE(flood.received);
    EXPECT_TRUE(flood.frames.empty());
    EXPECT_LE(flood.text.size(), 2u * 8192);

    // What is left of the flood is read and dropped, then a reply comes whole.
    while (!flooded)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string rest;
    connection.SetReceiveTimeout(300);
    while (connection.Receive(rest, 1 << 16) == plat::NetStatus::Ok) {
    }
    ASSERT_EQ(connection.Send("go"), plat::NetStatus::Ok);
    LoggerReply next = ReadLoggerReply(connection, 3000, {});
    EXPECT_EQ(next.frames, std::vector<std::string>{"#STA:000001,123;TM:2403051000;#"});
    peer.join();
}

} // namespace
