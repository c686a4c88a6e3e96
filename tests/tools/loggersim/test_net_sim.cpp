// The simulator over loopback: pushes to a passive client, answers to polls, and each fault.
#include "NetFrameGrammar.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"
#include "platform/net/UdpSocket.h"
#include "tools/loggersim/NetLogger.h"
#include "tools/loggersim/NetSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

using namespace loggersim;
using plat::NetStatus;

namespace {

// The simulator gets this as its clock, so whole frames can be compared with fixed text.
const FrameTime kNow{2024, 5, 6, 7, 8, 9};

// A logger with both passwords and three records, at 12:00, 12:15 and 12:30. It neither pushes nor
// listens until a test sets `passive` or `listen`.
NetLogger Logger(const std::string& id) {
    NetLogger l;
    l.deviceId = id;
    l.enquiryPassword = "471302";
    l.setupPassword = "520617";
    l.reading.analog = {"21.5", "99999"};
    l.reading.pulse = {"3"};
    l.reading.digital = "10";
    l.reading.relays = "0000";
    // The 2 here must match the interval code on the next line. Otherwise the D in an answer would
    // not fit the spacing of the records, and the download test would ask for wrong times.
    l.records = MakeRecords({2024, 1, 1, 12, 0, 0}, 3, 2, l.reading);
    l.intervalCode = 2;
    l.uploadIntervalMs = 0; // uploads only when the test asks
    // Well above the 50 ms the slow-answer test waits first, and well below the 3 s default of
    // ReadAll.
    l.slowMs = 400;
    // Long enough for a reader to take the first part of a split frame before the second is sent.
    l.splitGapMs = 150;
    return l;
}

// Reads until `want` bytes arrived or the time-out ends a read.
std::string ReadAll(plat::TcpConnection& c, std::size_t want, int timeoutMs = 3000) {
    // The time-out applies to a single read, not to the whole call. `want` is a lower limit: with
    // 1, the call returns whatever the first successful read brought, which may be a whole frame.
    c.SetReceiveTimeout(timeoutMs);
    std::string all, part;
    // The size is tested first, so no read waits once enough has come. On a time-out or a closed
    // connection the text so far is returned, possibly empty.
    while (all.size() < want && c.Receive(part) == NetStatus::Ok)
        all += part;
    return all;
}

// Runs a simulator with a fixed clock and keeps its event lines. The lines arrive from the
// simulator's threads while the test looks through them, so both sides take the mutex.
class Sim {
public:
    // Clock and sink are set here, before a test can call Start(), so no thread runs without them.
    explicit Sim(std::vector<NetLogger> loggers) : sim(std::move(loggers)) {
        sim.SetClock([] { return kNow; });
        sim.SetEventSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(line);
        });
    }
    // The sink points into this object, so the threads are stopped before it goes.
    ~Sim() { sim.Stop(); }
    bool HasEvent(const std::string& part) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& e : events)
            if (e.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Members are destroyed in reverse order, the events and the mutex before the simulator.
    // Leaving the stop to the simulator's own destructor would come too late for a thread still
    // writing an event.
    NetSimulator sim;
    std::mutex mutex;
    std::vector<std::string> events;
};

// A poll connection to a listening logger.
std::unique_ptr<plat::TcpConnection> Poll(NetSimulator& sim, const std::string& id) {
    // The port is asked for by ID, so the simulator must be started first. EXPECT is used because
    // ASSERT can't stand in a function that returns a value; after a failed connect the object is
    // still returned.
    auto c = std::make_unique<plat::TcpConnection>();
    EXPECT_EQ(c->Connect("127.0.0.1", sim.ListenPort(id), 2000), NetStatus::Ok);
    return c;
}

} // namespace

