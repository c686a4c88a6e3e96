/*
 * Runs a CentreListener against real loopback connections and checks how it joins frames, answers
 * them, hands them on and lets connections go. The fixture starts the listener on a port chosen by
 * the system and shuts it down after each test. A test sends through TestClient, waits for "@888"
 * where an answer is due, and then takes the queued messages with Collect. Box texts and the list
 * of clients are awaited with ProcessUntil, which lets Qt events run. Short sleeps between sends
 * keep pieces apart, since TCP itself keeps no borders between them.
 */
#include "centre/listen/CentreListener.h"

#include "centre/listen/LoggerTestClient.h"
#include "platform/net/EventLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <thread>

using namespace centre;
using namespace centretest;

namespace {
using namespace std::chrono_literals;

class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This mode is a global shared by the tests, and one of them sets it to 1; it is put back
        // here and in TearDown so that answers are on at the start.
        g_DataMode = 0;
        m_listener.SetBindAddress("127.0.0.1");
        m_listener.SetLogFolder(m_logFolder.Path());
        ASSERT_EQ(m_listener.StartListening(0), CentreListener::StartResult::Started);
        m_port = m_listener.LocalPort();
        ASSERT_NE(m_port, 0);
    }
    void TearDown() override {
        m_listener.Shutdown();
        g_DataMode = 0;
    }
    std::unique_ptr<TestClient> Client() {
        auto c = std::make_unique<TestClient>();
        // A gtest ASSERT cannot stand in a function that returns a value, so a failed connection
        // is only recorded and the test still gets an object to work with.
        EXPECT_TRUE(c->Connect(m_port));
        return c;
    }
    // Collects queued messages until `count` have come or `ms` passed.
    std::vector<FrameMessage> Collect(std::size_t count, int ms = 20000) {
        // m_taken is kept between calls, so `count` is the total for the test so far: Collect(1)
        // followed by Collect(2) waits for one more message. More than `count` may come back.
        QElapsedTimer t;
        t.start();
        while (m_taken.size() < count && t.elapsed() < ms) {
            m_listener.TakeFrames(m_taken);
            if (m_taken.size() < count)
                std::this_thread::sleep_for(2ms);
        }
        return m_taken;
    }
    // The client's own port is the peer port the listener sees, so this text, with its two blanks,
    // matches the `source` of a message and tells connections apart.
    std::string SourceOf(const TestClient& c) const {
        return "127.0.0.1  (" + std::to_string(c.LocalPort()) + ")";
    }

    // Declared before the listener and so destroyed after it: the folder outlives whatever still
    // writes the log.
    TempFolder m_logFolder;
    CentreListener m_listener;
    uint16_t m_port = 0;
    std::vector<FrameMessage> m_taken;
};
} // namespace

TEST_F(ListenerTest, SplitMergedAndInterleavedFramesOnManyConnections) {
    constexpr int Connections = 24;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::map<std::string, std::vector<std::string>> expected;
    for (int i = 0; i < Connections; ++i) {
        clients.push_back(Client());
        char id[8];
        std::snprintf(id, sizeof id, "%06d", i);
        expected[SourceOf(*clients.back())] = {LiveFrame(id, "001"), LiveFrame(id, "002"),
                                               LiveFrame(id, "003"), LiveFrame(id, "004")};
    }
    // Round 1: every connection sends the first third of frame 1, then the next third, ...: the
    // pieces of all connections arrive interleaved.
    for (int piece = 0; piece < 3; ++piece) {
        for (auto& c : clients) {
            const std::string& f = expected[SourceOf(*c)][0];
            std::size_t third = f.size() / 3;
            // A frame here has 72 characters, so the pieces begin at 0, 24 and 48. The last one
            // runs to the end and would also carry a remainder.
            std::size_t begin = piece * third;
            ASSERT_TRUE(c->Send(f.substr(begin, piece == 2 ? std::string::npos : third)));
        }
        // Gives the listener time to read this piece before the next one arrives; otherwise the
        // pieces could merge and the joining would go untested.
        std::this_thread::sleep_for(20ms);
    }
    // Round 2: frames 2 and 3 merged into one send, with frame 4's start in the same send.
    for (auto& c : clients) {
        const auto& f = expected[SourceOf(*c)];
        // Nine characters, "#STA:0000", cut frame 4 in the middle of its ID.
        ASSERT_TRUE(c->Send(f[1] + f[2] + f[3].substr(0, 9)));
    }
    std::this_thread::sleep_for(20ms);
    for (auto& c : clients)
        ASSERT_TRUE(c->Send(expected[SourceOf(*c)][3].substr(9)));

    for (auto& c : clients)
        EXPECT_EQ(c->Read(16), "@888@888@888@888");
    auto messages = Collect(Connections * 4);
    ASSERT_EQ(messages.size(), Connections * 4u);
    std::map<std::string, std::vector<std::string>> got;
    for (const auto& m : messages) {
        EXPECT_EQ(m.message, WM_FRAME_RECEIVED);
        got[m.source].push_back(m.data);
    }
    // Grouping by source checks the order of frames within a connection and leaves open how the
    // connections mix.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(m_listener.FramesAcknowledged(), Connections * 4u);
}

