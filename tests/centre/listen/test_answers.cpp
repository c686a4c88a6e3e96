// "@888" tells a logger that it may drop its copy of a frame, so an answered frame must be in
// the log: also when the disk fills up mid-run, when a record does not fit, and when the
// program closes under load. Each case checks every answered frame against the log.
#include "centre/listen/CentreListener.h"

#include "centre/listen/LoggerTestClient.h"
#include "support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace centre;
using namespace centretest;

namespace {
constexpr std::time_t LateJan5 = 1736121598; // 2025-01-05 23:59:58 UTC

class AnswerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void SetUp() override {
        g_DataMode = 0;
        m_listener.SetBindAddress("127.0.0.1");
        m_listener.SetLogFolder(m_folder.Path());
        m_listener.SetClock([] { return LateJan5; });
        ASSERT_EQ(m_listener.StartListening(0), CentreListener::StartResult::Started);
    }
    void TearDown() override { m_listener.Shutdown(); }
    std::string DayFile() const { return m_folder.File("Data_logs_0105.txt"); }
    std::unique_ptr<TestClient> Client() {
        auto c = std::make_unique<TestClient>();
        EXPECT_TRUE(c->Connect(m_listener.LocalPort()));
        return c;
    }
    // Sends frames `from` to `to` - 1 of logger 1, each once answered.
    void SendAnswered(TestClient& c, int from, int to) {
        for (int k = from; k < to; ++k) {
            ASSERT_TRUE(c.Send(NumberedFrame(1, k)));
            ASSERT_EQ(c.Read(4), "@888") << k;
        }
    }
    void ExpectEachLoggedOnce(int frames, const std::vector<std::string>& more = {}) {
        bool whole = false;
        auto logged = LoggedFrames(m_folder.Path(), &whole, more);
        EXPECT_TRUE(whole);
        EXPECT_EQ(logged.size(), static_cast<std::size_t>(frames));
        for (int k = 0; k < frames; ++k)
            EXPECT_EQ(logged[NumberedFrame(1, k)], 1) << k;
    }

    TempFolder m_folder;
    CentreListener m_listener;
};
} // namespace

TEST_F(AnswerTest, AFullDiskAnswersNothingUntilTheLogTakesFramesAgain) {
    auto c = Client();
    SendAnswered(*c, 0, 10);
    // The day's file moves away and its name now leads to a device that is always full.
    const std::string before = m_folder.File("before.txt");
    std::filesystem::rename(DayFile(), before);
    std::filesystem::create_symlink("/dev/full", DayFile());
    ASSERT_TRUE(c->Send(NumberedFrame(1, 10)));
    EXPECT_EQ(c->Read(1, 300), "");
    EXPECT_TRUE(m_listener.Log().failing);
    EXPECT_EQ(m_listener.Log().notLogged, 1u);
    EXPECT_EQ(m_listener.FramesAcknowledged(), 10u);

    // Room again: the logger sends what was not answered once more, and the log takes it.
    std::filesystem::remove(DayFile());
    SendAnswered(*c, 10, 12);
    EXPECT_FALSE(m_listener.Log().failing);
    m_listener.Shutdown();
    ExpectEachLoggedOnce(12, {before});
}

TEST_F(AnswerTest, RecordsThatDoNotFitAreCutBackWholeAndNotAnswered) {
    std::signal(SIGXFSZ, SIG_IGN);
    auto c = Client();
    SendAnswered(*c, 0, 5);
    const auto size = std::filesystem::file_size(DayFile());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = size + 40; // part of one record fits, no record does
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    std::string burst;
    for (int k = 5; k < 10; ++k)
        burst += NumberedFrame(1, k);
    const bool sent = c->Send(burst);
    const std::string answered = c->Read(1, 300);
    const auto sizeWhileFull = std::filesystem::file_size(DayFile());
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(sent);
    EXPECT_EQ(answered, "");
    EXPECT_EQ(sizeWhileFull, size); // no half record left behind
    EXPECT_EQ(m_listener.Log().notLogged, 5u);

    SendAnswered(*c, 5, 10);
    m_listener.Shutdown();
    ExpectEachLoggedOnce(10);
}

TEST_F(AnswerTest, ClosingUnderLoadLosesNoAnsweredFrame) {
    constexpr int Steady = 8;   // each waits for the answer before its next frame
    constexpr int Bursting = 2; // each sends 300 frames at once
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < Steady + Bursting; ++i)
        clients.push_back(Client());
    std::vector<std::atomic<int>> answered(Steady + Bursting);
    std::atomic<bool> run{true};
    std::vector<std::thread> threads;
    for (int i = 0; i < Steady; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; run; ++k) {
                if (!clients[i]->Send(NumberedFrame(i, k)) || clients[i]->Read(4, 2000) != "@888")
                    return;
                answered[i] = k + 1;
            }
        });
    for (int i = Steady; i < Steady + Bursting; ++i)
        threads.emplace_back([&, i] {
            std::string burst;
            for (int k = 0; k < 300; ++k)
                burst += NumberedFrame(i, k);
            if (!clients[i]->Send(burst))
                return;
            std::size_t bytes = 0;
            for (std::string got; !(got = clients[i]->Read(1, 2000)).empty();) {
                bytes += got.size();
                answered[i] = static_cast<int>(bytes / 4);
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_listener.Shutdown(); // as closing the window does
    run = false;
    for (auto& t : threads)
        t.join();

    bool whole = false;
    auto logged = LoggedFrames(m_folder.Path(), &whole);
    EXPECT_TRUE(whole);
    int total = 0;
    for (int i = 0; i < Steady + Bursting; ++i) {
        total += answered[i];
        for (int k = 0; k < answered[i]; ++k)
            ASSERT_EQ(logged[NumberedFrame(i, k)], 1) << "logger " << i << " frame " << k;
    }
    for (const auto& [frame, count] : logged)
        EXPECT_EQ(count, 1) << frame;
    EXPECT_GT(total, 100);
    EXPECT_EQ(m_listener.FramesAcknowledged(), static_cast<uint64_t>(total));
}