TEST(NetSimulatorPassive, TcpLoggersEachSendOnTheirOwnConnectionAndTakeAcks) {
    plat::TcpListener client;
    // Port 0 lets the system pick a free one, so tests can run side by side. The loggers then get
    // it from LocalPort().
    ASSERT_EQ(client.Listen("127.0.0.1", 0), NetStatus::Ok);
    NetLogger a = Logger("AAAAAA"), b = Logger("BBBBBB");
    // The loop works through pointers to change a and b themselves. This must come before Sim is
    // built, as the list given to it holds copies.
    for (NetLogger* l : {&a, &b}) {
        l->passive = NetProtocol::Tcp;
        l->targetPort = client.LocalPort();
    }
    b.upload = UploadKind::Batch;
    b.batchSamples = 2;
    Sim s({a, b});
    ASSERT_TRUE(s.sim.Start());
    s.sim.UploadNow("AAAAAA");
    auto first = client.Accept(nullptr, 3000);
    ASSERT_TRUE(first);
    s.sim.UploadNow("BBBBBB");
    auto second = client.Accept(nullptr, 3000);
    ASSERT_TRUE(second);

    // Which logger stands behind a connection is read from the ID in its frame, not taken from the
    // order of the connections.
    for (auto* c : {first.get(), second.get()}) {
        std::string frame = ReadAll(*c, 1, 3000);
        auto f = netgrammar::Check(frame);
        ASSERT_TRUE(f.ok) << f.why << ": " << frame;
        if (f.id == "AAAAAA") {
            EXPECT_EQ(f.kind, "STA");
            EXPECT_EQ(f.values["TM"], "240506070809");
            EXPECT_EQ(f.values["A02"], "99999");
        } else {
            EXPECT_EQ(f.kind, "STB");
            EXPECT_EQ(f.values["T"], "2");
            EXPECT_EQ(f.values["TM"], "240506065309"); // one 900 s interval before now
        }
        ASSERT_EQ(c->Send("@888"), NetStatus::Ok);
    }
    // The simulator's threads raise the counters some time after the send, so the test waits for
    // the values instead of reading them once.
    for (const char* id : {"AAAAAA", "BBBBBB"})
        EXPECT_TRUE(s.sim.WaitFor(id, [](const NetLoggerStats& st) {
            return st.acksReceived == 1 && st.framesSent == 1;
        })) << id;
    EXPECT_EQ(s.sim.TotalStats().acksReceived, 2u);

    // The data centre sends commands behind its acknowledgement on the same connection.
    ASSERT_EQ(first->Send("@888520617#O3:1#"), NetStatus::Ok);
    EXPECT_EQ(ReadAll(*first, 1), "#STS:AAAAAA,001;O:0010;Set success!;#");
    EXPECT_TRUE(s.sim.WaitFor("AAAAAA", [](const NetLoggerStats& st) { return st.acksReceived == 2; }));
}

TEST(NetSimulatorPassive, ReconnectsAfterTheClientDropsTheConnection) {
    plat::TcpListener client;
    ASSERT_EQ(client.Listen("127.0.0.1", 0), NetStatus::Ok);
    NetLogger a = Logger("AAAAAA");
    a.passive = NetProtocol::Tcp;
    a.targetPort = client.LocalPort();
    Sim s({a});
    ASSERT_TRUE(s.sim.Start());
    s.sim.UploadNow("AAAAAA");
    auto first = client.Accept(nullptr, 3000);
    ASSERT_TRUE(first);
    // Taking the first frame before closing makes sure that the upload went through on the first
    // connection.
    ReadAll(*first, 1);
    first->Close();
    ASSERT_TRUE(s.sim.WaitFor("AAAAAA", [](const NetLoggerStats&) { return true; }));
    std::unique_ptr<plat::TcpConnection> second;
    // A send on a connection the other side has closed can still succeed once, so the logger may
    // notice the loss at a later upload. Up to 20 uploads, each followed by a wait of 250 ms, give
    // it about 5 s.
    for (int i = 0; i < 20 && !second; ++i) {
        s.sim.UploadNow("AAAAAA");
        second = client.Accept(nullptr, 250);
    }
    ASSERT_TRUE(second);
    EXPECT_TRUE(netgrammar::Check(ReadAll(*second, 1)).ok);
    // Exactly two: the repeated uploads must not open a connection apiece.
    EXPECT_EQ(s.sim.Stats("AAAAAA").connectsMade, 2u);
}

