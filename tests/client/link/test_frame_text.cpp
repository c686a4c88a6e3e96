// The text extractors and the display code.
#include "client/link/DeviceFrame.h"
#include "client/link/FrameText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {

// Checks the helpers that cut a frame text into values, and the code shown for a device. A lookup
// that fails returns empty text, just as an empty value does; where a position is reported, -1
// marks a key or delimiter that was not found. Some helpers are driven by tables with one row per
// call, the others by direct checks, and the tests share no state.
struct KeyCase {
    const char* text;
    const char* key;
    std::size_t start;
    const char* value;
    std::ptrdiff_t pos;
};

class ExtractKeyValueTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ExtractKeyValueTest, ValueAndPosition) {
    const KeyCase& c = GetParam();
    // No case expects 99, so a call that leaves the position untouched fails.
    std::ptrdiff_t pos = 99;
    EXPECT_EQ(ExtractKeyValue(c.text, c.key, c.start, &pos), c.value);
    EXPECT_EQ(pos, c.pos);
}

// The position is that of the key, counted from the beginning of the text even when the search
// starts later: "A01:12.5;" is nine characters long, so "A02:" is at 9. A key without a closing
// semicolon gives an empty value but still its position.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractKeyValueTest,
                         ::testing::Values(KeyCase{"A01:12.5;A02:7;", "A02:", 0, "7", 9},
                                           KeyCase{"A01:12.5;A02:7;", "A01:", 0, "12.5", 0},
                                           KeyCase{"A01:;", "A01:", 0, "", 0},   // empty value
                                           KeyCase{"A01:12", "A01:", 0, "", 0},  // no ";" after it: not read
                                           KeyCase{"A01:1;", "A03:", 0, "", -1}, // key missing
                                           KeyCase{"A01:1;A01:2;", "A01:", 1, "2", 6}, // searched from start
                                           KeyCase{"XA01:5;A01:6;", "A01:", 0, "5",
                                                   1},                           // first occurrence, anywhere
                                           KeyCase{"a01:5;", "A01:", 0, "", -1}, // case-sensitive
                                           KeyCase{"A01:1;", "A01:", 50, "", -1})); // start past the end

// The position is that of the delimiter, so the next search starts just behind it: 1 after the
// first piece, hence 2 for "22". An empty piece still reports its delimiter, while text with no
// delimiter after it is not returned at all.
TEST(ExtractUntil, TextUpToDelimiter) {
    std::ptrdiff_t pos = 0;
    EXPECT_EQ(ExtractUntil("1|22|333|", "|", 0, &pos), "1");
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(ExtractUntil("1|22|333|", "|", 2, &pos), "22");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(ExtractUntil("1||3|", "|", 2, &pos), "");
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(ExtractUntil("123", "|", 0, &pos), "");
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(ExtractUntil("ab--cd", "--", 0, &pos), "ab");
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(ExtractUntil("ab|", "|", 10, &pos), "");
    EXPECT_EQ(pos, -1);
}

struct SplitCase {
    const char* text;
    std::vector<std::string> pieces;
};

class SplitStringTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTest, Pieces) {
    // Old content must be gone after the call; "stale" would show if pieces were only appended.
    std::vector<std::string> out{"stale"};
    int n = SplitString(out, GetParam().text, '|');
    EXPECT_EQ(out, GetParam().pieces);
    EXPECT_EQ(n, static_cast<int>(GetParam().pieces.size()));
}

// There is one piece more than there are bars, so "" gives one empty piece and "||" three. Unlike
// with ExtractUntil, text after the last bar counts.
INSTANTIATE_TEST_SUITE_P(Cases, SplitStringTest,
                         ::testing::Values(SplitCase{"A01|A02|A03", {"A01", "A02", "A03"}},
                                           SplitCase{"A01|", {"A01", ""}}, SplitCase{"", {""}},
                                           SplitCase{"||", {"", "", ""}}, SplitCase{"one", {"one"}}));

struct BetweenCase {
    const char* text;
    const char* startMark;
    const char* endMark;
    std::size_t from;
    const char* result;
};

class ExtractBetweenTest : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(ExtractBetweenTest, Result) {
    const BetweenCase& c = GetParam();
    EXPECT_EQ(ExtractBetween(c.text, c.startMark, c.endMark, c.from), c.result);
}

// An empty result may mean an empty span or a missing mark. In the last row the search starts at
// "b" and finds "2"; from 0 it would give "1".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractBetweenTest,
    ::testing::Values(BetweenCase{"#STA:000123,456;TM:1;#", ",", ";", 0, "456"},
                      BetweenCase{"#STA:000123,;#", ",", ";", 0, ""},
                      BetweenCase{"#STA:000123;456,#", ",", ";", 0, ""}, // end mark first
                      BetweenCase{"#STA:000123,456#", ",", ";", 0, ""},  // end mark missing
                      BetweenCase{"#STA:000123;456#", ",", ";", 0, ""},  // start mark missing
                      BetweenCase{"a,1;b,2;", ",", ";", 4, "2"}));       // both searched from `from`

