// The logger's side of the requests, the fault shaping and the settings file, without sockets.
#include "NetFrameGrammar.h"
#include "tools/loggersim/NetFrame.h"
#include "tools/loggersim/NetIniConfig.h"
#include "tools/loggersim/NetLoggerState.h"
#include "tools/loggersim/NetRequest.h"
#include "tools/loggersim/NetSendPlan.h"

#include <gtest/gtest.h>

using namespace loggersim;
using Kind = NetRequest::Kind;

// `acks` counts the @888 marks; `kinds` lists the requests in the order they stand in the text.
struct IncomingCase {
    const char* name;
    std::string text;
    int acks;
    std::vector<Kind> kinds;
};

class ParseIncomingCases : public ::testing::TestWithParam<IncomingCase> {};

TEST_P(ParseIncomingCases, AcksAndRequests) {
    const auto& c = GetParam();
    NetIncoming in = ParseIncoming(c.text);
    EXPECT_EQ(in.acks, c.acks);
    std::vector<Kind> kinds;
    // Collecting the kinds lets one comparison cover the number of requests as well as their
    // order.
    for (const auto& r : in.requests)
        kinds.push_back(r.kind);
    EXPECT_EQ(kinds, c.kinds);
}

// TCP keeps no message borders, so one text may hold several messages. In "@888520617#O1:1#" the
// acknowledgement ends after four characters and 520617 is the credential of the relay command. A
// trailing line end adds no request, while text that can't be read gives one Unknown. The binary
// row passes its length, 4, because a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIncomingCases,
    ::testing::Values(IncomingCase{"Ack", "@888", 1, {}}, IncomingCase{"TwoAcks", "@888@888", 2, {}},
                      IncomingCase{"AckThenCommand", "@888520617#O1:1#", 1, {Kind::Relay}},
                      IncomingCase{"Status", "471302#STATUS#", 0, {Kind::Status}},
                      IncomingCase{"StatusWithLineEnd", "471302#STATUS#\r\n", 0, {Kind::Status}},
                      IncomingCase{"RedeemWithCount", "471302#REDEEM240101120001#", 0, {Kind::Redeem}},
                      IncomingCase{"RedeemWithoutCount", "471302#REDEEM2401011200#", 0, {Kind::Redeem}},
                      IncomingCase{"RedeemShortTime", "471302#REDEEM24010112#", 0, {Kind::Unknown}},
                      IncomingCase{"TwoRequests", "1#STATUS#2#O1:0#", 0, {Kind::Status, Kind::Relay}},
                      IncomingCase{"CommandThenAck", "1#STATUS#@888", 1, {Kind::Status}},
                      IncomingCase{"NoCredential", "#STATUS#", 0, {Kind::Unknown}},
                      IncomingCase{"Unfinished", "471302#STAT", 0, {Kind::Unknown}},
                      IncomingCase{"PartialAck", "@88", 0, {Kind::Unknown}},
                      IncomingCase{"Binary", std::string("\x01\xff\x00z", 4), 0, {Kind::Unknown}},
                      IncomingCase{"OtherWord", "QWBTRF#RESET#", 0, {Kind::Unknown}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseRequest, Arguments) {
    NetRequest r = ParseRequest("471302#REDEEM240101120003#");
    EXPECT_EQ(r.credential, "471302");
    // The first ten digits are the time and the two after them the count: 240101120003 splits into
    // 2401011200 and 03.
    EXPECT_EQ(r.redeemTime, "2401011200");
    EXPECT_EQ(r.redeemCount, 3);
    // A count of 00 is read as 1. The credential need not be digits.
    EXPECT_EQ(ParseRequest("pw#REDEEM240101120000#").redeemCount, 1);
    r = ParseRequest("520617#O12:1#");
    EXPECT_EQ(r.relay, 12);
    EXPECT_EQ(r.relayState, 1);
    // A state other than 0 or 1 is marked with -1, whereas a relay number that isn't numeric makes
    // the whole request Unknown.
    EXPECT_EQ(ParseRequest("520617#O2:7#").relayState, -1);
    EXPECT_EQ(ParseRequest("520617#OX:1#").kind, Kind::Unknown);
}

namespace {

// A logger with four relays and three records, at 12:00, 12:30 and 13:00. It has no pulse
// channels, so its frames carry no P keys.
NetLogger SampleLogger() {
    NetLogger l;
    l.deviceId = "123456";
    l.code = "042";
    l.enquiryPassword = "471302";
    l.setupPassword = "520617";
    l.reading.analog = {"21.5", "7"};
    l.reading.digital = "01";
    l.reading.relays = "0000";
    l.intervalCode = 3; // 1800 s
    // The interval code and the reading must be set before this call, since both are passed to it
    // as they stand.
    l.records = MakeRecords({2024, 1, 1, 12, 0, 0}, 3, l.intervalCode, l.reading);
    // Marks the middle record, so an answer with several records shows their order.
    l.records[1].reading.analog[1] = "99999";
    return l;
}

// The fields run 5, 6, 7, 8, 9 from the month on, so two swapped fields show in the frame.
const FrameTime kNow{2024, 5, 6, 7, 8, 9};

} // namespace

// Either the enquiry password or the access code opens the status; the setup password does not.
// The wrong rows include 47130 and 4713021, one digit short and one too long, so a match on a part
// of the password would fail here.
TEST(NetLoggerState, StatusNeedsTheEnquiryCredential) {
    NetLogger config = SampleLogger();
    config.enquiryAccessCode = "HKLNVE";
    NetLoggerState state(config);
    NetAnswer a = state.Answer(ParseRequest("471302#STATUS#"), kNow);
    EXPECT_EQ(a.kind, NetAnswer::Kind::Status);
    EXPECT_EQ(a.text, "#STA:123456,042;TM:240506070809;A01:21.5;A02:7;K01:01;O01:0000;#");
    EXPECT_EQ(state.Answer(ParseRequest("HKLNVE#STATUS#"), kNow).kind, NetAnswer::Kind::Status);
    for (const char* wrong : {"520617#STATUS#", "47130#STATUS#", "4713021#STATUS#"}) {
        a = state.Answer(ParseRequest(wrong), kNow);
        EXPECT_EQ(a.kind, NetAnswer::Kind::PasswordError) << wrong;
        EXPECT_EQ(a.text, "Password is error!");
    }
}

TEST(NetLoggerState, RelayCommandsSwitchOrFail) {
    NetLoggerState state(SampleLogger());
    // Relays count from 1 at the left of the state text, so switching relay 2 on turns 0000 into
    // 0100.
    NetAnswer a = state.Answer(ParseRequest("520617#O2:1#"), kNow);
    EXPECT_EQ(a.kind, NetAnswer::Kind::RelaySuccess);
    EXPECT_EQ(a.text, "#STS:123456,042;O:0100;Set success!;#");
    EXPECT_EQ(state.RelayStates(), "0100");
    // The status frame reports the new states.
    EXPECT_NE(state.Answer(ParseRequest("471302#STATUS#"), kNow).text.find("O01:0100;"), std::string::npos);

    // The failures are, in order: the enquiry password in place of the setup password, a relay
    // past the fourth, relay 0, and a state that is neither 0 nor 1. A wrong password gets the
    // same "Set fail!" here, not the password text a status request gets.
    for (const char* failing : {"471302#O1:1#", "520617#O5:1#", "520617#O0:1#", "520617#O1:2#"}) {
        a = state.Answer(ParseRequest(failing), kNow);
        EXPECT_EQ(a.kind, NetAnswer::Kind::RelayFail) << failing;
        EXPECT_EQ(a.text, "Set fail!");
    }
    // Four refused commands leave the states as the one good command set them.
    EXPECT_EQ(state.RelayStates(), "0100");
}

// The client steps through stored data by time, so a request that falls between records must move
// on to the next one: 12:01 gives the record of 12:30. `tm` is the expected record time and stays
// empty where no record is due.
TEST(NetLoggerState, RedeemAnswersTheFirstRecordAtOrAfterTheTime) {
    NetLoggerState state(SampleLogger());
    struct Case {
        const char* request;
        NetAnswer::Kind kind;
        const char* tm;
    } cases[] = {
        {"471302#REDEEM240101120001#", NetAnswer::Kind::Redeem, "2401011200"},
        {"471302#REDEEM240101113001#", NetAnswer::Kind::Redeem, "2401011200"}, // before the first
        {"471302#REDEEM240101120101#", NetAnswer::Kind::Redeem, "2401011230"}, // between two
        {"471302#REDEEM240101130001#", NetAnswer::Kind::Redeem, "2401011300"},
        {"471302#REDEEM240101130101#", NetAnswer::Kind::RedeemEmpty, ""}, // after the last
        {"471302#REDEEM241301120001#", NetAnswer::Kind::RedeemEmpty, ""}, // month 13
        {"520617#REDEEM240101120001#", NetAnswer::Kind::PasswordError, ""},
    };
    for (const auto& c : cases) {
        NetAnswer a = state.Answer(ParseRequest(c.request), kNow);
        EXPECT_EQ(a.kind, c.kind) << c.request;
        // The rows below this point expect a frame; the others are judged by their kind alone.
        if (c.kind != NetAnswer::Kind::Redeem)
            continue;
        auto f = netgrammar::Check(a.text);
        ASSERT_TRUE(f.ok) << f.why;
        EXPECT_EQ(f.kind, "STD");
        EXPECT_EQ(netgrammar::ExtractKeyValue(a.text, ";TM:"), c.tm);
        // D returns the logger's interval code, from which a client can work out the time of its
        // next request.
        EXPECT_EQ(netgrammar::ExtractKeyValue(a.text, ";D:"), "3");
        EXPECT_EQ(netgrammar::ExtractKeyValue(a.text, ";T:"), "1");
    }
    // The count 09 asks for nine records, but three exist from 12:00 on, so T says 3. The 99999 in
    // the middle shows that they come oldest first.
    NetAnswer three = state.Answer(ParseRequest("471302#REDEEM240101120009#"), kNow);
    EXPECT_EQ(netgrammar::ExtractKeyValue(three.text, ";T:"), "3");
    EXPECT_EQ(netgrammar::ExtractKeyValue(three.text, "A02:"), "7|99999|7");
}

TEST(NetLoggerState, BatchUploadEndsAtNow) {
    NetLogger config = SampleLogger();
    config.upload = UploadKind::Batch;
    config.batchSamples = 3;
    config.timeForm = 10;
    NetLoggerState state(config);
    // TM names the oldest sample, so that the last one falls on now: three samples stand at 00:00,
    // 00:30 and 01:00.
    std::string frame = state.BuildUpload({2024, 1, 1, 1, 0, 0});
    auto f = netgrammar::Check(frame);
    ASSERT_TRUE(f.ok) << f.why;
    EXPECT_EQ(f.kind, "STB");
    EXPECT_EQ(f.values["T"], "3");
    EXPECT_EQ(f.values["TM"], "2401010000"); // two intervals of 1800 s before now
    // The samples repeat the current reading.
    EXPECT_EQ(f.values["A01"], "21.5|21.5|21.5");
}

// A step is a delay in milliseconds and the bytes sent after it. `isAnswer` tells a reply to a
// request from an upload, since some faults touch replies alone.
struct PlanCase {
    NetFault fault;
    bool isAnswer;
    std::vector<std::pair<int, std::string>> steps;
    int frames;
};

class PlanSendCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanSendCases, ShapesTheText) {
    const auto& c = GetParam();
    // 700 is the delay of a slow answer, 90 the gap between the parts of a split frame, and "GG"
    // the garbage.
    NetSendPlan plan = PlanSend(c.fault, "#STA:123456,001;#", c.isAnswer, 700, 90, "GG");
    std::vector<std::pair<int, std::string>> steps;
    for (const auto& s : plan.steps)
        steps.emplace_back(s.delayMs, s.bytes);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(plan.frames, c.frames);
    EXPECT_EQ(plan.garbage, c.fault == NetFault::Garbage);
}