TEST(NetSimulatorPassive, UdpDatagramsAreAcknowledgedToTheSender) {
    plat::UdpSocket client;
    ASSERT_EQ(client.Bind("127.0.0.1", 0), NetStatus::Ok);
    client.SetReceiveTimeout(3000);
    NetLogger a = Logger("AAAAAA");
    a.passive = NetProtocol::Udp;
    a.targetPort = client.LocalPort();
    Sim s({a});
    ASSERT_TRUE(s.sim.Start());
    // Two rounds on one socket show that the logger goes on after an acknowledgement. The counter
    // is cumulative, so it must equal the number of the round.
    for (int round = 1; round <= 2; ++round) {
        s.sim.UploadNow("AAAAAA");
        std::string frame, ip;
        uint16_t port = 0;
        ASSERT_EQ(client.ReceiveFrom(frame, ip, port), NetStatus::Ok);
        EXPECT_TRUE(netgrammar::Check(frame).ok) << frame;
        // UDP has no connection to answer on, so the reply goes to the address and port the
        // datagram came from.
        ASSERT_EQ(client.SendTo("@888", ip, port), NetStatus::Ok);
        EXPECT_TRUE(s.sim.WaitFor("AAAAAA", [round](const NetLoggerStats& st) {
            return st.acksReceived == static_cast<uint64_t>(round);
        }));
    }
}

TEST(NetSimulatorActive, StatusRelayAndRedeemAnswers) {
    NetLogger a = Logger("AAAAAA");
    a.listen = true;
    Sim s({a});
    ASSERT_TRUE(s.sim.Start());
    // No listen port was set, so the system chose one, and it must be known once Start() has
    // returned.
    ASSERT_NE(s.sim.ListenPort("AAAAAA"), 0);

    auto c = Poll(s.sim, "AAAAAA");
    ASSERT_EQ(c->Send("471302#STATUS#"), NetStatus::Ok);
    std::string status = ReadAll(*c, 1);
    EXPECT_EQ(status, "#STA:AAAAAA,001;TM:240506070809;A01:21.5;A02:99999;P01:3;K01:10;O01:0000;#");
    ASSERT_EQ(c->Send("@888"), NetStatus::Ok);
    EXPECT_TRUE(s.sim.WaitFor("AAAAAA", [](const NetLoggerStats& st) { return st.acksReceived == 1; }));

    // Sent on the connection that has just served a status request: a served request does not end
    // it.
    ASSERT_EQ(c->Send("000000#STATUS#"), NetStatus::Ok);
    EXPECT_EQ(ReadAll(*c, 1), "Password is error!");

    // Relay commands on a new connection each, as the sender makes them.
    struct RelayCase {
        const char* command;
        const char* reply;
        const char* states;
    } relays[] = {{"520617#O1:1#", "#STS:AAAAAA,001;O:1000;Set success!;#", "1000"},
                  {"471302#O2:1#", "Set fail!", "1000"},
                  {"520617#O4:1#", "#STS:AAAAAA,001;O:1001;Set success!;#", "1001"},
                  {"520617#O1:0#", "#STS:AAAAAA,001;O:0001;Set success!;#", "0001"}};
    for (const auto& r : relays) {
        auto rc = Poll(s.sim, "AAAAAA");
        ASSERT_EQ(rc->Send(r.command), NetStatus::Ok);
        EXPECT_EQ(ReadAll(*rc, 1), r.reply) << r.command;
        EXPECT_EQ(s.sim.RelayStates("AAAAAA"), r.states);
    }

    // A download as the client runs it: each reply moves the request to its time plus the interval.
    auto d = Poll(s.sim, "AAAAAA");
    std::string request = "2401011200";
    std::vector<std::string> times;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(d->Send("471302#REDEEM" + request + "01#"), NetStatus::Ok);
        std::string reply = ReadAll(*d, 1);
        auto f = netgrammar::Check(reply);
        ASSERT_TRUE(f.ok) << f.why << ": " << reply;
        EXPECT_EQ(f.kind, "STD");
        // The next request may follow so closely that the logger reads both as
        // "@888471302#REDEEM...". It must still find one acknowledgement and one request in that.
        ASSERT_EQ(d->Send("@888"), NetStatus::Ok);
        times.push_back(f.values["TM"]);
        // TM has ten digits here, two each for year, month, day, hour and minute. The year lacks
        // its century, hence the 2000, and the seconds are taken as 0.
        FrameTime t{2000 + std::stoi(f.values["TM"].substr(0, 2)), std::stoi(f.values["TM"].substr(2, 2)),
                    std::stoi(f.values["TM"].substr(4, 2)),        std::stoi(f.values["TM"].substr(6, 2)),
                    std::stoi(f.values["TM"].substr(8, 2)),        0};
        char next[16];
        // D is 2, which stands for 900 s, so a reply of 12:00 leads to a request for 12:15.
        // AddSeconds carries over into the next hour or day where needed.
        FrameTime n = t.AddSeconds(IntervalSeconds(std::stoi(f.values["D"])));
        std::snprintf(next, sizeof next, "%02d%02d%02d%02d%02d", n.year % 100, n.month, n.day, n.hour,
                      n.minute);
        request = next;
    }
    EXPECT_EQ(times, (std::vector<std::string>{"2401011200", "2401011215", "2401011230"}));
    // After the third reply the request stands at 12:45, past the last record at 12:30.
    ASSERT_EQ(d->Send("471302#REDEEM" + request + "01#"), NetStatus::Ok);
    // Silence is the expected result, so the wait is cut to 300 ms instead of the usual 3 s.
    EXPECT_EQ(ReadAll(*d, 1, 300), ""); // nothing stored after the last record
    // The sums cover the whole test: three records and one empty answer, three relay commands that
    // worked and one that failed, one wrong password, one status.
    EXPECT_TRUE(s.sim.WaitFor("AAAAAA", [](const NetLoggerStats& st) {
        return st.redeemAnswered == 3 && st.redeemEmpty == 1 && st.relaySucceeded == 3 &&
               st.relayFailed == 1 && st.passwordErrors == 1 && st.statusAnswered == 1;
    }));
}

