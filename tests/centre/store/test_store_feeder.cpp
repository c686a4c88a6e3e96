#include "StoreBackends.h"
#include "centre/log/FrameLog.h"
#include "centre/store/LazyStore.h"
#include "centre/store/StoreFeeder.h"
#include "platform/system/System.h"

#include <fstream>

using namespace centre;

namespace {
constexpr std::time_t kMarch15 = 1710500000; // 2024-03-15, mid-day

std::string Live(const std::string& id, int n) {
    return "#STA:" + id + ",123;TM:240315" + (n < 10 ? "000" : "00") + std::to_string(n) +
           ";A01:" + std::to_string(n) + ";#";
}

int64_t CountOf(RecordStore& store, const std::string& id) {
    int64_t count = -1;
    EXPECT_TRUE(store.Count(id, "2000-01-01 00:00:00", "2099-12-31 23:59:59", count));
    return count;
}
} // namespace

class StoreFeederTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        m_logFolder = home.Folder().File("DataLog");
        plat::CreateDirectory(m_logFolder);
    }
    void Log(const std::string& frame, std::time_t when = kMarch15) {
        FrameLog log(m_logFolder);
        ASSERT_TRUE(log.Append(FrameMessage{WM_FRAME_RECEIVED, "127.0.0.1  (4001)", frame, when}, when));
    }
    // A feeder over a newly opened store: runs until caught up, then stops.
    FeederHealth Feed(RecordStore& store) {
        WorkerSet threads;
        StoreFeeder feeder(store);
        feeder.SetSourceName("test");
        feeder.SetFolder(m_logFolder);
        EXPECT_TRUE(feeder.Start(threads));
        EXPECT_TRUE(feeder.WaitCaughtUp(60000));
        FeederHealth health = feeder.Health();
        feeder.Stop();
        threads.JoinAll();
        return health;
    }

    StoreHome home{GetParam()};
    std::string m_logFolder;
};

// What is logged is stored once, however often the feeder is started again; a dump is not a
// frame, and a frame that gives no record is counted and left in the log.
TEST_P(StoreFeederTest, EveryLoggedFrameIsStoredOnceAcrossRestarts) {
    for (int n = 1; n <= 5; ++n)
        Log(Live("000001", n));
    Log("#STB:000002,123;T:3;D:5;TM:2403151200;A01:1|2|3;#");
    Log("#STA:000001,123;A05:99999;#");
    {
        FrameLog log(m_logFolder);
        ASSERT_TRUE(log.Append(FrameMessage{WM_FRAME_RECEIVED_HEX, "127.0.0.1  (4001)", "41 42 ", kMarch15},
                               kMarch15));
    }
    auto store = home.Open();
    ASSERT_TRUE(store);
    FeederHealth health = Feed(*store);
    EXPECT_FALSE(health.failing) << health.errorText;
    EXPECT_EQ(health.framesStored, 6u);
    EXPECT_EQ(health.recordsStored, 8u);
    EXPECT_EQ(health.framesUnparsed, 1u);
    EXPECT_EQ(CountOf(*store, "000001"), 5);
    EXPECT_EQ(CountOf(*store, "000002"), 3);

    // Started again on the same log and store: nothing twice; what came meanwhile, once.
    store.reset();
    for (int n = 6; n <= 8; ++n)
        Log(Live("000001", n));
    Log(Live("000003", 1), kMarch15 + 86400); // the next day's file
    store = home.Open();
    ASSERT_TRUE(store);
    health = Feed(*store);
    EXPECT_EQ(health.framesStored, 4u);
    EXPECT_EQ(CountOf(*store, "000001"), 8);
    EXPECT_EQ(CountOf(*store, "000003"), 1);
    health = Feed(*store);
    EXPECT_EQ(health.framesStored, 0u);
    EXPECT_EQ(CountOf(*store, "000001"), 8);
}

// A record still being written is stored once it is whole; a day file that was replaced by one
// of the same name (a year on) is read from its start.
TEST_P(StoreFeederTest, HalfRecordsWaitAndReplacedFilesStartOver) {
    auto store = home.Open();
    ASSERT_TRUE(store);
    Log(Live("000001", 1));
    const std::string path = plat::JoinPath(m_logFolder, FrameLog::FileNameFor(kMarch15));
    const std::string rest = FrameLog::Record("127.0.0.1  (4001):" + Live("000001", 2), kMarch15);
    {
        std::ofstream half(path, std::ios::app | std::ios::binary);
        half << rest.substr(0, rest.size() - 10);
    }
    EXPECT_EQ(Feed(*store).framesStored, 1u);
    {
        std::ofstream whole(path, std::ios::app | std::ios::binary);
        whole << rest.substr(rest.size() - 10);
    }
    EXPECT_EQ(Feed(*store).framesStored, 1u);
    EXPECT_EQ(CountOf(*store, "000001"), 2);

    plat::DeleteFile(path);
    Log(Live("000004", 1), kMarch15 + 365 * 86400 - 3600); // the same day's name a year on
    EXPECT_EQ(Feed(*store).framesStored, 1u);
    EXPECT_EQ(CountOf(*store, "000004"), 1);
    EXPECT_EQ(CountOf(*store, "000001"), 2);
}

