// Batch frames: one record per stored sample.
#include "FrameTestSupport.h"

#include <cstdio>

namespace {

// One frame and what it must turn into. In the text, T is the number of samples, D picks the step
// between them and TM is the time of the first; each channel holds a list split by bars, whose nth
// item belongs to the nth sample.
struct BatchCase {
    const char* name;
    std::string text;
    // The parts are header, logger, date, time, A channels, P channels, K and O, so "|||" at the
    // end means no P, K or O value. An empty vector demands that the frame gives no record at all.
    std::vector<std::string> records; // Summary() of each record sent
};

// GoogleTest prints a parameter through this operator. The cases below are instantiated without a
// name generator, so their tests are only numbered, and this is what puts the case name in the
// output. It has to stay in the namespace of BatchCase to be found.
std::ostream& operator<<(std::ostream& os, const BatchCase& c) {
    return os << c.name;
}

// TEST_P needs a fixture with a parameter, while the TEST_F tests further down use plain
// FrameTest; one test suite cannot mix the two, hence the separate class.
class BatchFrameTest : public FrameTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchFrameTest, Records) {
    std::vector<std::string> got;
    // Channels the frame does not list come back as "NULL" in a batch; skipping them keeps the
    // expected strings down to the channels that matter.
    for (const tagdatastruct& r : Parse(GetParam().text))
        got.push_back(Summary(r, /*skipNull=*/true));
    // Comparing whole vectors also catches a surplus, missing or misplaced record, not just a
    // wrong value.
    EXPECT_EQ(got, GetParam().records);
}