TEST(NetSimulatorActive, AnswersOnSeveralConnectionsAtOnce) {
    NetLogger a = Logger("AAAAAA");
    a.listen = true;
    a.fault = NetFault::SlowAnswer;
    a.slowMs = 300;
    Sim s({a});
    ASSERT_TRUE(s.sim.Start());
    auto c1 = Poll(s.sim, "AAAAAA");
    auto c2 = Poll(s.sim, "AAAAAA");
    ASSERT_EQ(c1->Send("471302#STATUS#"), NetStatus::Ok);
    ASSERT_EQ(c2->Send("520617#O1:1#"), NetStatus::Ok);
    // The second connection is read first, though the first one asked earlier. Neither may depend
    // on the other's answer having been collected.
    EXPECT_EQ(ReadAll(*c2, 1).find("Set success!") != std::string::npos, true);
    EXPECT_TRUE(netgrammar::Check(ReadAll(*c1, 1)).ok);
}

// Each fault, seen from a poller that sends one status request.
class NetSimulatorFaults : public ::testing::TestWithParam<NetFault> {};

// The expected bytes are the same frame for most faults; what differs is when they come, in how
// many parts and how often.
TEST_P(NetSimulatorFaults, StatusAnswerIsShapedByTheFault) {
    NetLogger a = Logger("AAAAAA");
    a.listen = true;
    a.fault = GetParam();
    // Seven bytes with a zero among them, so the length must be given here and in the comparison
    // below.
    a.garbage = std::string("\x02\x00junk\xff", 7);
    Sim s({a});
    ASSERT_TRUE(s.sim.Start());
    const std::string frame = "#STA:AAAAAA,001;TM:240506070809;A01:21.5;A02:99999;P01:3;K01:10;O01:0000;#";
    auto c = Poll(s.sim, "AAAAAA");
    ASSERT_EQ(c->Send("471302#STATUS#"), NetStatus::Ok);
    std::string part;
    switch (GetParam()) {
    case NetFault::None:
        EXPECT_EQ(ReadAll(*c, frame.size()), frame);
        break;
    case NetFault::NoAnswer:
    case NetFault::SilentConnection:
        c->SetReceiveTimeout(300);
        EXPECT_EQ(c->Receive(part), NetStatus::TimedOut); // the connection stays open and silent
        // Silence alone could also mean that the request was lost; the event shows that it was
        // read and the answer held back.
        EXPECT_TRUE(s.HasEvent("answer withheld"));
        break;
    case NetFault::SlowAnswer:
        // The delay is 400 ms, so a read of 50 ms must end empty. The frame then has to arrive
        // whole.
        c->SetReceiveTimeout(50);
        EXPECT_EQ(c->Receive(part), NetStatus::TimedOut);
        EXPECT_EQ(ReadAll(*c, frame.size()), frame);
        break;
    case NetFault::SplitFrame:
        c->SetReceiveTimeout(3000);
        // A single read, not ReadAll, so that the first part is seen by itself. It must be shorter
        // than the frame and be its beginning, and the rest must complete it.
        ASSERT_EQ(c->Receive(part), NetStatus::Ok);
        EXPECT_LT(part.size(), frame.size());
        EXPECT_EQ(frame.rfind(part, 0), 0u);
        EXPECT_EQ(part + ReadAll(*c, frame.size() - part.size()), frame);
        break;
    case NetFault::TwoFrames:
        // Both copies are awaited by length, since they may come in one read or in several.
        EXPECT_EQ(ReadAll(*c, 2 * frame.size()), frame + frame);
        break;
    case NetFault::Garbage:
        EXPECT_EQ(ReadAll(*c, 7), std::string("\x02\x00junk\xff", 7));
        break;
    }
    // The counters follow the send; wait for them rather than race it.
    const bool answered = GetParam() != NetFault::NoAnswer && GetParam() != NetFault::SilentConnection;
    // Two for TwoFrames, one for None, SlowAnswer and SplitFrame, otherwise none. Garbage counts
    // as an answered status but not as a frame; it has its own counter.
    const uint64_t frames = GetParam() == NetFault::TwoFrames             ? 2
                            : answered && GetParam() != NetFault::Garbage ? 1
                                                                          : 0;
    EXPECT_TRUE(s.sim.WaitFor("AAAAAA", [&](const NetLoggerStats& st) {
        return st.statusAnswered == (answered ? 1u : 0u) && st.framesSent == frames &&
               st.garbageSent == (GetParam() == NetFault::Garbage ? 1u : 0u);
    }));
}