TEST_F(ListenerTest, ABadHeaderEndsOnlyThatConnection) {
    // A letter among the digits, too few digits and too many: each must close its own connection
    // while the one beside it is still answered.
    for (const char* code : {"12a", "12", "1234"}) {
        auto bad = Client();
        auto good = Client();
        ASSERT_TRUE(bad->Send(LiveFrame("000001", code)));
        EXPECT_TRUE(bad->ClosedByServer()) << code;
        ASSERT_TRUE(good->Send(LiveFrame("000002")));
        EXPECT_EQ(good->Read(4), "@888") << code;
    }
    auto messages = Collect(3);
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& m : messages)
        EXPECT_EQ(m.data, LiveFrame("000002"));
}

TEST_F(ListenerTest, EthernetModeHandsFramesOnWithoutAnswering) {
    g_DataMode = 1;
    auto c = Client();
    ASSERT_TRUE(c->Send(LiveFrame("000001")));
    // Waiting for the message first proves that the frame was handled, so the silence that follows
    // means "not answered" and not "not yet read".
    ASSERT_EQ(Collect(1).size(), 1u);
    EXPECT_EQ(c->Read(1, 300), "");
    g_DataMode = 0; // from the next frame on
    ASSERT_TRUE(c->Send(LiveFrame("000001")));
    EXPECT_EQ(c->Read(4), "@888");
}

TEST_F(ListenerTest, APeerThatNeverClosesItsFrameIsDropped) {
    auto flood = Client();
    auto other = Client();
    ASSERT_TRUE(flood->Send("#STA:000001,123;"));
    std::string filler(4096, 'x');
    bool closed = false;
    // At most 64 * 4096 = 262144 bytes go out without an end of frame. The drop may show as a
    // failed send or only at the next read, so both count.
    for (int i = 0; i < 64 && !closed; ++i)
        closed = !flood->Send(filler);
    EXPECT_TRUE(closed || flood->ClosedByServer());
    ASSERT_TRUE(other->Send(LiveFrame("000002")));
    EXPECT_EQ(other->Read(4), "@888");
    auto messages = Collect(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].data, LiveFrame("000002"));
}

TEST_F(ListenerTest, AFrameWithoutKindLetterIsIgnored) {
    auto c = Client();
    ASSERT_TRUE(c->Send("#ST:000001,123;A01:1;#"));
    EXPECT_EQ(c->Read(1, 300), "");
    ASSERT_TRUE(c->Send(LiveFrame("000001")));
    EXPECT_EQ(c->Read(4), "@888");
    // One message, not two: the ignored frame was neither answered nor handed on.
    EXPECT_EQ(Collect(1).size(), 1u);
    // Only the one-piece form is passed over: joined from pieces, it is judged by its header.
    ASSERT_TRUE(c->Send("#ST:000002,123;"));
    // Without this pause both halves could arrive in one read, which is the form that is passed
    // over, and no answer would come.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(c->Send("A01:1;#"));
    EXPECT_EQ(c->Read(4), "@888");
    auto taken = Collect(2);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].data, "#ST:000002,123;A01:1;#");
}

