#include "shared/protocol/FrameRecords.h"

#include <gtest/gtest.h>
#include <vector>

// The shared parser takes every logger: the address book, the download block and the live check
// are the client's. What it returns is what it handed on.
TEST(FrameRecords, KindAndRecordsOfEveryLogger) {
    const struct {
        const char* text;
        FrameKind kind;
        std::size_t records;
    } cases[] = {
        {"#STA:NOTINBOOK,123;TM:2403151230;A01:1;#", FrameKind::Live, 1},
        {"#STH:X,123;A01:1;#", FrameKind::Live, 1},
        {"#STG:X,123;A01:1;#", FrameKind::Live, 1},
        {"#STA:X,123;A05:99999;#", FrameKind::Live, 0},
        {"#STB:X,123;T:5;D:1;TM:2403151230;A01:1|2|99999|4|5;#", FrameKind::Batch, 2},
        {"#STB:X,123;T:3;D:1;TM:2413151230;A01:1|2|3;#", FrameKind::Batch, 0}, // month 13
        {"#STD:X,123;A01:1;#", FrameKind::None, 0},
        {"#ST::X,123;A01:1;#", FrameKind::None, 0},
        {"#STA:X,123;A01:1;#\r\n", FrameKind::None, 0},
        {"", FrameKind::None, 0},
    };
    for (const auto& c : cases) {
        const FrameHead head = ReadFrameHead(c.text);
        EXPECT_EQ(head.kind, c.kind) << c.text;
        std::size_t seen = 0;
        EXPECT_EQ(ParseFrameRecords(c.text, [&seen](const tagdatastruct&) { ++seen; }), c.records) << c.text;
        EXPECT_EQ(seen, c.records) << c.text;
    }
}

// A frame without a time of a known form takes the moment given, so the centre can stamp a
// frame read back from the log with its arrival, not with the time of the reading.
TEST(FrameRecords, FrameWithoutTimeTakesTheGivenMoment) {
    std::tm given{};
    given.tm_year = 2024 - 1900;
    given.tm_mon = 2;
    given.tm_mday = 15;
    given.tm_hour = 8;
    given.tm_min = 9;
    given.tm_sec = 10;
    given.tm_isdst = -1;
    const std::time_t when = std::mktime(&given);
    std::vector<tagdatastruct> records;
    ParseFrameRecords(
        "#STA:X,123;A01:1;#", [&](const tagdatastruct& r) { records.push_back(r); }, when);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_uploadDate, "15-03-2024");
    EXPECT_EQ(records[0].m_uploadTime, "08:09:10");
    EXPECT_EQ(records[0].m_deviceId, "X");
    EXPECT_EQ(records[0].m_clientCode, DeviceDisplayCode("123"));
}