// The same faults on the pushing side, where no request comes first. Faults that concern answers
// must leave an upload as it is, so they share the default branch with None.
TEST_P(NetSimulatorFaults, PassiveUploadIsShapedByTheFault) {
    plat::TcpListener client;
    ASSERT_EQ(client.Listen("127.0.0.1", 0), NetStatus::Ok);
    NetLogger a = Logger("AAAAAA");
    a.passive = NetProtocol::Tcp;
    a.targetPort = client.LocalPort();
    a.fault = GetParam();
    Sim s({a});
    ASSERT_TRUE(s.sim.Start());
    s.sim.UploadNow("AAAAAA");
    auto c = client.Accept(nullptr, 3000);
    ASSERT_TRUE(c); // every fault still opens the connection
    const std::string frame = "#STA:AAAAAA,001;TM:240506070809;A01:21.5;A02:99999;P01:3;K01:10;O01:0000;#";
    std::string part;
    switch (GetParam()) {
    case NetFault::SilentConnection:
        c->SetReceiveTimeout(300);
        EXPECT_EQ(c->Receive(part), NetStatus::TimedOut);
        break;
    case NetFault::SplitFrame:
        c->SetReceiveTimeout(3000);
        ASSERT_EQ(c->Receive(part), NetStatus::Ok);
        EXPECT_LT(part.size(), frame.size());
        EXPECT_EQ(part + ReadAll(*c, frame.size() - part.size()), frame);
        break;
    case NetFault::TwoFrames:
        EXPECT_EQ(ReadAll(*c, 2 * frame.size()), frame + frame);
        break;
    case NetFault::Garbage:
        // This test doesn't set the garbage, so the expected bytes are taken from the logger
        // itself.
        EXPECT_EQ(ReadAll(*c, a.garbage.size()), a.garbage);
        break;
    default:
        EXPECT_EQ(ReadAll(*c, frame.size()), frame);
        break; // answers only are withheld or slowed
    }
}

