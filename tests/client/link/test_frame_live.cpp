// Live frames: text in, records to the live view out.
#include "FrameTestSupport.h"

#include "client/link/FrameText.h"

#include <atomic>
#include <thread>

namespace {

// Feeds frame texts to the parser and checks which records reach the live view and what they hold.
// The first table compares one summary line per record, so an empty list means the frame sends
// nothing; the second covers the time field and its fallback. The other tests look at single
// fields, at the two flags that change how a frame is treated, and at delivery from a worker
// thread.
struct LiveCase {
    const char* name;
    std::string text;
    std::vector<std::string> records; // Summary() of each record sent
};

// GoogleTest prints a failing parameter through this operator; the generated test names hold only
// an index.
std::ostream& operator<<(std::ostream& os, const LiveCase& c) {
    return os << c.name;
}

class LiveFrameTest : public FrameTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveFrameTest, Records) {
    EXPECT_EQ(Summaries(GetParam().text), GetParam().records);
}

// Ends with a semicolon so that a case can append its fields directly.
const std::string Head = "#STA:000123,456;TM:2403151230;";

// A summary holds kind, id, date, time, A values, P values, K and O between bars, so "A1=1|||" is
// one A value and nothing after it. Of the 40 digits given for K the first 28 remain, of the ten
// for O the first eight. The 99999 rule needs the exact text: " 99999" with a blank and "999990"
// are ordinary values.
INSTANTIATE_TEST_SUITE_P(
    Frames, LiveFrameTest,
    ::testing::Values(LiveCase{"AllFields",
                               Head + "A01:12.5;A02:-3;A11:7;P01:100;P08:8;K01:1010;O01:01;#",
                               {"STA|000123|15-03-2024|12:30:00|A1=12.5,A2=-3,A11=7|P1=100,P8=8|1010|01"}},
                      LiveCase{"FieldOrderDoesNotMatter",
                               "#STH:ABC001,456;O01:1;A03:x;TM:240315123045;K01:0;#",
                               {"STH|ABC001|15-03-2024|12:30:45|A3=x||0|1"}},
                      LiveCase{"KindSTG",
                               "#STG:000123,456;TM:2403151230;A01:1;#",
                               {"STG|000123|15-03-2024|12:30:00|A1=1|||"}},
                      LiveCase{"OnlyChannels1To11And1To8Read",
                               Head + "A00:0;A12:12;P00:0;P09:9;A05:5;#",
                               {"STA|000123|15-03-2024|12:30:00|A5=5|||"}},
                      LiveCase{"ValueWithoutSemicolonIsNotRead",
                               Head + "A01:1;A02:2#",
                               {"STA|000123|15-03-2024|12:30:00|A1=1|||"}},
                      LiveCase{"ValuesTakenUnchanged",
                               Head + "A01: 1.50 ;A02:NULL;#",
                               {"STA|000123|15-03-2024|12:30:00|A1= 1.50 ,A2=NULL|||"}},
                      LiveCase{"DigitalAndRelaysCappedAt28And8",
                               Head + "K01:1234567890123456789012345678901234567890;O01:1234567890;#",
                               {"STA|000123|15-03-2024|12:30:00|||1234567890123456789012345678|12345678"}},
                      // A missing reading drops the whole frame, whatever the other channels hold.
                      LiveCase{"A05Reads99999", Head + "A01:1;A05:99999;A06:6;#", {}},
                      LiveCase{"A11Reads99999", Head + "A11:99999;#", {}},
                      LiveCase{"A01Reads99999", Head + "A01:99999;#", {}},
                      LiveCase{"NearMissesOf99999Kept",
                               Head + "A01:999990;A02: 99999;A03:9999;#",
                               {"STA|000123|15-03-2024|12:30:00|A1=999990,A2= 99999,A3=9999|||"}},
                      LiveCase{"99999OutsideA01ToA11Kept",
                               Head + "A12:99999;A00:99999;P01:99999;#",
                               {"STA|000123|15-03-2024|12:30:00||P1=99999||"}},
                      LiveCase{"NotInAddressBook", "#STA:000999,456;TM:2403151230;A01:1;#", {}},
                      LiveCase{"IdComparedExactly", "#STA:abc001,456;TM:2403151230;A01:1;#", {}},
                      LiveCase{"IdWithBlank", "#STA: 000123,456;TM:2403151230;A01:1;#", {}},
                      LiveCase{"FourthCharacterColon", "#ST:000123,456;A01:1;#", {}},
                      LiveCase{"LineEndAfterClosingHash", Head + "A01:1;#\r\n", {}},
                      LiveCase{"BlankAfterClosingHash", Head + "A01:1;# ", {}},
                      LiveCase{"NoClosingHash", Head + "A01:1;", {}},
                      LiveCase{"RecordDownloadReply", "#STD:000123,456;TM:2403151230;A01:1;#", {}},
                      LiveCase{"StatusKind", "#STS:000123,456;TM:2403151230;A01:1;#", {}},
                      LiveCase{"LowerCaseKind", "#sta:000123,456;TM:2403151230;A01:1;#", {}}));

// The 456 of the head is expected only in its display form. The frame has no K or O field, so
// those stay empty too.
TEST_F(FrameTest, LiveRecordCarriesDisplayCodeAndLeavesOtherFieldsEmpty) {
    auto records = Parse(Head + "A01:1;#");
    ASSERT_EQ(records.size(), 1u);
    const tagdatastruct& r = records[0];
    EXPECT_EQ(r.m_clientCode, DeviceDisplayCode("456"));
    EXPECT_TRUE(r.m_deviceName.empty());
    EXPECT_TRUE(r.m_deviceType.empty());
    EXPECT_TRUE(r.m_voltage.empty());
    EXPECT_TRUE(r.m_arrivalTime.empty());
    EXPECT_TRUE(r.m_K[0].empty());
    EXPECT_TRUE(r.m_O[0].empty());
    for (const auto& ac : r.m_AC)
        EXPECT_TRUE(ac.empty());
}