// Colons after the first belong to the id.
TEST(ExtractFrameId, BetweenFirstColonAndNextComma) {
    EXPECT_EQ(ExtractFrameId("#STA:000123,456;#"), "000123");
    EXPECT_EQ(ExtractFrameId("#STA:,456;#"), "");
    EXPECT_EQ(ExtractFrameId("#STA000123,456;#"), "");
    EXPECT_EQ(ExtractFrameId("#STA:000123;456#"), "");
    EXPECT_EQ(ExtractFrameId("x,y:ID,z"), "ID"); // the comma after the colon
    EXPECT_EQ(ExtractFrameId("#STA:a:b,c"), "a:b");
}

TEST(HighestChannelIndex, ScansUpwards) {
    EXPECT_EQ(HighestChannelIndex("", "A"), 0);
    EXPECT_EQ(HighestChannelIndex("A00:1;", "A"), 0);
    EXPECT_EQ(HighestChannelIndex("A01:1;A05:2;", "A"), 5);
    EXPECT_EQ(HighestChannelIndex("A01:1;A05:2;", "P"), 0);
    EXPECT_EQ(HighestChannelIndex("A28:1;", "A"), 28);
    // Past 28 the scan goes on only while the keys follow one another.
    EXPECT_EQ(HighestChannelIndex("A29:1;A30:1;A32:1;", "A"), 30);
    // 29 is missing, so the scan ends before it gets to 31.
    EXPECT_EQ(HighestChannelIndex("A31:1;", "A"), 0);
}

TEST(HighestChannelIndex, EndsOnTextFullOfKeys) {
    std::string text;
    char key[16];
    for (int n = 0; n < 200; ++n) {
        std::snprintf(key, sizeof key, "A%02d:1;", n);
        text += key;
    }
    // A200 is the first key missing, which ends the scan.
    EXPECT_EQ(HighestChannelIndex(text, "A"), 199);
}

TEST(DeviceDisplayCode, FourGroupsOfCapitals) {
    for (const char* code : {"000", "123", "999", "123456", "987654", "", "x", "12", "1234567"}) {
        std::string shown = DeviceDisplayCode(code);
        ASSERT_EQ(shown.size(), 15u) << code;
        for (int i = 0; i < 15; ++i) {
            // Dashes at 3, 7 and 11 part four groups of three, which makes the 15 characters.
            if (i % 4 == 3)
                EXPECT_EQ(shown[i], '-') << code;
            else
                EXPECT_TRUE((shown[i] >= 'A' && shown[i] <= 'Z') || shown[i] == '*') << code;
        }
    }
}

// A code of three characters is repeated, not filled up with zeros, which is why 123000 must
// differ.
TEST(DeviceDisplayCode, ThreeDigitsAreDoubled) {
    EXPECT_EQ(DeviceDisplayCode("123"), DeviceDisplayCode("123123"));
    EXPECT_EQ(DeviceDisplayCode("123"), DeviceDisplayCode("1231234")); // only six are read
    EXPECT_NE(DeviceDisplayCode("123"), DeviceDisplayCode("123000"));
}

TEST(DeviceDisplayCode, NonDigitsCountAsZero) {
    EXPECT_EQ(DeviceDisplayCode("1a3"), DeviceDisplayCode("103"));
    // Two characters are not doubled but filled up with zeros to six.
    EXPECT_EQ(DeviceDisplayCode("12"), DeviceDisplayCode("120000"));
    EXPECT_EQ(DeviceDisplayCode(""), DeviceDisplayCode("000000"));
}

TEST(DeviceDisplayCode, CodesAreToldApart) {
    std::set<std::string> shown;
    for (int n = 0; n < 1000; ++n) {
        char code[4];
        std::snprintf(code, sizeof code, "%03d", n);
        shown.insert(DeviceDisplayCode(code));
    }
    // The set drops duplicates, so 1000 entries mean that no two codes look alike.
    EXPECT_EQ(shown.size(), 1000u);
}

TEST(DeviceDisplayCode, SumOffTheTableShowsStar) {
    // The star takes the place of a letter, so the shown code keeps its 15 characters.
    EXPECT_NE(DeviceDisplayCode("999").find('*'), std::string::npos);
    EXPECT_EQ(DeviceDisplayCode("000").find('*'), std::string::npos);
}

} // namespace