TEST_F(ListenerTest, HexDumpOnlyOfShortDataRightAfterAWholeFrame) {
    m_listener.SetHexDisplay(true);
    auto c = Client();
    const std::string forty(40, '\x01');
    ASSERT_TRUE(c->Send(LiveFrame("000001")));
    // Reading the answer first makes sure the frame is finished, so the forty bytes arrive as data
    // of their own right behind it.
    ASSERT_EQ(c->Read(4), "@888");
    ASSERT_TRUE(c->Send(forty));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(c->Send(forty)); // no longer right after a frame
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(c->Send(LiveFrame("000001")));
    ASSERT_EQ(c->Read(4), "@888");
    ASSERT_TRUE(c->Send(std::string(60, '\x02'))); // too long to dump
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(c->Send(LiveFrame("000001")));
    ASSERT_EQ(c->Read(4), "@888");
    auto messages = Collect(4);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, WM_FRAME_RECEIVED);
    EXPECT_EQ(messages[1].message, WM_FRAME_RECEIVED_HEX);
    EXPECT_EQ(messages[1].data.substr(0, 6), "01 01 ");
    // Forty bytes give 120 characters, plus a CRLF after the 16th and the 32nd: 124.
    EXPECT_EQ(messages[1].data.size(), 40u * 3 + 2 * 2);
    EXPECT_EQ(messages[2].message, WM_FRAME_RECEIVED);
    EXPECT_EQ(messages[3].message, WM_FRAME_RECEIVED);
}

TEST_F(ListenerTest, ReplyTextsAreShownWithoutHoldingTheConnection) {
    plat::ScriptedPrompts prompts;
    auto c = Client();
    ASSERT_TRUE(c->Send("Password is error!"));
    // Keeps the two texts in separate reads, as each is expected to give a box of its own.
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(c->Send("CHEACKFAIL"));
    std::this_thread::sleep_for(30ms);
    // No event has been processed, so no box has been answered: the thread must go on anyway.
    ASSERT_TRUE(c->Send(LiveFrame("000001")));
    EXPECT_EQ(c->Read(4), "@888");
    // The boxes turn up only once events are processed here, after the answer has already been
    // read.
    ASSERT_TRUE(ProcessUntil([&] { return prompts.Boxes().size() == 2; }));
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Password is error", "CHEACKFAIL"}));
}

TEST_F(ListenerTest, AClosedConnectionLeavesOnlyItsOwnEntry) {
    auto a = Client();
    auto b = Client();
    auto listed = [&] { return m_listener.Clients().size(); };
    // A connect succeeds on the client's side before the listener has listed it, so the test waits
    // for both entries before it closes one.
    ASSERT_TRUE(ProcessUntil([&] { return listed() == 2; }));
    uint16_t keep = b->LocalPort();
    a->Close();
    ASSERT_TRUE(ProcessUntil([&] { return listed() == 1; }));
    EXPECT_EQ(m_listener.Clients()[0].port, keep);
    EXPECT_EQ(m_listener.LastClient()->addressText, "127.0.0.1");
    EXPECT_TRUE(m_listener.ClientConnected());
    // Operator commands reach the chosen connection behind "@888".
    EXPECT_EQ(m_listener.SendToClient("127.0.0.1", keep, "@888#STATUS#"), CentreListener::SendResult::Sent);
    EXPECT_EQ(b->Read(12), "@888#STATUS#");
    // Address and port together choose the connection. Only b is still listed, so the port next to
    // its own finds nobody, even if that was the port of a.
    EXPECT_EQ(m_listener.SendToClient("127.0.0.1", static_cast<uint16_t>(keep + 1), "x"),
              CentreListener::SendResult::NoClient);
}