// The 17 characters are split at 17 / 2 = 8, giving parts of 8 and 9. NoAnswer lets an upload
// through, while SilentConnection holds back both. TwoFrames puts both copies in one step, so a
// reader may get them in a single read. Garbage is sent but counts as no frame.
INSTANTIATE_TEST_SUITE_P(
    Faults, PlanSendCases,
    ::testing::Values(PlanCase{NetFault::None, true, {{0, "#STA:123456,001;#"}}, 1},
                      PlanCase{NetFault::NoAnswer, true, {}, 0},
                      PlanCase{NetFault::NoAnswer, false, {{0, "#STA:123456,001;#"}}, 1},
                      PlanCase{NetFault::SlowAnswer, true, {{700, "#STA:123456,001;#"}}, 1},
                      PlanCase{NetFault::SplitFrame, false, {{0, "#STA:123"}, {90, "456,001;#"}}, 1},
                      PlanCase{NetFault::TwoFrames, true, {{0, "#STA:123456,001;##STA:123456,001;#"}}, 2},
                      PlanCase{NetFault::Garbage, false, {{0, "GG"}}, 0},
                      PlanCase{NetFault::SilentConnection, false, {}, 0},
                      PlanCase{NetFault::SilentConnection, true, {}, 0}));

TEST(NetFaultNames, RoundTrip) {
    for (NetFault f : {NetFault::None, NetFault::NoAnswer, NetFault::SlowAnswer, NetFault::SplitFrame,
                       NetFault::TwoFrames, NetFault::Garbage, NetFault::SilentConnection}) {
        NetFault back = NetFault::None;
        ASSERT_TRUE(ParseNetFault(NetFaultName(f), back));
        EXPECT_EQ(back, f);
    }
    NetFault f;
    // A round trip would pass with whatever names the two functions agree on, so one name is also
    // checked as literal text.
    EXPECT_TRUE(ParseNetFault("split", f));
    EXPECT_FALSE(ParseNetFault("sometimes", f));
}