// The steps shown are D:1 five minutes, D:2 fifteen, D:4 an hour and D:5 one minute; D:9 is
// unknown and adds nothing, so its three records share 12:30:00. With D:2 from 23:45 on 28
// February 2024, the second sample falls at 00:00 on the 29th, as it is a leap year. CountHuge is
// 2^32 + 1, which would pass for a count of 1 if it were cut to 32 bits. A count or time that
// cannot be used drops the whole frame instead of giving records with a guessed value.
INSTANTIATE_TEST_SUITE_P(
    Frames, BatchFrameTest,
    ::testing::Values(
        BatchCase{
            "ThreeSamplesEveryFiveMinutes",
            "#STB:000123,456;T:3;D:1;TM:2403151230;A00:1|2|3;A28:a|b|c;P16:7|8|9;K01:10|01|1;O01:1|0|11;#",
            {"STB|000123|15-03-2024|12:30:00|A0=1,A28=a|P16=7|10|1",
             "STB|000123|15-03-2024|12:35:00|A0=2,A28=b|P16=8|01|0",
             "STB|000123|15-03-2024|12:40:00|A0=3,A28=c|P16=9|1|11"}},
        BatchCase{"FieldOrderDoesNotMatter",
                  "#STB:ABC001,456;A01:5|6;TM:2403151230;D:5;T:2;#",
                  {"STB|ABC001|15-03-2024|12:30:00|A1=5|||", "STB|ABC001|15-03-2024|12:31:00|A1=6|||"}},
        // The third of five samples misses a reading: two records, none after it.
        BatchCase{
            "ThirdSampleReads99999",
            "#STB:000123,456;T:5;D:1;TM:2403151230;A01:1|2|3|4|5;A20:1|2|99999|4|5;#",
            {"STB|000123|15-03-2024|12:30:00|A1=1,A20=1|||", "STB|000123|15-03-2024|12:35:00|A1=2,A20=2|||"}},
        BatchCase{"FirstSampleReads99999", "#STB:000123,456;T:2;D:1;TM:2403151230;A00:99999|1;#", {}},
        BatchCase{"Pulse99999Kept",
                  "#STB:000123,456;T:1;D:1;TM:2403151230;P03:99999;#",
                  {"STB|000123|15-03-2024|12:30:00||P3=99999||"}},
        // An empty item, or a list that runs out, leaves the sample before's value in place.
        BatchCase{"EmptyItemsCarryOver",
                  "#STB:000123,456;T:4;D:1;TM:2403151230;A01:1||3;P00:|5;#",
                  {"STB|000123|15-03-2024|12:30:00|A1=1|||", "STB|000123|15-03-2024|12:35:00|A1=1|P0=5||",
                   "STB|000123|15-03-2024|12:40:00|A1=3|P0=5||",
                   "STB|000123|15-03-2024|12:45:00|A1=3|P0=5||"}},
        BatchCase{"DigitalItemsDoNotCarryOver",
                  "#STB:000123,456;T:3;D:1;TM:2403151230;K01:101|;O01:1;#",
                  {"STB|000123|15-03-2024|12:30:00|||101|1", "STB|000123|15-03-2024|12:35:00||||",
                   "STB|000123|15-03-2024|12:40:00||||"}},
        BatchCase{"WithoutDigitalAndRelayLists",
                  "#STB:000123,456;T:2;D:1;TM:2403151230;A01:1|2;#",
                  {"STB|000123|15-03-2024|12:30:00|A1=1|||", "STB|000123|15-03-2024|12:35:00|A1=2|||"}},
        BatchCase{"DigitalCappedAt28",
                  "#STB:000123,456;T:1;D:1;TM:2403151230;K01:1234567890123456789012345678901234567890;O01:"
                  "1234567890;#",
                  {"STB|000123|15-03-2024|12:30:00|||1234567890123456789012345678|12345678"}},
        BatchCase{"UnknownIntervalGivesOneTime",
                  "#STB:000123,456;T:3;D:9;TM:2403151230;A01:1|2|3;#",
                  {"STB|000123|15-03-2024|12:30:00|A1=1|||", "STB|000123|15-03-2024|12:30:00|A1=2|||",
                   "STB|000123|15-03-2024|12:30:00|A1=3|||"}},
        BatchCase{"SamplesRollOverMidnight",
                  "#STB:000123,456;T:3;D:2;TM:2402282345;A01:1|2|3;#",
                  {"STB|000123|28-02-2024|23:45:00|A1=1|||", "STB|000123|29-02-2024|00:00:00|A1=2|||",
                   "STB|000123|29-02-2024|00:15:00|A1=3|||"}},
        BatchCase{"HourlyFromTimeWithSeconds",
                  "#STB:000123,456;T:2;D:4;TM:15-03-2024 12:30:15;A01:1|2;#",
                  {"STB|000123|15-03-2024|12:30:15|A1=1|||", "STB|000123|15-03-2024|13:30:15|A1=2|||"}},
        BatchCase{"CountZero", "#STB:000123,456;T:0;D:1;TM:2403151230;A01:1;#", {}},
        BatchCase{"CountMissing", "#STB:000123,456;D:1;TM:2403151230;A01:1;#", {}},
        BatchCase{"CountNotANumber", "#STB:000123,456;T:2x;D:1;TM:2403151230;A01:1|2;#", {}},
        BatchCase{"CountNegative", "#STB:000123,456;T:-2;D:1;TM:2403151230;A01:1|2;#", {}},
        BatchCase{"CountHuge", "#STB:000123,456;T:4294967297;D:1;TM:2403151230;A01:1|2;#", {}},
        BatchCase{"MonthOutOfRange", "#STB:000123,456;T:1;D:1;TM:2413151230;A01:1;#", {}},
        BatchCase{"DayZero", "#STB:000123,456;T:1;D:1;TM:2403001230;A01:1;#", {}},
        BatchCase{"HourOutOfRange", "#STB:000123,456;T:1;D:1;TM:2403152430;A01:1;#", {}},
        BatchCase{"MinuteOutOfRange", "#STB:000123,456;T:1;D:1;TM:2403151260;A01:1;#", {}},
        BatchCase{"SecondOutOfRange", "#STB:000123,456;T:1;D:1;TM:240315123060;A01:1;#", {}},
        BatchCase{"TimeNotDigits", "#STB:000123,456;T:1;D:1;TM:24AB151230;A01:1;#", {}},
        BatchCase{"NotInAddressBook", "#STB:000999,456;T:1;D:1;TM:2403151230;A01:1;#", {}},
        BatchCase{"LineEndAfterClosingHash", "#STB:000123,456;T:1;D:1;TM:2403151230;A01:1;#\n", {}}));