namespace {
// A store whose first appends fail: one before the database saw it, one whose commit went
// through but whose answer was lost (a connection that broke at the commit).
class FlakyStore : public RecordStore {
public:
    explicit FlakyStore(RecordStore& real) : m_real(real) {}
    StoreStatus AppendRecords(const std::string& source, std::span<const StoredRecord> records,
                              const LogPosition& upTo) override {
        ++m_calls;
        if (m_calls == 1)
            return {StoreError::Connection, "server closed the connection"};
        if (m_calls == 2) {
            m_real.AppendRecords(source, records, upTo);
            return {StoreError::Connection, "server closed the connection at the commit"};
        }
        return m_real.AppendRecords(source, records, upTo);
    }
    StoreStatus Position(const std::string& s, std::optional<LogPosition>& p) override {
        return m_real.Position(s, p);
    }
    StoreStatus Positions(const std::string& s, std::vector<LogPosition>& p) override {
        return m_real.Positions(s, p);
    }
    StoreStatus Devices(std::vector<StoredDevice>& d) override { return m_real.Devices(d); }
    StoreStatus Count(const std::string& id, const std::string& f, const std::string& t,
                      int64_t& c) override {
        return m_real.Count(id, f, t, c);
    }
    StoreStatus Records(const std::string& id, const std::string& f, const std::string& t, std::size_t l,
                        std::vector<StoredRecord>& r) override {
        return m_real.Records(id, f, t, l, r);
    }
    StoreStatus Latest(const std::vector<std::string>& ids, std::vector<StoredRecord>& r) override {
        return m_real.Latest(ids, r);
    }
    int m_calls = 0;

private:
    RecordStore& m_real;
};
} // namespace

// A failing store is told and tried again; a commit whose answer was lost is not stored twice,
// as the feeder reads the store's positions anew after any failure.
TEST_P(StoreFeederTest, FailedAppendsAreTriedAgainWithoutDoubles) {
    for (int n = 1; n <= 3; ++n)
        Log(Live("000001", n));
    auto store = home.Open();
    ASSERT_TRUE(store);
    FlakyStore flaky(*store);
    WorkerSet threads;
    StoreFeeder feeder(flaky);
    feeder.SetFolder(m_logFolder);
    ASSERT_TRUE(feeder.Start(threads));
    EXPECT_FALSE(feeder.WaitCaughtUp(200)); // the first round fails
    FeederHealth health = feeder.Health();
    EXPECT_TRUE(health.failing);
    EXPECT_EQ(health.error, StoreError::Connection);
    EXPECT_TRUE(feeder.WaitCaughtUp(60000));
    health = feeder.Health();
    EXPECT_FALSE(health.failing);
    feeder.Stop();
    threads.JoinAll();
    EXPECT_GE(flaky.m_calls, 2);
    EXPECT_EQ(CountOf(*store, "000001"), 3);
}

// A store that cannot be opened at the start (its server not up yet) is tried again; once it
// opens, what was logged meanwhile is stored.
TEST_P(StoreFeederTest, AStoreThatOpensLateIsFilledFromTheLog) {
    for (int n = 1; n <= 4; ++n)
        Log(Live("000001", n));
    int tries = 0;
    LazyStore lazy(
        [&](StoreStatus& status) -> std::unique_ptr<RecordStore> {
            if (++tries < 3) {
                status = {StoreError::Connection, "could not connect to server"};
                return nullptr;
            }
            return home.Open();
        },
        "late", std::chrono::milliseconds(50));
    StoreStatus status;
    EXPECT_FALSE(lazy.Open(status));
    EXPECT_EQ(status.error, StoreError::Connection);
    int64_t count = -1;
    EXPECT_EQ(lazy.Count("000001", "2000-01-01 00:00:00", "2099-01-01 00:00:00", count).error,
              StoreError::Connection);
    EXPECT_EQ(Feed(lazy).framesStored, 4u);
    EXPECT_TRUE(lazy.IsOpen());
    EXPECT_EQ(CountOf(lazy, "000001"), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreFeederTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);
