/*
 * Live, batch, record and relay frames are built from one fixed time and small readings, and their
 * text is compared with literals or looked up by key. They are then read back through
 * netgrammar::Check, so a literal that is itself outside the grammar fails too. The refusal tests
 * rest on one convention: a builder given a part that can't stand in a frame returns an empty
 * string, not a shortened frame. The last test covers the calendar arithmetic and the parsing of
 * the digit-only time forms.
 */
#include "NetFrameGrammar.h"
#include "tools/loggersim/NetFrame.h"

#include <gtest/gtest.h>

using namespace loggersim;

namespace {

// Month, day, hour and minute are single digits, so a missing leading zero shows. The seconds are
// not zero, so forms with and without them can't be confused.
const FrameTime kTime{2024, 3, 7, 9, 5, 30};

// Values are text and must reach the frame unchanged. The channel counts differ, three analog and
// two pulse, so a mixed-up list would show.
LoggerReading Reading() {
    LoggerReading r;
    r.analog = {"21.5", "99999", "-3"};
    r.pulse = {"12", "0"};
    r.digital = "0101";
    r.relays = "1000";
    return r;
}

} // namespace

// `form` is the length of `text` in characters: 10 and 12 for plain digits, 16 and 19 for the
// written date.
struct TimeFormCase {
    int form;
    const char* text;
};

class FrameTimeForms : public ::testing::TestWithParam<TimeFormCase> {};

TEST_P(FrameTimeForms, LiveFrameIsExact) {
    const auto& c = GetParam();
    EXPECT_EQ(FormatFrameTime(kTime, c.form), c.text);
    std::string frame = BuildLiveFrame("STA", "123456", "007", kTime, c.form, Reading());
    // The literal pins the channel order (analog, pulse, digital, relays) and the numbering from
    // 01 with two digits.
    EXPECT_EQ(frame, std::string("#STA:123456,007;TM:") + c.text +
                         ";A01:21.5;A02:99999;A03:-3;P01:12;P02:0;K01:0101;O01:1000;#");
    auto f = netgrammar::Check(frame);
    ASSERT_TRUE(f.ok) << f.why;
    EXPECT_TRUE(netgrammar::IsTimeForm(netgrammar::ExtractKeyValue(frame, ";TM:")));
}

INSTANTIATE_TEST_SUITE_P(AllForms, FrameTimeForms,
                         ::testing::Values(TimeFormCase{10, "2403070905"}, TimeFormCase{12, "240307090530"},
                                           TimeFormCase{16, "07-03-2024 09:05"},
                                           TimeFormCase{19, "07-03-2024 09:05:30"}));

TEST(NetFrame, ClientLookUpsFindEveryChannel) {
    // Keys are found at their first occurrence anywhere in the text; no value may hide one.
    LoggerReading r = Reading();
    r.analog.assign(11, "1");
    // Ten channels hold "1" and the eleventh 11.75, so a look-up that lands on a wrong channel
    // can't pass.
    r.analog[10] = "11.75";
    r.pulse.assign(8, "5");
    std::string frame = BuildLiveFrame("STH", "A1B2C3", "123", kTime, 12, r);
    auto f = netgrammar::Check(frame);
    ASSERT_TRUE(f.ok) << f.why;
    EXPECT_EQ(f.kind, "STH");
    EXPECT_EQ(netgrammar::ExtractKeyValue(frame, "A11:"), "11.75");
    EXPECT_EQ(netgrammar::ExtractKeyValue(frame, "P08:"), "5");
    EXPECT_EQ(netgrammar::ExtractKeyValue(frame, "K01:"), "0101");
    EXPECT_EQ(netgrammar::ExtractKeyValue(frame, "O01:"), "1000");
}

// One channel's samples are joined by "|", and a value that didn't change is repeated, so the
// lists here have as many items as T says. T is the number of readings passed, D the interval
// code, both 2 here.
TEST(NetFrame, BatchFrameListsSamplesOldestFirst) {
    LoggerReading a = Reading(), b = Reading();
    b.analog[0] = "22.0";
    b.digital = "1111";
    std::string frame = BuildBatchFrame("123456", "001", kTime, 10, 2, {a, b});
    EXPECT_EQ(frame, "#STB:123456,001;T:2;D:2;TM:2403070905;A01:21.5|22.0;A02:99999|99999;A03:-3|-3;"
                     "P01:12|12;P02:0|0;K01:0101|1111;O01:1000|1000;#");
    auto f = netgrammar::Check(frame);
    ASSERT_TRUE(f.ok) << f.why;
    EXPECT_EQ(netgrammar::ExtractKeyValue(frame, ";T:"), "2");
    EXPECT_EQ(netgrammar::ExtractKeyValue(frame, ";D:"), "2");
    EXPECT_EQ(netgrammar::ExtractKeyValue(frame, "TM:"), "2403070905");
}