// In a batch, an A or P channel that was not sent reads "NULL", whereas K and O stay empty. The
// indexes cover the lowest and highest channels used in the cases above, plus one in between.
TEST_F(FrameTest, BatchWithoutChannelListGivesNull) {
    auto records = Parse("#STB:000123,456;T:2;D:1;TM:2403151230;A01:1|2;#");
    ASSERT_EQ(records.size(), 2u);
    for (const tagdatastruct& r : records) {
        EXPECT_EQ(r.m_A[7], "NULL");
        EXPECT_EQ(r.m_A[0], "NULL");
        EXPECT_EQ(r.m_A[28], "NULL");
        EXPECT_EQ(r.m_P[0], "NULL");
        EXPECT_EQ(r.m_P[16], "NULL");
        EXPECT_EQ(r.m_header, "STB");
        EXPECT_EQ(r.m_clientCode, DeviceDisplayCode("456"));
        EXPECT_TRUE(r.m_K[0].empty());
        EXPECT_TRUE(r.m_O[0].empty());
    }
    // A list with no items counts as absent.
    records = Parse("#STB:000123,456;T:1;D:1;TM:2403151230;A07:;#");
    // The sample itself still counts: T:1 gives its record although its only list holds nothing.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_A[7], "NULL");
}

// The counterpart of the test before: in an STA frame the missing channel is an empty string, not
// "NULL", so the two frame kinds must not share one default.
TEST_F(FrameTest, LiveFrameWithoutChannelGivesEmpty) {
    auto records = Parse("#STA:000123,456;TM:2403151230;A01:1;#");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].m_A[7].empty());
}

// The flag that holds back live frames must not touch batches: both samples still come through
// while it is set.
TEST_F(FrameTest, BatchParsedWhileDownloadRuns) {
    LiveFramesBlocked = true;
    EXPECT_EQ(Parse("#STB:000123,456;T:2;D:1;TM:2403151230;A01:1|2;#").size(), 2u);
}

// With no TM field the first sample takes the current time, which the helper pins to 04-07-2023
// 05:06:07. D:5 then adds one minute and keeps the seconds, giving 05:07:07 for the second.
TEST_F(FrameTest, BatchWithoutTimeStartsAtParse) {
    auto records = ParseAtFixedNow("#STB:000123,456;T:2;D:5;A01:1|2;#");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_uploadDate, "04-07-2023");
    EXPECT_EQ(records[0].m_uploadTime, "05:06:07");
    EXPECT_EQ(records[1].m_uploadTime, "05:07:07");
}

TEST_F(FrameTest, BatchCountBoundedByFrameSize) {
    // A count no larger than the frame's own length is honoured (missing items are empty),
    // a larger one marks the frame as broken.
    const std::string head = "#STB:000123,456;D:1;TM:2403151230;A01:1;T:";
    // The count is padded to four digits so that the frame keeps one length whatever count it
    // carries. That is why the size can be measured with a count of 0 and then be put into the
    // frame itself.
    auto frame = [&](std::size_t count) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04zu", count);
        return head + digits + ";#";
    };
    // 42 characters of head, 4 digits and the closing ";#" make 48, so a count of 48 is the last
    // one accepted and 49 gives nothing.
    const std::size_t size = frame(0).size();
    auto records = Parse(frame(size));
    ASSERT_EQ(records.size(), size);
    // A01 has a single item, so its value is carried from the first sample through to the 48th.
    EXPECT_EQ(records.back().m_A[1], "1");
    EXPECT_TRUE(Parse(frame(size + 1)).empty());
}

// While a live check runs, a batch frame must not call the answer callback, yet its record still
// has to reach the window. ParseDeviceFrame is called directly here so that the calls to the
// callback can be counted.
TEST_F(FrameTest, BatchLiveCheckNotReported) {
    g_LiveCheckRunning = true;
    int answers = 0;
    RecordingWindow window;
    ParseDeviceFrame(*window.Port(), "#STB:000123,456;T:1;D:1;TM:2403151230;A01:1;#",
                     [&](const std::string&) { ++answers; });
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(window.records.size(), 1u);
}

} // namespace
