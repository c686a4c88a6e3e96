/*
 * Runs the built program as a child process with the display variables removed, and judges it by
 * its exit code, its printed lines, its log and its store. Loggers are played by TestClient over
 * loopback: a frame goes out, and the answer @888 is awaited before the next one. The log and the
 * store are read only after the process has ended, so the counts compared are final.
 */
#include "centre/listen/LoggerTestClient.h"
#include "centre/store/StoreBackends.h"
#include "support/ChildProcess.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using namespace centre;
using centretest::TestClient;

namespace {
const std::string kProgram = std::string(CORVANE_BIN_DIR) + "/Tollmere";
// A service in a server room has no display: none of these may reach it.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"};

// The number n travels in A01 and is the only thing that tells two frames of one logger apart; the
// store checks read it back from a[1]. The time is the same in each frame and lies inside the 2024
// range the queries ask for.
std::string Frame(int logger, int n) {
    return "#STA:L" + std::to_string(logger) + ",123;TM:2403151230;A01:" + std::to_string(n) + ";#";
}

} // namespace

TEST(Headless, HelpListsTheOptionsAndAWrongOptionIsRefused) {
    ChildProcess help(kProgram, {"--help"}, kNoDisplay);
    ASSERT_TRUE(help.Started());
    // Exit code 0 stands for a help request that was met, 2 for a command line the program refuses
    // to run with.
    EXPECT_EQ(help.Wait(60000), 0);
    for (const char* option :
         {"--headless", "--port", "--data-port", "--log-folder", "--database", "--settings"})
        EXPECT_NE(help.WaitForLine(std::string("  ") + option), "") << option;
    ChildProcess wrong(kProgram, {"--headless", "--colour", "blue"}, kNoDisplay);
    EXPECT_EQ(wrong.Wait(60000), 2);
    EXPECT_NE(wrong.WaitForLine("unknown option --colour"), "");
    // Neither the command line nor the missing settings file gives a port, so the start is
    // refused.
    ChildProcess noPort(kProgram, {"--headless", "--settings", "/nonexistent/Tollmere.ini"}, kNoDisplay);
    EXPECT_EQ(noPort.Wait(60000), 2);
    EXPECT_NE(noPort.WaitForLine("no port for the loggers"), "");
}

// Without a display: logs, answers and stores; the settings file gives what the command line
// does not; SIGTERM stops it with every answered frame in the log and the store.
TEST(Headless, RunsWithoutADisplayFromItsSettingsAndStopsOnSigterm) {
    TempFolder run;
    const std::string logFolder = run.File("logs/DataLog");
    const uint16_t port = centretest::FreeLoopbackPort();
    {
        // Port and log folder stand only in this file, so the listening line and the log found
        // later prove that it was read. No database is named, which puts the store into the log
        // folder as Tollmere.db.
        std::ofstream ini(run.File("Tollmere.ini"));
        ini << "[Centre]\r\nPort=" << port << "\r\nLogFolder=" << logFolder << "\r\n";
    }
    ChildProcess centre(kProgram, {"--headless", "--settings", run.File("Tollmere.ini")}, kNoDisplay);
    ASSERT_TRUE(centre.Started());
    // Connecting before this line appears could fail, as the child may not have opened its port
    // yet.
    ASSERT_NE(centre.WaitForLine("listening for loggers on port " + std::to_string(port)), "");
    TestClient logger;
    ASSERT_TRUE(logger.Connect(port));
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(logger.Send(Frame(1, n)));
        // Waiting for each answer means that all 20 frames are answered before the stop signal is
        // sent.
        ASSERT_EQ(logger.Read(4), "@888");
    }
    // What the window shows in a message box is a status line here.
    ASSERT_TRUE(logger.Send("Password is error!"));
    EXPECT_NE(centre.WaitForLine("a logger says \"Password is error\""), "");
    centre.Signal(SIGTERM);
    EXPECT_EQ(centre.Wait(60000), 0);
    // The password message sent above is not a frame, so the three counts stay at 20.
    EXPECT_NE(centre.WaitForLine("stopped: 20 frames logged, 20 answered, 20 stored"), "")
        << testing::PrintToString(centre.Lines());
    const auto logged = centretest::LoggedFrames(logFolder);
    EXPECT_EQ(logged.size(), 20u);
    StoreStatus status;
    auto store = SqliteStore::Open(logFolder + "/Tollmere.db", status);
    ASSERT_TRUE(store) << status.text;
    int64_t count = 0;
    ASSERT_TRUE(store->Count("L1", "2024-01-01 00:00:00", "2024-12-31 23:59:59", count));
    EXPECT_EQ(count, 20);
}

// Runs each test once per backend. The home is a member, so it outlives the child processes and
// folders local to the test body.
class HeadlessStore : public testing::TestWithParam<Backend> {
protected:
    StoreHome home{GetParam()};
};