// The fault's name becomes part of the test's name, and GoogleTest accepts just letters, digits
// and underscores there. A new fault name must keep to that.
INSTANTIATE_TEST_SUITE_P(AllFaults, NetSimulatorFaults,
                         ::testing::Values(NetFault::None, NetFault::NoAnswer, NetFault::SlowAnswer,
                                           NetFault::SplitFrame, NetFault::TwoFrames, NetFault::Garbage,
                                           NetFault::SilentConnection),
                         [](const auto& info) { return std::string(NetFaultName(info.param)); });

// Two kinds of waiting are put in place before the stop: one logger holds back an answer, the
// other sits between two uploads. Both waits last ten minutes, so Stop() has to break them off.
TEST(NetSimulatorLifecycle, StopWakesEveryThreadPromptly) {
    plat::TcpListener client;
    ASSERT_EQ(client.Listen("127.0.0.1", 0), NetStatus::Ok);
    NetLogger a = Logger("AAAAAA");
    a.listen = true;
    a.fault = NetFault::SlowAnswer;
    a.slowMs = 600000; // an answer held back for ten minutes must not hold Stop()
    NetLogger b = Logger("BBBBBB");
    b.passive = NetProtocol::Tcp;
    b.targetPort = client.LocalPort();
    // With an interval set, the first upload comes at the start without UploadNow(), as the Accept
    // below relies on.
    b.uploadIntervalMs = 600000;
    auto s = std::make_unique<Sim>(std::vector<NetLogger>{a, b});
    ASSERT_TRUE(s->sim.Start());
    auto c = Poll(s->sim, "AAAAAA");
    ASSERT_EQ(c->Send("471302#STATUS#"), NetStatus::Ok);
    auto pushed = client.Accept(nullptr, 3000);
    ASSERT_TRUE(pushed);
    // Stopping earlier could catch the logger before it has begun to hold the answer, and the case
    // would go untested.
    ASSERT_TRUE(s->sim.WaitFor("AAAAAA", [&](const NetLoggerStats&) { return s->HasEvent("held back"); }));
    // Runs on a second thread so that the test can put a limit on it. 20 s leaves room for a slow
    // machine yet is far below the ten minutes.
    auto stopped = std::async(std::launch::async, [&] { s->sim.Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(s->sim.Running());
    // The read ends without data, so stopping drops the held answer and doesn't send it early.
    EXPECT_EQ(ReadAll(*c, 1, 3000), ""); // closed without the answer
}

TEST(NetSimulatorLifecycle, StartRefusesWhatCannotRun) {
    // Keeps its port in use for the whole test, so the logger given the same port can't listen on
    // it.
    plat::TcpListener taken;
    ASSERT_EQ(taken.Listen("127.0.0.1", 0), NetStatus::Ok);
    NetLogger a = Logger("AAAAAA");
    a.listen = true;
    a.listenPort = taken.LocalPort();
    // The rows are a port in use, two loggers with one ID, and an ID of five characters. Calls
    // such as UploadNow() and Stats() pick a logger by its ID, so two alike could not be told
    // apart. `error` may stand anywhere in the message.
    struct Case {
        std::vector<NetLogger> loggers;
        const char* error;
    } cases[] = {
        {{a}, "address in use"},
        {{Logger("AAAAAA"), Logger("AAAAAA")}, "given twice"},
        {{Logger("AAAAA")}, "device ID"},
    };
    for (auto& c : cases) {
        NetSimulator sim(c.loggers);
        std::string error;
        EXPECT_FALSE(sim.Start(&error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused start must not leave the simulator marked as running.
        EXPECT_FALSE(sim.Running());
    }
}