// An empty tm still writes the field, as "TM:;", so a missing field and an empty one are separate
// cases with the same fallback.
struct TimeCase {
    const char* tm; // nullptr: no TM field
    const char* date;
    const char* time;
};

class LiveTimeTest : public FrameTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(LiveTimeTest, UploadDateAndTime) {
    const TimeCase& c = GetParam();
    std::string text = "#STA:000123,456;";
    // A null pointer must not be appended to a std::string, so the field is left out instead.
    if (c.tm)
        text += std::string("TM:") + c.tm + ";";
    text += "A01:1;#";
    auto records = ParseAtFixedNow(text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_uploadDate, c.date);
    EXPECT_EQ(records[0].m_uploadTime, c.time);
}

// Accepted are 10 or 12 digits starting with a two-digit year, and 16 or 19 characters starting
// with the day. A wrong length, a letter among the digits, month 13, hour 24 or second 60 makes
// the whole field unusable, and date and time are then replaced together.
INSTANTIATE_TEST_SUITE_P(
    Forms, LiveTimeTest,
    ::testing::Values(TimeCase{"2403151230", "15-03-2024", "12:30:00"},
                      TimeCase{"240315123045", "15-03-2024", "12:30:45"},
                      TimeCase{"15/03/2024 12:30", "15-03-2024", "12:30:00"},
                      TimeCase{"15/03/1924 12:30:45", "15-03-2024", "12:30:45"}, // the century is always 20
                      TimeCase{"15.03.2024T12h30m45", "15-03-2024", "12:30:45"}, // separators not examined
                      // Without a usable time the record carries the moment of the parse.
                      TimeCase{nullptr, "04-07-2023", "05:06:07"}, TimeCase{"", "04-07-2023", "05:06:07"},
                      TimeCase{"24031512", "04-07-2023", "05:06:07"},
                      TimeCase{"2403151230451", "04-07-2023", "05:06:07"},
                      // Not a time: kept, it would sort after every real one.
                      TimeCase{"ZZ-ZZ-ZZZZ ZZ:ZZ:ZZ", "04-07-2023", "05:06:07"},
                      TimeCase{"24031512x0", "04-07-2023", "05:06:07"},
                      TimeCase{"15-13-2024 12:30", "04-07-2023", "05:06:07"},
                      TimeCase{"15-03-2024 24:30:00", "04-07-2023", "05:06:07"},
                      TimeCase{"15-03-2024 12:30:60", "04-07-2023", "05:06:07"}));

TEST_F(FrameTest, LiveTimeIsLookedUpWithLeadingSemicolon) {
    // "XTM:" is not the time field; the later ";TM:" is.
    auto records = ParseAtFixedNow("#STA:000123,456;XTM:2001010101;TM:2403151230;A01:1;#");
    ASSERT_EQ(records.size(), 1u);
    // A match inside "XTM:" would give 01:01:00 and no match at all 05:06:07, so this value shows
    // which field was read.
    EXPECT_EQ(records[0].m_uploadTime, "12:30:00");
}

TEST_F(FrameTest, LiveFramesDroppedWhileDownloadRuns) {
    LiveFramesBlocked = true;
    EXPECT_TRUE(Parse(Head + "A01:1;#").empty());
    LiveFramesBlocked = false;
    // The same frame passes once the flag is down, so the flag alone caused the drop.
    EXPECT_EQ(Parse(Head + "A01:1;#").size(), 1u);
}

TEST_F(FrameTest, LiveCheckAnswerReportedForSTAOnly) {
    std::vector<std::string> answered;
    auto answer = [&](const std::string& id) { answered.push_back(id); };
    RecordingWindow window;
    ParseDeviceFrame(*window.Port(), Head + "A01:1;#", answer);
    EXPECT_TRUE(answered.empty()); // no Live Check runs

    // The next call repeats the frame just sent, so the report it brings is due to this flag.
    g_LiveCheckRunning = true;
    ParseDeviceFrame(*window.Port(), Head + "A01:1;#", answer);
    ParseDeviceFrame(*window.Port(), "#STH:ABC001,456;A01:1;#", answer);
    ParseDeviceFrame(*window.Port(), "#STA:000999,456;A01:1;#", answer);     // not in the book
    ParseDeviceFrame(*window.Port(), "#STA:ABC001,456;A01:99999;#", answer); // answered, dropped
    EXPECT_EQ(answered, (std::vector<std::string>{"000123", "ABC001"}));
    // Two records come from the 000123 frame, sent before and during the check, and one from the
    // STH frame. The unknown logger and the 99999 reading send none.
    EXPECT_EQ(window.records.size(), 3u);
}

TEST_F(FrameTest, WorkerThreadWaitsForLiveView) {
    // The link threads parse on their own thread; each record reaches the window on the UI
    // thread while the worker waits, and is copied there.
    RecordingWindow window;
    auto port = window.Port();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            ParseDeviceFrame(*port, Head + "A01:" + std::to_string(i) + ";#");
        done = true;
    });
    // Joining straight away would hang: the worker waits for this thread to take each record,
    // which happens only while it pumps messages.
    ASSERT_TRUE(plat::WaitPumping([&] { return done.load(); }, 10000));
    worker.join();
    ASSERT_EQ(window.records.size(), 3u);
    // Each frame carried its own number in A01, so the values 0, 1, 2 show that the order was kept
    // and no record was overwritten by a later one.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.records[i].m_A[1], std::to_string(i));
}

} // namespace
