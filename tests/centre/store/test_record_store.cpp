/*
 * Holds both store backends to the same behaviour: each test runs once on SQLite and once on
 * PostgreSQL. A test opens a store through its own StoreHome, appends batches of records together
 * with a log position, and reads them back as ranges, counts, latest records, devices or
 * positions. Opening the same home a second time reaches the same data, which the test of
 * positions depends on. The batches are deliberately out of order, so that the order of the
 * results has to come from the store.
 */
#include "StoreBackends.h"

#include <algorithm>

using namespace centre;

namespace {
// Only some slots of a, p, k and o are filled, and voltage is not set at all, so a comparison with
// Same also covers values left at their defaults.
StoredRecord Record(const std::string& id, const std::string& upload, const std::string& a1 = "1.5") {
    StoredRecord r;
    r.header = "STA";
    r.clientCode = "KTR-VMA-ZHP-CXE";
    r.deviceId = id;
    r.uploadTime = upload;
    r.arrivalTime = "2024-03-15 12:00:00";
    r.a[1] = a1;
    r.p[8] = "77";
    r.k[1] = "1";
    r.k[28] = "0";
    r.o[8] = "1";
    return r;
}

// A field of StoredRecord that is not listed here could be lost by a backend without a test
// noticing; extend this along with the struct.
bool Same(const StoredRecord& x, const StoredRecord& y) {
    return x.header == y.header && x.clientCode == y.clientCode && x.deviceId == y.deviceId &&
           x.voltage == y.voltage && x.uploadTime == y.uploadTime && x.arrivalTime == y.arrivalTime &&
           x.a == y.a && x.p == y.p && x.k == y.k && x.o == y.o;
}
} // namespace

class RecordStoreTest : public testing::TestWithParam<Backend> {
protected:
    // Made anew for each test, so no test sees another's records. As a member it also outlives the
    // stores opened in the test bodies.
    StoreHome home{GetParam()};
};