// A record frame puts TM before T and D, the reverse of a batch frame. Its time has no seconds,
// though kTime has 30.
TEST(NetFrame, RecordFrameAndRelayAnswer) {
    std::string record = BuildRecordFrame("123456", "001", 1, {{kTime, Reading()}});
    EXPECT_EQ(record, "#STD:123456,001;TM:2403070905;T:1;D:1;A01:21.5;A02:99999;A03:-3;P01:12;P02:0;"
                      "K01:0101;O01:1000;#");
    ASSERT_TRUE(netgrammar::Check(record).ok);
    EXPECT_EQ(netgrammar::ExtractKeyValue(record, ";TM:"), "2403070905");

    std::string relay = BuildRelaySuccess("123456", "001", "0100");
    EXPECT_EQ(relay, "#STS:123456,001;O:0100;Set success!;#");
    // What the live view reads of it: the ID at 5, the four states after the first "O:".
    EXPECT_EQ(relay.substr(5, 6), "123456");
    EXPECT_EQ(relay.substr(relay.find("O:") + 2, 4), "0100");
    auto f = netgrammar::Check(relay);
    ASSERT_TRUE(f.ok) << f.why;
    // The success text has no key, so Check puts it among the bare items instead of the values.
    EXPECT_EQ(f.bare, std::vector<std::string>{"Set success!"});
}

// A row has one wrong part and is otherwise acceptable, so a refusal can be put down to that part.
// `name` becomes the test's name.
struct BadPart {
    const char* name;
    std::string kind, id, code;
    std::vector<FrameField> fields;
};

class NetFrameRefuses : public ::testing::TestWithParam<BadPart> {};

TEST_P(NetFrameRefuses, AnyPartOutsideTheGrammar) {
    const auto& p = GetParam();
    EXPECT_EQ(BuildFrame(p.kind, p.id, p.code, p.fields), "");
}

// A02:5 as the value of A01 shows why a colon matters: the client's search for "A02:" would stop
// inside A01 and return 5. A semicolon would end the value early, so "1;2" would be read as 1.
INSTANTIATE_TEST_SUITE_P(
    Parts, NetFrameRefuses,
    ::testing::Values(
        BadPart{"ShortId", "STA", "12345", "001", {}}, BadPart{"IdWithComma", "STA", "12,456", "001", {}},
        BadPart{"IdWithColon", "STA", "12:456", "001", {}}, BadPart{"CodeLetter", "STA", "123456", "0a1", {}},
        BadPart{"CodeFourDigits", "STA", "123456", "0011", {}},
        BadPart{"KindLower", "STa", "123456", "001", {}}, BadPart{"KindOther", "SXA", "123456", "001", {}},
        BadPart{"ValueSemicolon", "STA", "123456", "001", {{"A01", "1;2"}}},
        BadPart{"ValueHash", "STA", "123456", "001", {{"A01", "1#"}}},
        BadPart{"ValueColonHidesKey", "STA", "123456", "001", {{"A01", "A02:5"}}},
        BadPart{"ValueControl", "STA", "123456", "001", {{"A01", "1\n"}}},
        BadPart{"ValueHighByte", "STA", "123456", "001", {{"A01", "\xb0"}}},
        BadPart{"KeyLower", "STA", "123456", "001", {{"a01", "1"}}},
        BadPart{"EmptyBareItem", "STA", "123456", "001", {{"", ""}}},
        BadPart{"PipeInCount", "STB", "123456", "001", {{"T", "1|2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With one sample, "1|2" would read as two, and the list would no longer agree with T.
TEST(NetFrame, SampleListsRefuseAPipeInsideAnItem) {
    LoggerReading r = Reading();
    r.analog[1] = "1|2";
    EXPECT_EQ(BuildLiveFrame("STA", "123456", "001", kTime, 12, r), "");
    EXPECT_EQ(BuildBatchFrame("123456", "001", kTime, 10, 1, {r}), "");
    // A batch without samples gives no frame.
    EXPECT_EQ(BuildBatchFrame("123456", "001", kTime, 10, 1, {}), "");
    // 30 February does not exist, so the time alone is enough to refuse the frame.
    EXPECT_EQ(BuildLiveFrame("STA", "123456", "001", FrameTime{2024, 2, 30, 0, 0, 0}, 12, Reading()), "");
}

// The sums cross a year end, reach the leap day forwards, and reach it backwards with a negative
// step.
TEST(FrameTime, ArithmeticAndValidity) {
    EXPECT_EQ(FrameTime({2023, 12, 31, 23, 55, 0}).AddSeconds(300), FrameTime({2024, 1, 1, 0, 0, 0}));
    EXPECT_EQ(FrameTime({2024, 2, 28, 23, 0, 0}).AddSeconds(3600), FrameTime({2024, 2, 29, 0, 0, 0}));
    EXPECT_EQ(FrameTime({2024, 3, 1, 0, 0, 0}).AddSeconds(-1), FrameTime({2024, 2, 29, 23, 59, 59}));
    EXPECT_FALSE(FrameTime({2023, 2, 29, 0, 0, 0}).IsValid());
    EXPECT_FALSE(FrameTime({1999, 1, 1, 0, 0, 0}).IsValid());
    EXPECT_FALSE(FrameTime({2024, 1, 1, 24, 0, 0}).IsValid());

    FrameTime t;
    ASSERT_TRUE(ParseFrameTime("2403070905", t));
    // Ten digits carry no seconds, which come out as 0; the two-digit year 24 becomes 2024.
    EXPECT_EQ(t, FrameTime({2024, 3, 7, 9, 5, 0}));
    ASSERT_TRUE(ParseFrameTime("240307090530", t));
    EXPECT_EQ(t.second, 30);
    EXPECT_FALSE(ParseFrameTime("2413070905", t)); // month 13
    EXPECT_FALSE(ParseFrameTime("24030709", t));
    EXPECT_FALSE(ParseFrameTime("24030709x5", t));
}
