// The record download reading several loggers at once: the query file kept in the loggers'
// order (lines kept apart in memory or in a file of their own), the bar over all loggers, the
// same file and notices as one logger after another, and a stopped link ending every read.
#include "DownloadTestSupport.h"
#include "ScriptedRecordLogger.h"

#include "client/link/DownloadProgress.h"
#include "client/link/OrderedQueryFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using Msg = RecordingMainWindow::Message;

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- the query file of several loggers

struct OrderCase {
    const char* name;
    std::size_t budget;
    bool spills;
};

class OrderedQueryFileTest : public ClientFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderedQueryFileTest, LinesGoToTheFileLoggerAfterLoggerWhateverOrderTheyCome) {
    const OrderCase& c = GetParam();
    const std::string path = plat::JoinPath(m_folder, "Tmp_Query.txt");
    OrderedQueryFile file(path, 3, c.budget);
    std::vector<std::string> lines[3];
    auto append = [&](std::size_t logger, std::string text) {
        file.Append(logger, text);
        lines[logger].push_back(std::move(text));
        EXPECT_LE(file.HeldBytes(), c.budget);
    };
    auto expected = [&](std::size_t upTo, std::size_t headLines) {
        std::string bytes;
        for (std::size_t l = 0; l < upTo; ++l)
            for (const std::string& line : lines[l])
                bytes += line + "\r\r\n";
        for (std::size_t n = 0; n < headLines; ++n)
            bytes += lines[upTo][n] + "\r\r\n";
        return bytes;
    };
    // The loggers' lines come mixed; logger 2 is done first, logger 0 last.
    for (int n = 0; n < 6; ++n)
        for (std::size_t l = 0; l < 3; ++l)
            append(l,
                   "#STD:L" + std::to_string(l) + "," + std::to_string(n) + std::string(40 * l, 'x') + "#");
    file.Finish(2);
    append(1, "#STD:L1,last#");
    // So far only the first logger's lines are in the file, and the lines kept apart have no name.
    std::string bytes;
    plat::ReadFile(path, bytes);
    EXPECT_EQ(bytes, expected(0, 6));
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"Tmp_Query.txt"});
    EXPECT_EQ(file.Spilled() > 0, c.spills);

    append(0, "#STD:L0,last#");
    file.Finish(0);
    // Logger 1 is first now: what it kept apart is written, and its next line goes straight on.
    plat::ReadFile(path, bytes);
    EXPECT_EQ(bytes, expected(1, lines[1].size()));
    append(1, "#STD:L1,after#");
    plat::ReadFile(path, bytes);
    EXPECT_EQ(bytes, expected(1, lines[1].size()));
    file.Finish(1);
    plat::ReadFile(path, bytes);
    EXPECT_EQ(bytes, expected(3, 0));
    EXPECT_EQ(file.HeldBytes(), 0u);
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"Tmp_Query.txt"});
}