// Records come back as they went in, byte for byte, by logger and upload time, oldest first,
// the range's ends included; the count agrees; no request text can widen the query.
TEST_P(RecordStoreTest, RecordsComeBackByLoggerAndTime) {
    auto store = home.Open();
    ASSERT_TRUE(store);
    std::vector<StoredRecord> batch = {
        Record("000001", "2024-03-15 12:00:02", "2"),
        Record("000001", "2024-03-15 12:00:01", "1|x\xC3\xA9\x01"), // bytes of a frame as they came
        Record("000002", "2024-03-15 12:00:01"),
        Record("000001", "2024-03-15 12:00:03", "3"),
        Record("x' OR '1'='1", "2024-03-15 12:00:01"),
    };
    ASSERT_TRUE(store->Append("centre:/log", batch, {"Data_logs_0315.txt", 500, 1710500000}));

    std::vector<StoredRecord> got;
    ASSERT_TRUE(store->Records("000001", "2024-03-15 12:00:01", "2024-03-15 12:00:02", 100, got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(Same(got[0], batch[1]));
    EXPECT_TRUE(Same(got[1], batch[0]));
    // Three records lie in this range and the limit is 2: the oldest two are kept, so the last is
    // 12:00:02 and not 12:00:03. The vector still held two records from the call before, so a size
    // of 2 also shows that it is refilled, not added to.
    ASSERT_TRUE(store->Records("000001", "2024-03-15 00:00:00", "2024-03-15 23:59:59", 2, got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].uploadTime, "2024-03-15 12:00:02");

    const struct {
        const char *id, *from, *to;
        int64_t count;
    } counts[] = {
        {"000001", "2024-03-15 00:00:00", "2024-03-16 00:00:00", 3},
        {"000001", "2024-03-15 12:00:03", "2024-03-15 12:00:03", 1},
        {"000001", "2024-03-15 12:00:04", "2024-03-16 00:00:00", 0},
        {"000003", "2024-03-15 00:00:00", "2024-03-16 00:00:00", 0},
        {"x' OR '1'='1", "2024-03-15 00:00:00", "2024-03-16 00:00:00", 1},
        {"' OR 1=1 --", "2024-03-15 00:00:00", "2024-03-16 00:00:00", 0},
    };
    for (const auto& c : counts) {
        // Starts at -1 so that a count the store never wrote is not mistaken for 0.
        int64_t count = -1;
        ASSERT_TRUE(store->Count(c.id, c.from, c.to, count));
        EXPECT_EQ(count, c.count) << c.id << " " << c.from;
    }

    // The answer follows the order of the ids asked for, and an unknown logger such as 000009 is
    // left out without an empty record in its place.
    ASSERT_TRUE(store->Latest({"000002", "000001", "000009"}, got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(Same(got[0], batch[2]));
    EXPECT_TRUE(Same(got[1], batch[3]));
}

// The device list is kept batch by batch: counts add up, first and last upload widen.
TEST_P(RecordStoreTest, DeviceListAddsUpOverBatches) {
    auto store = home.Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Append("s", {Record("B", "2024-03-15 12:00:05"), Record("A", "2024-03-15 12:00:01")},
                              {"Data_logs_0315.txt", 10, 1}));
    // One upload is earlier and one later than B's first, so both ends must move, and the count
    // goes from 1 to 3.
    ASSERT_TRUE(store->Append("s", {Record("B", "2024-03-14 08:00:00"), Record("B", "2024-03-16 08:00:00")},
                              {"Data_logs_0315.txt", 20, 1}));
    std::vector<StoredDevice> devices;
    ASSERT_TRUE(store->Devices(devices));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].deviceId, "A");
    EXPECT_EQ(devices[0].records, 1);
    EXPECT_EQ(devices[1].deviceId, "B");
    EXPECT_EQ(devices[1].records, 3);
    EXPECT_EQ(devices[1].firstUpload, "2024-03-14 08:00:00");
    EXPECT_EQ(devices[1].lastUpload, "2024-03-16 08:00:00");
}

// Each day file of each source has its own position, kept across a reopening of the store; an
// empty batch moves the position all the same (a log of hex dumps only).
TEST_P(RecordStoreTest, PositionsByFileAndSourceOutliveTheStore) {
    {
        auto store = home.Open();
        ASSERT_TRUE(store);
        std::optional<LogPosition> none;
        // Having no position yet is a success with an empty optional, not an error.
        ASSERT_TRUE(store->Position("one", none));
        EXPECT_FALSE(none);
        ASSERT_TRUE(
            store->Append("one", {Record("A", "2024-03-15 12:00:01")}, {"Data_logs_0315.txt", 100, 7}));
        ASSERT_TRUE(store->Append("one", {}, {"Data_logs_0316.txt", 40, 8}));
        ASSERT_TRUE(
            store->Append("one", {Record("A", "2024-03-15 12:00:02")}, {"Data_logs_0315.txt", 180, 7}));
        ASSERT_TRUE(store->Append("two", {}, {"Data_logs_0315.txt", 5, 9}));
    }
    auto store = home.Open();
    ASSERT_TRUE(store);
    std::optional<LogPosition> last;
    ASSERT_TRUE(store->Position("one", last));
    ASSERT_TRUE(last);
    // The position written last wins, not the one with the later file name or file time: 0315 was
    // appended to again after 0316.
    EXPECT_EQ(last->file, "Data_logs_0315.txt");
    EXPECT_EQ(last->offset, 180u);
    std::vector<LogPosition> positions;
    ASSERT_TRUE(store->Positions("one", positions));
    // Positions come in no order the test relies on, so they are sorted by file name first.
    std::sort(positions.begin(), positions.end(), [](auto& x, auto& y) { return x.file < y.file; });
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0].offset, 180u);
    EXPECT_EQ(positions[0].fileTime, 7);
    EXPECT_EQ(positions[1].file, "Data_logs_0316.txt");
    EXPECT_EQ(positions[1].offset, 40u);
    ASSERT_TRUE(store->Positions("two", positions));
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].offset, 5u);
}

// A store that cannot be reached says so in the class the data service answers with.
TEST_P(RecordStoreTest, UnreachableStoreIsAConnectionError) {
    StoreStatus status;
    // Each backend fails in its own way, a missing folder or an unreachable server, yet both must
    // give the same error class.
    EXPECT_FALSE(home.OpenUnreachable(status));
    EXPECT_EQ(status.error, StoreError::Connection) << status.text;
    EXPECT_FALSE(status.text.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordStoreTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);
