// The record download: the judging of record replies, the query file's bytes from simulated
// loggers, the messages to the history view and the download bar, and loggers that never end.
#include "DownloadTestSupport.h"
#include "ScriptedRecordLogger.h"

#include "client/link/DeviceFrame.h"
#include "client/link/RecordDownload.h"
#include "platform/net/TcpConnection.h"
#include "tools/loggersim/NetFrame.h"
#include "tools/loggersim/NetSimulator.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using loggersim::FrameTime;
using loggersim::NetFault;

// Simulated records and query windows below mostly start from this moment. MakeRecords(kTen, 6, 5,
// ...) gives six records under interval code 5, one minute apart, so 10:00 to 10:05 on 5 March
// 2024. A window text such as "20240305100000" names the same moment, so moving one means moving
// the other.
const FrameTime kTen{2024, 3, 5, 10, 0, 0};

// ---- replies judged one by one

struct ReplyCase {
    const char* name;
    // The whole reply as the logger would send it, marks included, since cases such as
    // NoClosingMark turn on the frame itself and not on its fields.
    std::string text;
    RedeemReply outcome;
    // Whether the record belongs in the query file. This is separate from the outcome: a record
    // with a missing reading is Accepted but not written, and one before the window is written but
    // not Accepted.
    bool write;
    std::string nextRequest; // YYYYMMDDHHMM after the reply
};

class RedeemReplyTest : public LinkFixture, public ::testing::WithParamInterface<ReplyCase> {};

// Judges one reply without a socket: the logger's state is filled in by hand, as if its first
// request for 10:00 had just been sent, and ParseRedeemReply then changes that state in place. The
// checks after the call read what it left behind.
TEST_P(RedeemReplyTest, JudgesTheReply) {
    // Both IDs are in the book, so the OtherLogger case is refused because BBB002 is not the
    // logger that was asked, and not because the book lacks it. ZZZ999 covers the ID that the book
    // does not hold.
    AddIdsToBook({"AAA001", "BBB002"});
    const ReplyCase& c = GetParam();
    RedeemLogger logger;
    logger.deviceId = "AAA001";
    logger.requestText = "202403051000";
    logger.windowStart = *QueryLocalTime("202403051000");
    logger.windowEnd = *QueryLocalTime("202403051100");
    logger.requestTime = logger.windowStart;
    // Starts as the opposite of what is expected, so the check on it passes only if
    // ParseRedeemReply sets the flag itself, on refusals as well as on accepted replies.
    bool write = !c.write;
    EXPECT_EQ(ParseRedeemReply(logger, c.text, write), c.outcome);
    EXPECT_EQ(write, c.write);
    EXPECT_EQ(logger.requestText, c.nextRequest);
    // Only an Accepted reply counts as progress. A record before the window leaves the count at 0
    // even though it is written.
    EXPECT_EQ(logger.done, c.outcome == RedeemReply::Accepted ? 1 : 0);
}