INSTANTIATE_TEST_SUITE_P(Budgets, OrderedQueryFileTest,
                         ::testing::Values(OrderCase{"InMemory", 1 << 20, false},
                                           OrderCase{"PartlyInMemory", 200, true},
                                           OrderCase{"NothingInMemory", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the bar over several loggers

struct BarStep {
    enum { Advance, Finish } what;
    std::size_t logger;
    int expected, done;
    long range, position; // shown after an Advance
};

struct BarCase {
    const char* name;
    std::size_t loggers;
    std::vector<BarStep> steps;
};

class DownloadProgressTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(DownloadProgressTest, ShowsTheRecordsOfAllLoggersAgainstAllExpected) {
    const BarCase& c = GetParam();
    DownloadProgress progress(c.loggers);
    for (const BarStep& step : c.steps) {
        if (step.what == BarStep::Finish) {
            progress.Finish(step.logger);
            continue;
        }
        std::vector<std::pair<long, long>> shown;
        progress.Advance(step.logger, step.expected, step.done,
                         [&](long range, long position) { shown.emplace_back(range, position); });
        EXPECT_EQ(shown, (std::vector<std::pair<long, long>>{{step.range, step.position}}))
            << "logger " << step.logger << " done " << step.done;
    }
}

constexpr auto A = BarStep::Advance;
constexpr auto F = BarStep::Finish;
INSTANTIATE_TEST_SUITE_P(
    Bars, DownloadProgressTest,
    ::testing::Values(
        // As the bar always showed one logger: its records against its expected count.
        BarCase{"OneLogger", 1, {{A, 0, 4, 1, 4, 1}, {A, 0, 4, 2, 4, 2}, {A, 0, 4, 5, 4, 5}}},
        // A logger without a record yet counts as the most any logger expects.
        BarCase{"OthersNotYetAnswered", 3, {{A, 1, 10, 1, 30, 1}, {A, 0, 12, 1, 34, 2}, {A, 2, 8, 1, 30, 3}}},
        // A logger that ended early counts as what it gave: the bar is full when the last ends.
        BarCase{"EndedEarly",
                2,
                {{A, 0, 10, 2, 20, 2}, {F, 0, 0, 0, 0, 0}, {A, 1, 10, 1, 12, 3}, {A, 1, 10, 10, 12, 12}}},
        // More than the bar's 16 bits: shown to scale.
        BarCase{"Large", 50, {{A, 0, 4321, 1, 65535, 0}, {A, 0, 4321, 4321, 65535, 1310}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- whole downloads of several loggers

class DownloadAtOnceTest : public DownloadTest {
protected:
    void Query(const std::string& id, const ScriptedRecordLogger& logger, const std::string& start = kStart,
               const std::string& end = kEnd) {
        DownloadTest::Query(id, logger.Port(), start, end);
    }
    static constexpr const char* kStart = "20240305100000";
    static constexpr const char* kEnd = "20240305103000";
};

// Records of five-minute logging from 10:00 on, the request time (YYMMDDhhmm) of each.
std::map<std::string, std::string> Records(const std::string& id, int count, int missingAt = -1) {
    std::map<std::string, std::string> table;
    for (int n = 0; n < count; ++n) {
        char tm[16];
        std::snprintf(tm, sizeof tm, "24030510%02d", 5 * n);
        table[tm] = n == missingAt ? Std(std::string("TM:") + tm + ";T:1;D:1;A00:1;A01:99999;", id)
                                   : Record(id, tm, std::to_string(n));
    }
    return table;
}

std::string LinesOf(const std::map<std::string, std::string>& table, std::size_t count = 100) {
    std::string bytes;
    for (const auto& [tm, line] : table) {
        if (count-- == 0)
            break;
        if (line.find("99999") == std::string::npos)
            bytes += line + "\r\r\n";
    }
    return bytes;
}

struct Outcome {
    std::string file;
    std::vector<std::string> reports;
    std::vector<Msg> told;
};

// Slow, silent, junk, unknown and ordinary loggers in one query give the file and the notices
// they give one after another, whether their lines wait in memory or in a file of their own.
TEST_F(DownloadAtOnceTest, TheFileAndTheNoticesAreThoseOfOneLoggerAfterAnother) {
    AddIdsToBook({"AAA001", "BBB002", "CCC003", "DDD004", "FFF006", "GGG007"});
    AddToBook(MakeLogger("EEE005"), 0, false);
    const auto slowRecords = Records("AAA001", 7), ccc = Records("CCC003", 1), ddd = Records("DDD004", 7),
               fff = Records("FFF006", 7, 2), ggg = Records("GGG007", 3);
    // The slow logger comes first, so every other logger is done before it and waits.
    auto runOnce = [&](int readsAtOnce, std::size_t memoryBudget) {
        ScriptedRecordLogger slow([&](const std::string& asked) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            auto it = slowRecords.find(asked);
            return it == slowRecords.end() ? std::string() : it->second;
        });
        ScriptedRecordLogger silent(std::map<std::string, std::string>{});
        ScriptedRecordLogger junk([&](const std::string& asked) {
            auto it = ccc.find(asked);
            return it == ccc.end() ? std::string("garbage!") : it->second;
        });
        ScriptedRecordLogger plain(ddd), unknown(ddd), missing(fff), newest(ggg);
        g_HistoryQueryDevices.clear();
        Query("AAA001", slow);
        Query("BBB002", silent);
        Query("CCC003", junk);
        Query("DDD004", plain);
        Query("EEE005", unknown);
        Query("FFF006", missing);
        Query("GGG007", newest);
        m_main.messages.clear();
        m_main.reports.clear();
        m_download->SetReadsAtOnce(readsAtOnce);
        m_download->SetMemoryBudget(memoryBudget);
        m_download->SetTimingForTest(1000, 2);
        EXPECT_TRUE(Run(60000));
        EXPECT_EQ(unknown.requests.load(), 0);
        // The lines kept apart left nothing behind.
        for (const std::string& name : FolderNames(m_folder))
            EXPECT_TRUE(name == "Tmp_Query.txt" || name.rfind("Tmp_Query", 0) != 0) << name;
        return Outcome{QueryFile(), m_main.reports, HistoryCommands()};
    };
    HistoryQueryKind = 2;
    const Outcome oneAfterAnother = runOnce(1, CRecordDownload::kMemoryBudget);
    EXPECT_EQ(oneAfterAnother.file,
              LinesOf(slowRecords) + LinesOf(ccc) + LinesOf(ddd) + LinesOf(fff) + LinesOf(ggg));
    EXPECT_EQ(oneAfterAnother.reports,
              std::vector<std::string>(
                  {"Logger BBB002 was not read from 05/03/2024 10:00 on (no answer).\n"
                   "Logger CCC003 was not read from 05/03/2024 10:05 on (a reply that could not be read).\n"
                   "Logger EEE005 was not read from 05/03/2024 10:00 on (it has no channel names)."}));
    EXPECT_EQ(oneAfterAnother.told,
              (std::vector<Msg>{{WM_HISTORY_COMMAND, 1, 4}, {WM_HISTORY_COMMAND, 0, 3}}));

    for (const auto& [reads, budget] :
         {std::pair<int, std::size_t>{CRecordDownload::kReadsAtOnce, CRecordDownload::kMemoryBudget},
          {CRecordDownload::kReadsAtOnce, 0},
          {3, 300}}) {
        SCOPED_TRACE(std::to_string(reads) + " at once, memory " + std::to_string(budget));
        const Outcome atOnce = runOnce(reads, budget);
        EXPECT_EQ(atOnce.file, oneAfterAnother.file);
        EXPECT_EQ(atOnce.reports, oneAfterAnother.reports);
        EXPECT_EQ(atOnce.told, oneAfterAnother.told);
        EXPECT_EQ(m_download->LoggersSpilled() > 0, budget < 1000);
        EXPECT_LE(m_download->PeakHeldBytes(), budget);
    }
}

// Each logger waits with its first record until every logger was asked: read one after another,
// none would answer in time.
TEST_F(DownloadAtOnceTest, TheLoggersOfAQueryAreAskedAtTheSameTime) {
    const std::vector<std::string> ids = {"AAA001", "BBB002", "CCC003", "DDD004", "EEE005"};
    for (const std::string& id : ids)
        AddToBook(MakeLogger(id), 0);
    std::mutex mutex;
    std::condition_variable allAsked;
    std::size_t asked = 0;
    std::vector<std::map<std::string, std::string>> tables;
    std::vector<std::unique_ptr<ScriptedRecordLogger>> loggers;
    for (const std::string& id : ids)
        tables.push_back(Records(id, 2));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        loggers.push_back(
            std::make_unique<ScriptedRecordLogger>([&, i, first = true](const std::string& t) mutable {
                if (first) {
                    first = false;
                    std::unique_lock lock(mutex);
                    ++asked;
                    allAsked.notify_all();
                    allAsked.wait_for(lock, std::chrono::seconds(15), [&] { return asked == ids.size(); });
                    if (asked < ids.size())
                        return std::string();
                }
                auto it = tables[i].find(t);
                return it == tables[i].end() ? std::string() : it->second;
            }));
        Query(ids[i], *loggers[i], kStart, "20240305100500");
    }
    m_download->SetTimingForTest(5000, 2);
    ASSERT_TRUE(Run(60000));
    std::string expected;
    for (const auto& table : tables)
        expected += LinesOf(table);
    EXPECT_EQ(QueryFile(), expected);
    EXPECT_TRUE(m_main.reports.empty());
    for (const auto& logger : loggers)
        EXPECT_EQ(logger->requests.load(), 2);
}

// The bar counts the records of every logger: it never steps back and is full at the end.
TEST_F(DownloadAtOnceTest, TheBarShowsTheRecordsOfAllLoggers) {
    AddIdsToBook({"AAA001", "BBB002", "CCC003"});
    const auto a = Records("AAA001", 4), b = Records("BBB002", 4), c = Records("CCC003", 4);
    ScriptedRecordLogger la(a), lb(b), lc(c);
    Query("AAA001", la, kStart, "20240305101500");
    Query("BBB002", lb, kStart, "20240305101500");
    Query("CCC003", lc, kStart, "20240305101500");
    m_download->SetTimingForTest(5000, 2);
    ASSERT_TRUE(Run());
    EXPECT_EQ(QueryFile(), LinesOf(a) + LinesOf(b) + LinesOf(c));
    const unsigned P = WM_DOWNLOAD_PROGRESS;
    std::vector<Msg> expected = {{P, DownloadBarShow, 0}, {P, DownloadBarPosition, 0}};
    for (int done = 1; done <= 12; ++done) {
        expected.push_back({P, DownloadBarRange, 12});
        expected.push_back({P, DownloadBarPosition, done});
    }
    expected.push_back({P, DownloadBarHide, 0});
    EXPECT_EQ(m_main.Of(WM_DOWNLOAD_PROGRESS), expected);
}

// The link stops while two loggers wait for a reply and a third is not begun: every read ends at
// once (the reply is not waited for, though the receive time-out is ten minutes), nothing more
// is asked, what came is in the file, and each logger is named from where it stopped.
TEST_F(DownloadAtOnceTest, AStoppedLinkEndsEveryReadAtOnce) {
    AddIdsToBook({"AAA001", "BBB002", "CCC003"});
    // Two records each, then silent from 10:10 on.
    const auto a = Records("AAA001", 2), b = Records("BBB002", 2);
    ScriptedRecordLogger la(a), lb(b), lc(Records("CCC003", 7));
    Query("AAA001", la);
    Query("BBB002", lb);
    Query("CCC003", lc);
    HistoryQueryKind = 2;
    m_download->SetReadsAtOnce(2);
    m_download->SetTimingForTest(600000, 2);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return la.requests.load() == 3 && lb.requests.load() == 3; }));
    g_ActiveLinkRunning = false;
    ASSERT_TRUE(Finished());
    EXPECT_EQ(la.requests.load(), 3);
    EXPECT_EQ(lb.requests.load(), 3);
    EXPECT_EQ(lc.requests.load(), 0);
    EXPECT_EQ(QueryFile(), LinesOf(a) + LinesOf(b));
    EXPECT_EQ(m_main.reports,
              std::vector<std::string>(
                  {"Logger AAA001 was not read from 05/03/2024 10:10 on (the link was stopped).\n"
                   "Logger BBB002 was not read from 05/03/2024 10:10 on (the link was stopped).\n"
                   "Logger CCC003 was not read from 05/03/2024 10:00 on (the link was stopped)."}));
    EXPECT_EQ(HistoryCommands(), (std::vector<Msg>{{WM_HISTORY_COMMAND, 1, 4}, {WM_HISTORY_COMMAND, 0, 3}}));
    EXPECT_EQ(m_main.Of(WM_DOWNLOAD_PROGRESS).back(), (Msg{WM_DOWNLOAD_PROGRESS, DownloadBarHide, 0}));
    EXPECT_FALSE(LiveFramesBlocked.load());
}

} // namespace
