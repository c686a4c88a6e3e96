#include "centre/log/LogRecords.h"
#include "centre/store/LoggedRecords.h"

#include <gtest/gtest.h>

using namespace centre;

// A logged text becomes records by the frame rules; a dump is no frame; a frame that gives
// none is counted, never guessed.
TEST(LoggedRecords, TextsOfTheLog) {
    const struct {
        const char* text;
        LoggedKind kind;
        std::size_t records;
        const char* upload; // of the first record
    } cases[] = {
        {"10.0.0.5  (4001):#STA:000001,123;TM:2403151230;A01:1;#", LoggedKind::Stored, 1,
         "2024-03-15 12:30:00"},
        {"10.0.0.5  (4001):#STB:000001,123;T:3;D:5;TM:240315123005;A01:1|2|3;#", LoggedKind::Stored, 3,
         "2024-03-15 12:30:05"},
        {"10.0.0.5  (4001):#STA:000001,123;A01:1;#", LoggedKind::Stored, 1, "2024-03-16 08:09:10"}, // no TM
        {"::1  (4001):#STA:000001,123;A01:1\\r\\n;#", LoggedKind::Stored, 1, "2024-03-16 08:09:10"},
        {"10.0.0.5  (4001):#STA:000001,123;A05:99999;#", LoggedKind::Unparsed, 0, ""},
        {"10.0.0.5  (4001):#STA:000001,123;A01:1;#\\r\\n", LoggedKind::Unparsed, 0, ""},
        {"10.0.0.5  (4001):#ST:000001,123;A01:1;#", LoggedKind::Unparsed, 0, ""},
        {"10.0.0.5  (4001):#STA:000001,123;A01:\\q;#", LoggedKind::Unparsed, 0, ""},
        {"10.0.0.5  (4001):41 42 43 ", LoggedKind::NotFrame, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<StoredRecord> records;
        EXPECT_EQ(RecordsOfLogged("2024-03-16 08:09:10", c.text, records), c.kind) << c.text;
        ASSERT_EQ(records.size(), c.records) << c.text;
        if (!records.empty()) {
            EXPECT_EQ(records[0].uploadTime, c.upload) << c.text;
            EXPECT_EQ(records[0].arrivalTime, "2024-03-16 08:09:10");
            EXPECT_EQ(records[0].deviceId, "000001");
        }
    }
    std::vector<StoredRecord> batch;
    RecordsOfLogged("2024-03-16 08:09:10", cases[1].text, batch);
    EXPECT_EQ(batch[2].uploadTime, "2024-03-15 12:32:05");
    EXPECT_EQ(batch[2].a[1], "3");
    EXPECT_EQ(batch[2].a[7], "NULL");
}

// The log is read record by record: a record whose text has not come whole is left for later,
// the rest of a dump is passed over.
TEST(LoggedRecords, ReadingStopsBeforeAHalfRecord) {
    const std::string header = "-->2024-03-16 08:09:10" + std::string(40, '-') + "\r\n";
    const std::string one = header + "a  (1):#STA:1,123;#\r\n";
    const std::string dump = header + "a  (1):41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 \r\n42 \r\n";
    std::vector<std::string> texts;
    auto take = [&texts](std::string_view arrival, std::string_view text) {
        EXPECT_EQ(arrival, "2024-03-16 08:09:10");
        texts.emplace_back(text);
    };
    const std::string bytes = one + dump + one + header + "a  (1):#STA:1,12";
    EXPECT_EQ(ReadLogRecords(bytes, take), one.size() * 2 + dump.size());
    EXPECT_EQ(texts.size(), 3u);
    texts.clear();
    EXPECT_EQ(ReadLogRecords(header, take), 0u);
    EXPECT_EQ(ReadLogRecords(header.substr(0, 30), take), 0u);
    EXPECT_TRUE(texts.empty());
}