// The text mixes line ends, spaces around "=" and letter case on purpose. Logger1 takes its
// password, port and TCP from [Defaults]; LoggerB replaces TCP with UDP.
TEST(NetIniConfig, DefaultsAreTakenAndOverridden) {
    const char* text = "; comment\r\n"
                       "[Defaults]\r\n"
                       "EnquiryPassword = 111111\r\n"
                       "TargetPort=6000\r\n"
                       "Passive=TCP\r\n"
                       "[Logger1]\n"
                       "DeviceId=AAAAAA\n"
                       "Analog=1.5, 2 ,99999\n"
                       "Relays=01\n"
                       "Records=2401010000,4\n"
                       "IntervalCode=5\n"
                       "[LoggerB]\n"
                       "DeviceId=BBBBBB\n"
                       "passive=udp\n"
                       "Fault=GARBAGE\n"
                       "GarbageHex=00 ff 41\n"
                       "Listen=1\n";
    std::vector<NetLogger> loggers;
    std::string error;
    ASSERT_TRUE(ParseNetLoggersIni(text, loggers, error)) << error;
    ASSERT_EQ(loggers.size(), 2u);
    EXPECT_EQ(loggers[0].enquiryPassword, "111111");
    EXPECT_EQ(loggers[0].targetPort, 6000);
    EXPECT_EQ(loggers[0].passive, NetProtocol::Tcp);
    EXPECT_EQ(loggers[0].reading.analog, (std::vector<std::string>{"1.5", "2", "99999"}));
    ASSERT_EQ(loggers[0].records.size(), 4u);
    // Records follow the logger's own interval code, wherever the key stands.
    EXPECT_EQ(loggers[0].records[3].time, FrameTime({2024, 1, 1, 0, 3, 0}));
    EXPECT_EQ(loggers[1].passive, NetProtocol::Udp);
    EXPECT_EQ(loggers[1].fault, NetFault::Garbage);
    // The length is given because the first byte is zero, which would otherwise end the literal at
    // once.
    EXPECT_EQ(loggers[1].garbage, std::string("\x00\xff\x41", 3));
    EXPECT_TRUE(loggers[1].listen);
}