// The next request is the record's own time plus the interval its D code stands for, cut to the
// minute. Code 2 is 900 seconds, so a record of 10:30:12 leads to 10:45:12 and the request text
// 202403051045; code 5 is 60 seconds, so 10:30:45 leads to 10:31. An outcome other than Accepted
// leaves the request at 10:00.
INSTANTIATE_TEST_SUITE_P(
    Replies, RedeemReplyTest,
    ::testing::Values(ReplyCase{"TenDigits", Std("TM:2403051000;T:1;D:1;A01:21.5;"), RedeemReply::Accepted,
                                true, "202403051005"},
                      ReplyCase{"TwelveDigitsLater", Std("TM:240305103012;T:1;D:2;A01:1;"),
                                RedeemReply::Accepted, true, "202403051045"},
                      ReplyCase{"SixteenCharacters", Std("TM:05-03-2024 10:30;T:1;D:5;A01:1;"),
                                RedeemReply::Accepted, true, "202403051031"},
                      ReplyCase{"NineteenCharacters", Std("TM:05-03-2024 10:30:45;T:1;D:5;A01:1;"),
                                RedeemReply::Accepted, true, "202403051031"},
                      ReplyCase{"MissingReadingAdvancesUnwritten",
                                Std("TM:2403051000;T:1;D:1;A00:1;A01:2;A02:99999;"), RedeemReply::Accepted,
                                false, "202403051005"},
                      ReplyCase{"IntervalZero", Std("TM:2403051000;T:1;D:0;A01:1;"), RedeemReply::Rejected,
                                false, "202403051000"},
                      ReplyCase{"IntervalUnknown", Std("TM:2403051000;T:1;D:7;A01:1;"), RedeemReply::Rejected,
                                false, "202403051000"},
                      ReplyCase{"IntervalMissing", Std("TM:2403051000;T:1;A01:1;"), RedeemReply::Rejected,
                                false, "202403051000"},
                      ReplyCase{"OtherLogger", Std("TM:2403051000;T:1;D:1;A01:1;", "BBB002"),
                                RedeemReply::Rejected, false, "202403051000"},
                      ReplyCase{"LoggerOutsideTheBook", Std("TM:2403051000;T:1;D:1;A01:1;", "ZZZ999"),
                                RedeemReply::Rejected, false, "202403051000"},
                      ReplyCase{"LiveKind", "#STA:AAA001,001;TM:2403051000;D:1;A01:1;#",
                                RedeemReply::Rejected, false, "202403051000"},
                      ReplyCase{"NoClosingMark", "#STD:AAA001,001;TM:2403051000;D:1;A01:1;",
                                RedeemReply::Rejected, false, "202403051000"},
                      ReplyCase{"ColonAtFour", "#ST:AAA001,001;TM:2403051000;D:1;#", RedeemReply::Rejected,
                                false, "202403051000"},
                      // Kept, but the request cannot move on from it: the logger is asked no further.
                      ReplyCase{"BeforeTheWindow", Std("TM:2403050900;T:1;D:1;A01:1;"),
                                RedeemReply::BeforeWindow, true, "202403051000"},
                      // These would otherwise be asked for again without end.
                      ReplyCase{"NoTime", Std("T:1;D:1;A01:1;"), RedeemReply::Last, false, "202403051000"},
                      ReplyCase{"TimeOfAnotherLength", Std("TM:24030510;T:1;D:1;A01:1;"), RedeemReply::Last,
                                false, "202403051000"},
                      ReplyCase{"MonthThirteen", Std("TM:2413051000;T:1;D:1;A01:1;"), RedeemReply::Last,
                                false, "202403051000"},
                      ReplyCase{"LettersInTime", Std("TM:24030510x0;T:1;D:1;A01:1;"), RedeemReply::Last,
                                false, "202403051000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, ABookRowWithoutAnIdAdmitsNoReply) {
    // As a hand edit leaves the address book: an empty row beside a logger's.
    ASSERT_TRUE(
        plat::WriteFileAtomic(plat::JoinPath(m_folder, "addressbook.xml"),
                              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n"
                              "<Records />\r\n<Records ID=\"AAA001\" Name=\"a\" />\r\n</HEALTHCHECK>\r\n"));
    // The file was written directly, so the book in memory knows nothing of it until this call.
    // The two checks that follow show that the row with an ID still loads although an empty row
    // stands before it.
    LoadDeviceBook();
    EXPECT_TRUE(IsBookDevice("AAA001"));
    EXPECT_FALSE(IsBookDevice(""));
    // The logger is left without an ID and the reply carries none either, so comparing the two
    // would find them equal. The refusal therefore has to come from the book, which must not count
    // an empty ID as one of its loggers.
    RedeemLogger logger;
    logger.windowStart = logger.requestTime = *QueryLocalTime("202403051000");
    logger.windowEnd = *QueryLocalTime("202403051100");
    bool write = false;
    EXPECT_EQ(ParseRedeemReply(logger, "#STD:,001;TM:2403051000;T:1;D:1;A01:1;#", write),
              RedeemReply::Rejected);
}

// Checks the numbers worked out from an accepted reply: how many records the window should hold,
// the interval in seconds, and the text of the request that follows.
TEST_F(LinkFixture, TheExpectedCountComesFromTheWindowAndTheInterval) {
    AddIdsToBook({"AAA001"});
    RedeemLogger logger;
    logger.deviceId = "AAA001";
    logger.windowStart = logger.requestTime = *QueryLocalTime("202403051000");
    logger.windowEnd = *QueryLocalTime("202403051100");
    bool write = false;
    ASSERT_EQ(ParseRedeemReply(logger, Std("TM:2403051000;T:1;D:2;A01:1;"), write), RedeemReply::Accepted);
    // Both ends of the window count: from 10:00 to 11:00 is 3600 seconds, and 3600 / 900 + 1 = 5
    // records, at 10:00, 10:15, 10:30, 10:45 and 11:00.
    EXPECT_EQ(logger.expected, 5);
    EXPECT_EQ(logger.interval, 900);
    logger.enquiryPassword = "123456";
    // The enquiry password stands in front of the mark, and the time after REDEEM has ten digits,
    // without the century: the record of 10:00 plus 15 minutes gives 2403051015.
    // ScriptedRecordLogger cuts out the same ten digits to look up its answer.
    EXPECT_EQ(RedeemRequest(logger), "123456#REDEEM240305101501#");
}

// One logger's replies in turn: the request follows the time of each record taken, and a record
// that leads back to a time asked already moves nothing.
TEST_F(LinkFixture, TheNextRequestFollowsTheRecordTaken) {
    AddIdsToBook({"AAA001"});
    RedeemLogger logger;
    logger.deviceId = "AAA001";
    logger.requestText = "202403050600";
    logger.windowStart = logger.requestTime = *QueryLocalTime("202403050600");
    logger.windowEnd = *QueryLocalTime("202403050700");
    // The steps share one logger and build on each other, so their order matters: a reply is Stale
    // only because of the times asked for in the steps before it. With D:1 each record leads to
    // the time five minutes after its own.
    const struct {
        const char* tm;
        RedeemReply outcome;
        const char* next;
    } steps[] = {
        {"2403050600", RedeemReply::Accepted, "202403050605"},
        {"2403050615", RedeemReply::Accepted, "202403050620"},
        // Asked for 06:20, the logger gives a record of 06:12 stored out of order: 06:20 is still
        // to come, so 06:17 is asked next, not 06:25.
        {"2403050612", RedeemReply::Accepted, "202403050617"},
        {"2403050612", RedeemReply::Stale, "202403050617"}, // the same again
        {"2403050615", RedeemReply::Stale, "202403050617"}, // one taken before: 06:20 was asked
        {"2403050620", RedeemReply::Accepted, "202403050625"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tm);
        bool write = false;
        EXPECT_EQ(ParseRedeemReply(logger, Std(std::string("TM:") + step.tm + ";T:1;D:1;A01:1;"), write),
                  step.outcome);
        // A stale record must not be written, or the query file would hold the same record twice.
        EXPECT_EQ(write, step.outcome == RedeemReply::Accepted);
        EXPECT_EQ(logger.requestText, step.next);
    }
    // Four of the six steps were accepted: 06:00, 06:15, 06:12 and 06:20. The two stale ones add
    // nothing to the count.
    EXPECT_EQ(logger.done, 4);
    // This keeps the time of the last stale record, 06:15, and the accepted 06:20 after it does
    // not clear it. The report for a logger that keeps going back names a record time in the same
    // way.
    EXPECT_EQ(logger.refusedRecord, *QueryLocalTime("202403050615"));
}

// ---- whole downloads

using Msg = RecordingMainWindow::Message;

// Follows one download from end to end: the bytes of the query file, the requests and
// acknowledgements the logger saw, the messages to the history view, and the progress bar. Six
// records are stored from 10:00 to 10:05, but the window ends at 10:03, so only the first four may
// arrive.
TEST_F(DownloadTest, WritesEveryRecordOfTheWindowAsReceived) {
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.intervalCode = 5; // 60 s
    logger.records = loggersim::MakeRecords(kTen, 6, 5, logger.reading);
    StartLoggers({logger});
    Query("AAA001", m_sim->ListenPort("AAA001"), "20240305100000", "20240305100300");
    HistoryQueryKind = 2;
    // Every request and reply is counted here: the program's own receive time-out, so that a
    // reply slowed by a loaded machine is waited for rather than asked for again.
    m_download->SetTimingForTest(5000, 2);
    ASSERT_TRUE(Run());

    const std::vector<loggersim::StoredRecord> inWindow(logger.records.begin(), logger.records.begin() + 4);
    // Compares the file byte for byte with the stored records, so a record that is reformatted,
    // reordered or repeated on its way to the file fails here.
    EXPECT_EQ(QueryFile(), Lines("AAA001", 5, inWindow));
    // The simulator counts an answer once it has sent it, which may be after the download read it.
    WaitUntil([&] { return m_sim->Stats("AAA001").redeemAnswered >= 4; });
    EXPECT_EQ(m_sim->Stats("AAA001").redeemAnswered, 4u);
    // One acknowledgement is expected for each record. The last may still be on its way when the
    // download has ended, which is why this waits instead of reading the count once.
    EXPECT_TRUE(WaitUntil([&] { return m_sim->Stats("AAA001").acksReceived == 4; }));
    EXPECT_FALSE(LiveFramesBlocked.load());
    // For query kind 2 the view first gets the command to show the list (1, 4) and then the
    // closing one (0, 3). The order matters because the first makes use of the finished file.
    EXPECT_EQ(HistoryCommands(), std::vector<Msg>({{WM_HISTORY_COMMAND, 1, 4}, {WM_HISTORY_COMMAND, 0, 3}}));
    // Idle only after the view has read the file.
    EXPECT_EQ(m_idleWhenTold, std::vector<bool>({false, false}));
    std::vector<Msg> bar;
    for (const auto& m : m_main.Of(WM_DOWNLOAD_PROGRESS))
        bar.push_back(m);
    const unsigned P = WM_DOWNLOAD_PROGRESS;
    // The range is sent again before each new position. It is 4 because the window of 180 seconds
    // at 60 seconds a record holds 180 / 60 + 1 records, so the last position fills the bar before
    // it is hidden.
    EXPECT_EQ(bar, std::vector<Msg>({{P, DownloadBarShow, 0},
                                     {P, DownloadBarPosition, 0},
                                     {P, DownloadBarRange, 4},
                                     {P, DownloadBarPosition, 1},
                                     {P, DownloadBarRange, 4},
                                     {P, DownloadBarPosition, 2},
                                     {P, DownloadBarRange, 4},
                                     {P, DownloadBarPosition, 3},
                                     {P, DownloadBarRange, 4},
                                     {P, DownloadBarPosition, 4},
                                     {P, DownloadBarHide, 0}}));
}

// The request for 10:00 is answered with the record of 10:30, the first one stored. The next
// request must then be for 10:35 and not 10:05, or the count of requests would grow by the empty
// stretch in between.
TEST_F(DownloadTest, AFirstRecordLateInTheWindowMovesTheRequestToIt) {
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.intervalCode = 1; // 300 s
    logger.records = loggersim::MakeRecords(kTen.AddSeconds(1800), 10, 1, logger.reading);
    StartLoggers({logger});
    Query("AAA001", m_sim->ListenPort("AAA001"), "20240305100000", "20240305110000");
    ASSERT_TRUE(Run());
    // 10:30 to 11:00, one request each; the request after 11:00 lies outside the window.
    const std::vector<loggersim::StoredRecord> inWindow(logger.records.begin(), logger.records.begin() + 7);
    EXPECT_EQ(QueryFile(), Lines("AAA001", 1, inWindow));
    // From 10:30 to 11:00 at 300 seconds a record is 1800 / 300 + 1 = 7 records. The request for
    // 10:00 brought the first of them, so there is no extra one.
    EXPECT_EQ(RequestsReceived("AAA001"), 7u);
}

TEST_F(DownloadTest, ARecordWithAMissingReadingAdvancesButIsNotWritten) {
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.intervalCode = 5;
    logger.records = loggersim::MakeRecords(kTen, 3, 5, logger.reading);
    // 99999 stands for a reading the logger does not have. It is put in the middle record of
    // three, so the test also shows that the download carries on to the one after it.
    logger.records[1].reading.analog[1] = "99999";
    StartLoggers({logger});
    Query("AAA001", m_sim->ListenPort("AAA001"), "20240305100000", "20240305100200");
    ASSERT_TRUE(Run());
    EXPECT_EQ(QueryFile(), Lines("AAA001", 5, {logger.records[0], logger.records[2]}));
    // The last message hides the bar, so the one before it holds the final position. That is 3 and
    // not 2, because the unwritten record still counts as done.
    EXPECT_EQ(m_main.Of(WM_DOWNLOAD_PROGRESS)[m_main.Of(WM_DOWNLOAD_PROGRESS).size() - 2].lParam, 3);
}

struct FaultCase {
    const char* name;
    NetFault fault;
    std::size_t lines;    // of the first logger's two records
    std::size_t requests; // the first logger received
    bool told;            // the view is told the first logger was left
};

class DownloadFaultTest : public DownloadTest, public ::testing::WithParamInterface<FaultCase> {};

// Two loggers are read in one download, the first with a fault and the second without. Whatever
// the first does, the second's two records must follow in the file, directly after the lines the
// first managed to give.
TEST_P(DownloadFaultTest, TheNextLoggerIsReadWhateverTheFirstDoes) {
    const FaultCase& c = GetParam();
    loggersim::NetLogger first = MakeLogger("AAA001");
    first.intervalCode = 5;
    first.records = loggersim::MakeRecords(kTen, 2, 5, first.reading);
    first.fault = c.fault;
    loggersim::NetLogger second = MakeLogger("BBB002");
    second.intervalCode = 5;
    second.records = loggersim::MakeRecords(kTen, 2, 5, second.reading);
    StartLoggers({first, second});
    Query("AAA001", m_sim->ListenPort("AAA001"), "20240305100000", "20240305100100");
    Query("BBB002", m_sim->ListenPort("BBB002"), "20240305100000", "20240305100100");
    ASSERT_TRUE(Run());
    std::string expected;
    if (c.lines > 0)
        expected =
            Lines("AAA001", 5, {first.records.begin(), first.records.begin() + static_cast<long>(c.lines)});
    expected += Lines("BBB002", 5, second.records);
    EXPECT_EQ(QueryFile(), expected);
    // Two requests are enough for a logger that answers, since the window ends at 10:01 and the
    // next time, 10:02, lies outside it. A logger that gives nothing usable gets the same request
    // four times.
    EXPECT_EQ(RequestsReceived("AAA001"), c.requests);
    // The count is one for the whole download and not one for each logger left, because the
    // reasons are gathered into a single text.
    EXPECT_EQ(m_main.reports.size(), c.told ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadFaultTest,
                         ::testing::Values(FaultCase{"Plain", NetFault::None, 2, 2, false},
                                           // Four sends of the same request, then the logger is left.
                                           FaultCase{"NoAnswer", NetFault::NoAnswer, 0, 4, true},
                                           FaultCase{"Mute", NetFault::SilentConnection, 0, 4, true},
                                           FaultCase{"Garbage", NetFault::Garbage, 0, 4, true},
                                           FaultCase{"Split", NetFault::SplitFrame, 2, 2, false},
                                           // Each reply twice in one send is still one record.
                                           FaultCase{"Double", NetFault::TwoFrames, 2, 2, false},
                                           FaultCase{"Slow", NetFault::SlowAnswer, 2, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
    const char* name;
    int kind;
    // The messages expected at the history view, in order.
    std::vector<Msg> told;
};

class DownloadKindTest : public DownloadTest, public ::testing::WithParamInterface<KindCase> {};

// The query kind decides what happens once the file is complete: kind 0 loads it into a record
// list, the others leave the lists alone, and the message before the closing one differs by kind.
TEST_P(DownloadKindTest, TellsTheViewByTheQueryKind) {
    const KindCase& c = GetParam();
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.intervalCode = 5;
    logger.records = loggersim::MakeRecords(kTen, 2, 5, logger.reading);
    StartLoggers({logger});
    Query("AAA001", m_sim->ListenPort("AAA001"), "20240305100000", "20240305100100");
    HistoryQueryKind = c.kind;
    // Picks the record list that kind 0 fills, here g_RecvMsgLists[4].
    CurrentHistoryProfile = 4;
    ASSERT_TRUE(Run());
    EXPECT_EQ(HistoryCommands(), c.told);
    // The download must not yet count as idle while the view is being told, since the view may
    // still be reading the query file and a new download would replace it.
    for (bool idle : m_idleWhenTold)
        EXPECT_FALSE(idle);
    const auto& list = g_RecvMsgLists[4];
    if (c.kind == 0) {
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[1].m_deviceId, "AAA001");
        EXPECT_EQ(list[1].m_uploadDate, "05/03/2024");
        EXPECT_EQ(list[1].m_uploadTime, "10:01:00");
        // The simulator numbers its channels from A01, so its first analog value lands in slot 1
        // and slot 0 is not used. The logger has two values, which leaves slot 3 marked as not
        // present.
        EXPECT_EQ(list[1].m_analog[1].m_value, "21.5");
        EXPECT_EQ(list[1].m_analog[2].m_value, "3.20");
        EXPECT_EQ(list[1].m_analog[3].m_present, 0);
    } else {
        EXPECT_TRUE(list.empty());
    }
}

const unsigned H = WM_HISTORY_COMMAND;
// Each kind ends with the closing command (0, 3). Before it, kind 0 sends the (0, 0) that comes
// from loading the record list, kinds 1 and 2 send their own command, and kind 3 sends nothing
// more.
INSTANTIATE_TEST_SUITE_P(Kinds, DownloadKindTest,
                         ::testing::Values(KindCase{"Panes", 0, {{H, 0, 0}, {H, 0, 3}}},
                                           KindCase{"Chart", 1, {{H, 1, 5}, {H, 0, 3}}},
                                           KindCase{"List", 2, {{H, 1, 4}, {H, 0, 3}}},
                                           KindCase{"DataService", 3, {{H, 0, 3}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the link stopped before the start, the download still has to run to its end: no connection
// is opened, live frames are let through, and the view gets its closing command so that it does
// not go on waiting.
TEST_F(DownloadTest, WithTheActiveLinkStoppedNoLoggerIsAskedAndTheViewIsStillTold) {
    loggersim::NetLogger logger = MakeLogger("AAA001");
    logger.records = loggersim::MakeRecords(kTen, 2, 1, logger.reading);
    StartLoggers({logger});
    Query("AAA001", m_sim->ListenPort("AAA001"), "20240305100000", "20240305110000");
    // Leaves a line from an earlier download in the query file. The file has to be gone
    // afterwards, or those old records would pass for the result of this query.
    AppendQueryLine("left from before");
    g_ActiveLinkRunning = false;
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_sim->Stats("AAA001").connectionsAccepted, 0u);
    EXPECT_FALSE(plat::FileExists(QueryFilePath()));
    EXPECT_EQ(HistoryCommands(), std::vector<Msg>({{H, 0, 3}}));
    EXPECT_FALSE(LiveFramesBlocked.load());
}

TEST_F(DownloadTest, LoggersWithoutChannelNamesOrAReachablePortAreSkipped) {
    loggersim::NetLogger logger = MakeLogger("CCC003");
    logger.intervalCode = 5;
    logger.records = loggersim::MakeRecords(kTen, 1, 5, logger.reading);
    StartLoggers({logger});
    AddToBook(MakeLogger("AAA001"), 0, false);
    AddToBook(MakeLogger("BBB002"), 0);
    // The query names a port where CCC003 does listen, so if AAA001 were contacted in spite of its
    // missing channel names, the connection would show up in the simulator's count below.
    Query("AAA001", m_sim->ListenPort("CCC003"), "20240305100000", "20240305100000"); // no channel names
    Query("BBB002", FreeTcpPort(), "20240305100000", "20240305100000");               // nobody listens
    Query("CCC003", m_sim->ListenPort("CCC003"), "20240305100000", "20240305100000");
    ASSERT_TRUE(Run());
    EXPECT_EQ(QueryFile(), Lines("CCC003", 5, logger.records));
    // The one connection is CCC003's own. AAA001 was passed over before anything was opened.
    EXPECT_EQ(m_sim->Stats("CCC003").connectionsAccepted, 1u);
}

// The view may be closed while a download is under way or waiting. The run must then still finish,
// with no message sent.
TEST_F(DownloadTest, WithoutAViewWindowNothingIsSentToIt) {
    m_download->historyView.reset();
    g_ActiveLinkRunning = false;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(HistoryCommands().empty());
}

using ScriptedLogger = ScriptedRecordLogger;

// Six loggers in one download, each with its own way of answering. It checks that the file keeps
// each record once, in the order the loggers were queried, and that the report names only those
// that left part of the range unread.
TEST_F(DownloadTest, EveryRecordALoggerHoldsIsKeptOnceAndOnlyRealGapsAreTold) {
    AddIdsToBook({"AAA001", "BBB002", "CCC003", "DDD004", "EEE005", "FFF006"});
    // Five minutes apart, across midnight, with one record stored out of order: asked for 23:50
    // it gives 23:47, and 23:50 comes when 23:52 is asked for.
    const std::string a1 = Record("AAA001", "2403052340", "1"), a2 = Record("AAA001", "2403052345", "2"),
                      a3 = Record("AAA001", "2403052347", "3"), a4 = Record("AAA001", "2403052350", "4"),
                      a5 = Record("AAA001", "2403052355", "5"), a6 = Record("AAA001", "2403060000", "6");
    // The keys are the times asked for and not the times of the records. Each follows from the
    // record before it: 23:47 plus five minutes asks for 23:52, which brings 23:50, and that leads
    // to 23:55. The step from 23:55 to 00:00 also changes the date.
    ScriptedLogger outOfOrder(std::map<std::string, std::string>{{"2403052340", a1},
                                                                 {"2403052345", a2},
                                                                 {"2403052350", a3},
                                                                 {"2403052352", a4},
                                                                 {"2403052355", a5},
                                                                 {"2403060000", a6}});
    // The first record it gives lies before the window.
    const std::string b1 = Record("BBB002", "2403052335", "7");
    ScriptedLogger beforeWindow(std::map<std::string, std::string>{{"2403052340", b1}});
    // One record, then junk and a frame too long for a reply.
    const std::string c1 = Record("CCC003", "2403052340", "8");
    // Changed only on the logger's own thread. It is declared before the logger that uses it, so
    // it outlives that thread, which is joined when the logger is destroyed.
    int junk = 0;
    ScriptedLogger unreadable([&](const std::string& asked) {
        if (asked == "2403052340")
            return c1;
        // Odd calls give text that is no frame, even calls a frame with no closing mark that is
        // longer than a reply may be. Both have to count against the same four tries for 23:45.
        return ++junk % 2 ? std::string("garbage!") : "#STD:CCC003,001;TM:" + asked + std::string(60000, 'x');
    });
    // Nothing newer than 23:45: silent for later times, as a logger is for a time past its newest
    // record. It has given all it holds.
    const std::string d1 = Record("DDD004", "2403052340", "9"), d2 = Record("DDD004", "2403052345", "10");
    ScriptedLogger newestInside(std::map<std::string, std::string>{{"2403052340", d1}, {"2403052345", d2}});
    ScriptedLogger silent(std::map<std::string, std::string>{});
    // Its first record whatever is asked.
    const std::string f1 = Record("FFF006", "2403052340", "11");
    ScriptedLogger goesBack([&](const std::string&) { return f1; });
    Query("AAA001", outOfOrder.Port(), "20240305234000", "20240306000000");
    Query("BBB002", beforeWindow.Port(), "20240305234000", "20240306000000");
    Query("CCC003", unreadable.Port(), "20240305234000", "20240306000000");
    Query("DDD004", newestInside.Port(), "20240305234000", "20240306000000");
    Query("EEE005", silent.Port(), "20240305234000", "20240306000000");
    Query("FFF006", goesBack.Port(), "20240305234000", "20240306000000");
    ASSERT_TRUE(Run());

    std::string expected;
    // A record is followed by two carriage returns and a line feed in the file, and the expected
    // text has to carry the same bytes.
    for (const std::string& line : {a1, a2, a3, a4, a5, a6, b1, c1, d1, d2, f1})
        expected += line + "\r\r\n";
    EXPECT_EQ(QueryFile(), expected);
    // Six requests for six records: after 00:00 the next time would be 00:05, outside the window,
    // so nothing more is asked.
    EXPECT_EQ(outOfOrder.requests.load(), 6);
    EXPECT_EQ(beforeWindow.requests.load(), 1);
    // Two requests are answered, then the one for 23:50 is sent four times without an answer.
    // Silence after at least one record means the logger has no newer one, so DDD004 is not in the
    // report.
    EXPECT_EQ(newestInside.requests.load(), 2 + 4);
    EXPECT_EQ(silent.requests.load(), 4);
    // The first request brings the record and moves on to 23:45. The same record then comes back
    // four times as stale, and the logger is left.
    EXPECT_EQ(goesBack.requests.load(), 1 + 4);
    // One text with one line for each logger left. The time given is the request that could not be
    // met: 23:40 where the request never moved, 23:45 where a first record had been taken.
    EXPECT_EQ(m_main.reports,
              std::vector<std::string>(
                  {"Logger BBB002 was not read from 05/03/2024 23:40 on (it answered with a record of "
                   "05/03/2024 23:35, before the range).\n"
                   "Logger CCC003 was not read from 05/03/2024 23:45 on (a reply that could not be read).\n"
                   "Logger EEE005 was not read from 05/03/2024 23:40 on (no answer).\n"
                   "Logger FFF006 was not read from 05/03/2024 23:45 on (it answered with its record of "
                   "05/03/2024 23:40, not a newer one)."}));
}

TEST_F(DownloadTest, ALoggerThatGaveItsNewestRecordIsNotReported) {
    AddIdsToBook({"AAA001"});
    // The range ends at the newest record, or goes on past it with nothing more stored.
    const std::string a1 = Record("AAA001", "2403051000", "1"), a2 = Record("AAA001", "2403051005", "2");
    for (const char* end : {"20240305100500", "20240305103000"}) {
        SCOPED_TRACE(end);
        // The main window is kept between the two passes, so a report from the first would
        // otherwise be taken for one of the second.
        m_main.reports.clear();
        ScriptedLogger logger(std::map<std::string, std::string>{{"2403051000", a1}, {"2403051005", a2}});
        Query("AAA001", logger.Port(), "20240305100000", end);
        ASSERT_TRUE(Run());
        // The same two lines are expected on both passes, so the second download has to start the
        // file afresh and not add to it.
        EXPECT_EQ(QueryFile(), a1 + "\r\r\n" + a2 + "\r\r\n");
        // With the end at 10:05 the next request, 10:10, is outside the window and is not sent.
        // With the end at 10:30 it is sent and goes unanswered, which is taken as the end of what
        // the logger holds.
        EXPECT_TRUE(m_main.reports.empty());
    }
}

// Three loggers fail for three different causes, and a closing sentence is added because no record
// came at all. No query file is left behind in that case.
TEST_F(DownloadTest, ADownloadThatGotNothingSaysSo) {
    AddIdsToBook({"AAA001", "BBB002"});
    AddToBook(MakeLogger("CCC003"), 0, false);
    ScriptedLogger silent(std::map<std::string, std::string>{});
    Query("AAA001", silent.Port(), "20240305100000", "20240305110000");
    Query("BBB002", FreeTcpPort(), "20240305100000", "20240305110000");
    Query("CCC003", silent.Port(), "20240305120000", "20240305130000");
    ASSERT_TRUE(Run());
    EXPECT_FALSE(plat::FileExists(QueryFilePath()));
    EXPECT_EQ(m_main.reports,
              std::vector<std::string>(
                  {"Logger AAA001 was not read from 05/03/2024 10:00 on (no answer).\n"
                   "Logger BBB002 was not read from 05/03/2024 10:00 on (no connection).\n"
                   "Logger CCC003 was not read from 05/03/2024 12:00 on (it has no channel names).\n"
                   "The download brought no record."}));
}

// A logger that was not asked because the link was stopped is still reported, from the start of
// its window.
TEST_F(DownloadTest, AStoppedLinkTellsTheLoggersNotRead) {
    AddIdsToBook({"AAA001"});
    Query("AAA001", FreeTcpPort(), "20240305100000", "20240305110000");
    g_ActiveLinkRunning = false;
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_main.reports,
              std::vector<std::string>(
                  {"Logger AAA001 was not read from 05/03/2024 10:00 on (the link was stopped).\n"
                   "The download brought no record."}));
}

struct EndlessCase {
    const char* name;
    std::string reply;
    // How many requests the logger should have read, or 0 to leave the number unchecked.
    int requests;
    std::size_t lines;
    // The end of the report's first line, from the time onwards; the test puts the logger's name
    // in front.
    std::string why;
};

class EndlessLoggerTest : public DownloadTest, public ::testing::WithParamInterface<EndlessCase> {};

// The logger gives the same answer whatever time is asked. The download has to leave it after a
// limited number of requests, keep its record at most once, and say why it left.
TEST_P(EndlessLoggerTest, ALoggerThatNeverMovesOnIsLeft) {
    const EndlessCase& c = GetParam();
    AddIdsToBook({"AAA001"});
    ScriptedLogger logger([&c](const std::string&) { return c.reply; });
    Query("AAA001", logger.Port(), "20240305100000", "20240305110000");
    ASSERT_TRUE(Run());
    // Requests sent while a long reply is still being taken reach the logger in one read.
    if (c.requests > 0) {
        EXPECT_EQ(logger.requests.load(), c.requests);
    }
    std::string expected;
    for (std::size_t i = 0; i < c.lines; ++i)
        expected += c.reply + "\r\r\n";
    EXPECT_EQ(QueryFile(), expected);
    ASSERT_EQ(m_main.reports.size(), 1u);
    // Only the first line is compared, because a download that brought nothing adds a second line
    // saying so. Where there is no second line, find gives npos and substr returns the whole text.
    EXPECT_EQ(m_main.reports[0].substr(0, m_main.reports[0].find('\n')),
              "Logger AAA001 was not read from " + c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Endless, EndlessLoggerTest,
    // The same record again brings nothing new: four sends, then the logger is left, its one
    // record kept once.
    ::testing::Values(
        EndlessCase{"BeforeTheWindow", Std("TM:2403050900;T:1;D:1;A01:1;"), 1, 1,
                    "05/03/2024 10:00 on (it answered with a record of 05/03/2024 09:00, before "
                    "the range)."},
        EndlessCase{"AlwaysTheFirstRecord", Std("TM:2403051000;T:1;D:1;A01:1;"), 5, 1,
                    "05/03/2024 10:05 on (it answered with its record of 05/03/2024 10:00, not "
                    "a newer one)."},
        EndlessCase{"NoTime", Std("T:1;D:1;A01:1;"), 1, 0, "05/03/2024 10:00 on (a record without a time)."},
        EndlessCase{"Junk", "+OK ready\r\n", 4, 0, "05/03/2024 10:00 on (a reply that could not be read)."},
        // Longer than a reply may be: the frame never ends within what is read.
        EndlessCase{"FrameTooLong", "#STD:AAA001,001;TM:2403051000;" + std::string(60000, '1') + "#", 0, 0,
                    "05/03/2024 10:00 on (a reply that could not be read)."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reading the query file into the record list

TEST_F(DownloadTest, LoadingTheFileTakesEveryTimeFormAndTheAnalogValues) {
    // The four lines cover the forms a stored time can take: ten digits without seconds, the
    // written-out date with seconds, a time that cannot exist, and twelve digits. The fourth also
    // has a channel with no value.
    AppendQueryLine("#STD:AAA001,001;TM:2403051000;T:1;D:1;A00:0.5;A01:21.5;#");
    AppendQueryLine("#STD:BBB002,001;TM:05-03-2024 10:07:30;T:1;D:1;A28:9;#");
    AppendQueryLine("#STD:CCC003,001;TM:2403052500;D:1;#"); // hour 25: no time
    AppendQueryLine("#STD:DDD004,001;TM:240305100059;A02:;#");
    LoadQueryIntoPaneList(2, m_main.Port());
    const auto& list = g_RecvMsgLists[2];
    // The line with hour 25 still becomes an entry, with its time left empty, so the list has as
    // many entries as the file has lines.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].m_deviceId, "AAA001");
    EXPECT_EQ(list[0].m_uploadDate, "05/03/2024");
    EXPECT_EQ(list[0].m_uploadTime, "10:00:00");
    EXPECT_EQ(list[0].m_analog[0].m_value, "0.5");
    // Presence is kept apart from the value: a channel missing from the line has m_present 0,
    // while "A02:;" in the fourth line gives m_present 1 with an empty value.
    EXPECT_EQ(list[0].m_analog[1].m_present, 1);
    EXPECT_EQ(list[0].m_analog[2].m_present, 0);
    EXPECT_EQ(list[1].m_uploadDate, "05/03/2024");
    EXPECT_EQ(list[1].m_uploadTime, "10:07:30");
    EXPECT_EQ(list[1].m_analog[28].m_value, "9");
    EXPECT_EQ(list[2].m_uploadTime, "");
    EXPECT_EQ(list[3].m_uploadTime, "10:00:59");
    EXPECT_EQ(list[3].m_analog[2].m_present, 1);
    EXPECT_EQ(list[3].m_analog[2].m_value, "");
    EXPECT_EQ(HistoryCommands(), std::vector<Msg>({{H, 0, 0}}));
}

// With no query file there is nothing to show, so even the (0, 0) command that follows a normal
// load is left out.
TEST_F(DownloadTest, LoadingAMissingFileAddsNothingAndSendsNothing) {
    LoadQueryIntoPaneList(0, m_main.Port());
    EXPECT_TRUE(g_RecvMsgLists[0].empty());
    EXPECT_TRUE(HistoryCommands().empty());
}

} // namespace