TEST_F(ListenerTest, StopAndConnectUnderLoad) {
    constexpr int Senders = 12;
    std::atomic<bool> run{true};
    std::atomic<int> acks{0};
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<TestClient>> clients;
    // All clients exist before the first thread starts, so the vector does not grow while the
    // threads read from it.
    for (int i = 0; i < Senders; ++i)
        clients.push_back(Client());
    for (int i = 0; i < Senders; ++i) {
        // `i` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, i] {
            auto& c = *clients[i];
            while (run) {
                if (!c.Send(LiveFrame("000001")) || c.Read(4, 2000) != "@888")
                    return;
                ++acks;
            }
        });
    }
    // More than 120 answers in all show that the senders are well under way, so the stop falls
    // into running traffic.
    ProcessUntil([&] { return acks > Senders * 10; });
    m_listener.StopListening();
    EXPECT_FALSE(m_listener.IsListening());
    // No new connection after Stop.
    TestClient late;
    // The system may still complete a connection that the listener then closes, so a refused
    // connect and a prompt close are both accepted.
    EXPECT_TRUE(!late.Connect(m_port) || late.ClosedByServer(1000));
    // Each running connection is dropped at its next frame, so every sender ends.
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(ProcessUntil([&] { return m_listener.ServedConnections() == 0; }));
    // Frames acknowledged after Stop are not handed on: the queue holds fewer than the acks.
    std::size_t handed = Collect(1'000'000, 200).size();
    // Each sender can have one frame that was handed on but whose answer it did not count, hence
    // the allowance of one per sender.
    EXPECT_LE(handed, static_cast<std::size_t>(acks.load()) + Senders);

    // Connect again on the same port: served as before.
    ASSERT_EQ(m_listener.StartListening(m_port), CentreListener::StartResult::Started);
    auto fresh = Client();
    ASSERT_TRUE(fresh->Send(LiveFrame("000009")));
    EXPECT_EQ(fresh->Read(4), "@888");
    run = false;
}

TEST_F(ListenerTest, ShutdownEndsIdleConnections) {
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 25; ++i)
        idle.push_back(Client());
    // Shutdown has to meet 25 connections that are really being served, not some still waiting to
    // be accepted.
    ASSERT_TRUE(ProcessUntil([&] { return m_listener.ServedConnections() == 25; }));
    m_listener.Shutdown();
    // Checked without processing events in between, so the connections must be gone by the time
    // Shutdown returns. TearDown calls it once more, so a second call has to be harmless.
    EXPECT_EQ(m_listener.ServedConnections(), 0u);
    for (auto& c : idle)
        EXPECT_TRUE(c->ClosedByServer(1000));
}

TEST(ListenerStart, APortInUseFailsAndLeavesNothingRunning) {
    CentreListener first;
    first.SetBindAddress("127.0.0.1");
    ASSERT_EQ(first.StartListening(0), CentreListener::StartResult::Started);
    CentreListener second;
    second.SetBindAddress("127.0.0.1");
    EXPECT_EQ(second.StartListening(first.LocalPort()), CentreListener::StartResult::BindFailed);
    EXPECT_FALSE(second.IsListening());
    // The failed start leaves the object usable: the same listener starts on a free port
    // afterwards.
    EXPECT_EQ(second.StartListening(0), CentreListener::StartResult::Started);
}

// One loop per core the program may run on: started on one core (taskset, a container), it
// runs one loop, not one per core of the machine.
TEST(ListenerStart, LoopsFollowTheCoresTheProgramMayUse) {
    unsigned pinnedLoops = 0, freeLoops = 0;
    // On Linux the affinity set with 0 applies to the calling thread, so a thread of its own is
    // pinned and the test's thread keeps its cores for the second listener.
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        // The core the thread is running on is one it may use, while core 0 might lie outside the
        // allowed set; it is only the fallback when the query fails.
        CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        CentreListener listener;
        // Stays 0 if pinning failed, because the ASSERT above leaves only the lambda; the check
        // for 1 then fails as well.
        pinnedLoops = listener.LoopCount();
    }).join();
    CentreListener listener;
    freeLoops = listener.LoopCount();
    EXPECT_EQ(pinnedLoops, 1u);
    // The count is held between 1 and 4: two usable cores give two loops, sixteen give four.
    EXPECT_EQ(freeLoops, std::clamp(plat::UsableCores(), 1u, 4u));
}