// Killed with -9 under load and started again: it catches up from the log, and every frame
// that was answered is in the store exactly once, as is every frame the log holds.
TEST_P(HeadlessStore, KillNineUnderLoadThenCatchUpStoresEachFrameOnce) {
    TempFolder run;
    const std::string logFolder = run.File("DataLog");
    const uint16_t port = centretest::FreeLoopbackPort();
    // Both runs get this same list, so the second start finds the log and the store that the
    // killed one left behind.
    std::vector<std::string> arguments = {"--headless", "--settings",         run.File("Tollmere.ini"),
                                          "--port",     std::to_string(port), "--log-folder",
                                          logFolder};
    if (GetParam() == Backend::Postgres) {
        const std::string database = PostgresServer::Shared().NewDatabase();
        ASSERT_FALSE(database.empty()) << PostgresServer::Shared().Error();
        arguments.insert(arguments.end(), {"--database", database});
        // Points the home at the new database, so that the Open at the end reads what the program
        // wrote.
        home.UseConnection(database);
    } else {
        arguments.insert(arguments.end(), {"--database", home.Folder().File("store.db")});
    }

    constexpr int kLoggers = 8;
    // One inner vector per logger thread: each thread appends only to its own, so no lock is
    // needed, and they are read only after the join.
    std::vector<std::vector<int>> answered(kLoggers);
    {
        ChildProcess centre(kProgram, arguments, kNoDisplay);
        ASSERT_NE(centre.WaitForLine("listening for loggers"), "");
        std::atomic<int> total{0};
        std::vector<std::thread> loggers;
        for (int k = 0; k < kLoggers; ++k)
            loggers.emplace_back([&, k] {
                TestClient client;
                if (!client.Connect(port))
                    return;
                // The upper bound is not meant to be reached; a thread normally leaves when the
                // kill breaks its connection.
                for (int n = 0; n < 1000000; ++n) {
                    if (!client.Send(Frame(k, n)) || client.Read(4) != "@888")
                        return;
                    // Noted only once the full answer has arrived. A frame cut off by the kill may
                    // be in the log without being listed here, which is why the log is compared
                    // separately below.
                    answered[static_cast<std::size_t>(k)].push_back(n);
                    ++total;
                }
            });
        // The deadline turns a stalled program into a failed count below instead of an endless
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (total.load() < 3000 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // SIGKILL cannot be caught, so the program gets no chance to finish its writes; the exit
        // code expected is 128 + 9 = 137.
        centre.Signal(SIGKILL);
        EXPECT_EQ(centre.Wait(60000), 128 + SIGKILL);
        // Joined before the assertion, because leaving the scope with a joinable thread would
        // terminate the test program.
        for (auto& t : loggers)
            t.join();
        ASSERT_GE(total.load(), 3000);
    }
    {
        ChildProcess again(kProgram, arguments, kNoDisplay);
        // Stopping before the catch-up is reported could leave logged frames out of the store.
        ASSERT_NE(again.WaitForLine("store caught up with the log"), "")
            << testing::PrintToString(again.Lines());
        again.Signal(SIGTERM);
        EXPECT_EQ(again.Wait(60000), 0);
    }

    bool whole = false;
    const std::map<std::string, int> logged = centretest::LoggedFrames(logFolder, &whole);
    EXPECT_TRUE(whole);
    auto store = home.Open();
    ASSERT_TRUE(store);
    for (int k = 0; k < kLoggers; ++k) {
        std::vector<StoredRecord> records;
        ASSERT_TRUE(store->Records("L" + std::to_string(k), "2024-01-01 00:00:00", "2024-12-31 23:59:59",
                                   10000000, records));
        // A multiset keeps duplicates, so a frame stored twice counts as 2 where a set would hide
        // it.
        std::multiset<int> stored;
        for (const StoredRecord& r : records)
            stored.insert(std::stoi(r.a[1]));
        for (int n : answered[static_cast<std::size_t>(k)])
            ASSERT_EQ(stored.count(n), 1u) << "logger " << k << " frame " << n;
        std::size_t inLog = 0;
        // The comma after the number ends the logger's name, so L1 would not also match L10.
        for (const auto& [frame, times] : logged)
            if (frame.rfind("#STA:L" + std::to_string(k) + ",", 0) == 0) {
                EXPECT_EQ(times, 1) << frame;
                ++inLog;
            }
        // With 400 frames answered and one more logged just before the kill, both sides must be
        // 401.
        EXPECT_EQ(stored.size(), inLog) << "logger " << k;
        EXPECT_EQ(std::set<int>(stored.begin(), stored.end()).size(), stored.size()) << "logger " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, HeadlessStore, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);
