#include "shared/protocol/FrameRecords.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {
bool SameRecord(const tagdatastruct& a, const tagdatastruct& b) {
    return a.m_header == b.m_header && a.m_clientCode == b.m_clientCode && a.m_deviceId == b.m_deviceId &&
           a.m_deviceName == b.m_deviceName && a.m_deviceType == b.m_deviceType &&
           a.m_voltage == b.m_voltage && a.m_arrivalTime == b.m_arrivalTime &&
           a.m_uploadTime == b.m_uploadTime && a.m_uploadDate == b.m_uploadDate && a.m_spare == b.m_spare &&
           a.m_A == b.m_A && a.m_P == b.m_P && a.m_K == b.m_K && a.m_O == b.m_O && a.m_AC == b.m_AC;
}

std::vector<tagdatastruct> Records(const std::string& text, std::time_t now) {
    std::vector<tagdatastruct> records;
    ParseFrameRecords(
        text, [&records](const tagdatastruct& r) { records.push_back(r); }, now);
    return records;
}
} // namespace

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

// Frame after frame on one thread, each record is the one a first parse makes: nothing of a
// longer, fuller or dropped frame before it is left in it.
TEST(FrameRecords, EachRecordAsIfItWereTheFirst) {
    const std::string longValue = "00000000021.00000007";
    const std::vector<std::string> frames = {
        "#STA:0001234567,456;TM:240315123045;A01:" + longValue +
            ";A02:2.5;A03:3;A04:4;A05:5;A06:6;A07:7;A08:8;"
            "A09:9;A10:10;A11:11;P01:1000;P02:2000;P03:3;P04:4;P05:5;P06:6;P07:7;P08:8;"
            "K01:1010110011101011001110101100;O01:01011010;#",
        "#STA:0001234567,456;TM:240315123046;A01:1;A05:99999;K01:11;#", // dropped whole
        "#STH:X,123;A01:1;K01:1;#",                                     // no time, fewer keys
        "#STA:0001234567,456;TM:2403151230;A01:" + longValue + ";A02:;P08:77;O01:1;#",
        "#STB:X,123;T:3;D:1;TM:2403151230;A00:1|2|3;A28:4||6;P16:5|6;K01:10|01|1;O01:1||0;#",
        "#STB:Y,124;T:2;D:2;TM:2403151231;A00:|8;K01:|1;#", // empty first items: nothing carried over
        "#STG:Y,124;TM:15-03-2024 12:30:45;A11:x;#",
    };
    const std::time_t now = 1710505845;
    std::vector<std::vector<tagdatastruct>> inTurn;
    for (const std::string& frame : frames)
        inTurn.push_back(Records(frame, now));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::vector<tagdatastruct> first;
        std::thread([&] { first = Records(frames[i], now); }).join(); // a thread that never parsed
        ASSERT_EQ(inTurn[i].size(), first.size()) << frames[i];
        for (std::size_t k = 0; k < first.size(); ++k)
            EXPECT_TRUE(SameRecord(inTurn[i][k], first[k])) << frames[i] << ", record " << k;
    }
    EXPECT_EQ(inTurn[1].size(), 0u);
    ASSERT_EQ(inTurn[2].size(), 1u);
    EXPECT_EQ(inTurn[2][0].m_A[1], "1");
    EXPECT_EQ(inTurn[2][0].m_A[2], "");
    EXPECT_EQ(inTurn[2][0].m_K[2], "");
    EXPECT_EQ(inTurn[2][0].m_P[1], "");
}

// A sink may parse another frame while it holds a record: the record it holds stays as it was.
TEST(FrameRecords, ASinkThatParsesAgainKeepsItsRecord) {
    for (const char* outer : {"#STA:X,123;TM:240315123045;A01:1.5;K01:10;#",
                              "#STB:X,123;T:2;D:1;TM:2403151230;A01:1|2;K01:1|0;#"}) {
        for (const char* inner : {"#STA:Y,124;TM:240315123046;A01:22.75;K01:0111;#",
                                  "#STB:Y,124;T:1;D:1;TM:2403151231;A01:9;#"}) {
            std::vector<tagdatastruct> alone = Records(outer, 0);
            std::size_t at = 0;
            bool kept = true;
            ParseFrameRecords(outer, [&](const tagdatastruct& r) {
                const tagdatastruct before = r;
                EXPECT_EQ(ParseFrameRecords(inner, [](const tagdatastruct&) {}), 1u);
                kept = kept && SameRecord(r, before) && at < alone.size() && SameRecord(r, alone[at]);
                ++at;
            });
            EXPECT_EQ(at, alone.size()) << outer << " around " << inner;
            EXPECT_TRUE(kept) << outer << " around " << inner;
        }
    }
}