TEST(NetIniConfig, WrongLinesAreNamed) {
    // Errors found while reading a line name its number, counted from 1; errors found in a
    // logger's values name the section. `error` holds the start of the message, so its ending may
    // be reworded freely.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[Logger1]\nDeviceId=123456\nColour=red\n", "line 3: unknown key Colour"},
        {"[Logger1]\nDeviceId=123456\nFault=often\n", "line 3: Fault is"},
        {"[Logger1]\nDeviceId=123456\nTargetPort=70000\n", "line 3: TargetPort"},
        {"[Logger1]\nDeviceId=12345\n", "[Logger1]: device ID"},
        {"[Logger1]\nDeviceId=123456\nPassive=TCP\n", "[Logger1]: a passive logger needs"},
        {"[Logger1]\nDeviceId=123456\nAnalog=1;2\n", "[Logger1]: analog value"},
        {"[Logger1]\nDeviceId=123456\nRecords=2413010000,2\n", "[Logger1]: Records is"},
        {"DeviceId=123456\n", "line 1: expected key=value"},
        {"[Other]\n", "line 1: unknown section"},
    };
    for (const auto& c : cases) {
        std::vector<NetLogger> loggers;
        std::string error;
        EXPECT_FALSE(ParseNetLoggersIni(c.text, loggers, error)) << c.text;
        // rfind with position 0 can match at the very start alone, which makes it a test for a
        // prefix.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(NetIniConfig, SampleFileIsValid) {
    // The path is built from the source directory, so the test doesn't depend on where it is
    // started.
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/tools/loggersim/loggers.ini";
    std::vector<NetLogger> loggers;
    std::string error;
    ASSERT_TRUE(LoadNetLoggersIni(sample, loggers, error)) << error;
    EXPECT_GE(loggers.size(), 2u);
    for (const auto& l : loggers)
        EXPECT_EQ(ValidateNetLogger(l), "");
}
