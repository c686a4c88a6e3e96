// The reading formatter and the insertion rule of the live point lists.
#include "client/records/FormatValue.h"
#include "client/records/PointLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks how readings become short texts and how points enter the time-ordered live lists. A table
// of value and text pairs drives the formatter test, while small builders make points for the list
// tests. InsertPoint is given a list, a point and a limit; it places the point by date and time,
// refuses a second already stored, and drops the oldest point of a full list. The remaining tests
// cover the sort key, the index range of the element lists and the texts that stand for a missing
// value.
struct FormatCase {
    double value;
    const char* text;
};

class FormatValueTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTable, ShowsAtMostFiveCharacters) {
    EXPECT_EQ(FormatValue(GetParam().value), GetParam().text) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatValueTable,
    testing::Values(FormatCase{0, "0.000"}, FormatCase{5, "5.000"}, FormatCase{7.25, "7.250"},
                    FormatCase{12.345, "12.34"}, FormatCase{20, "20.00"}, FormatCase{120, "120.0"},
                    FormatCase{123.456, "123.4"}, FormatCase{1234.5, "1234"}, FormatCase{1234.567, "1234"},
                    FormatCase{99999, "99999"}, FormatCase{12345.6, "12345"}, FormatCase{99999.0001, "Error"},
                    FormatCase{1e9, "Error"}, FormatCase{-1.5, "-1.50"}, FormatCase{-0.5, "-0.50"},
                    FormatCase{-123, "-123"}, FormatCase{-1234.5, "-1234"},
                    // Large negative readings keep their whole part instead of losing digits.
                    FormatCase{-12345.6, "-12345"}, FormatCase{-123456, "-123456"},
                    FormatCase{-99999.9999, "-100000"},
                    FormatCase{std::numeric_limits<double>::quiet_NaN(), "Error"},
                    FormatCase{std::numeric_limits<double>::infinity(), "Error"},
                    FormatCase{-std::numeric_limits<double>::infinity(), "Error"}));

TEST(FormatValue, HugeNegativeValuesAreFormattedWhole) {
    const std::string text = FormatValue(-1e300);
    // The whole part has 301 digits and the sign makes 302, so the result must not depend on a
    // small fixed buffer.
    EXPECT_EQ(text.size(), 302u);
    EXPECT_EQ(text.substr(0, 2), "-1");
}

TimeData PanePoint(const std::string& value, const std::string& date, const std::string& time) {
    TimeData p;
    p.m_value = value;
    p.m_deviceId = "000123";
    p.m_date = date;
    p.m_time = time;
    return p;
}

LIVEDATA ElementPoint(const std::string& value, const std::string& date, const std::string& time) {
    LIVEDATA p;
    p.m_value = value;
    p.m_date = date;
    p.m_time = time;
    return p;
}

std::vector<std::string> Values(const TimeDataList& list) {
    std::vector<std::string> out;
    for (const TimeData& p : list)
        out.push_back(p.m_value);
    return out;
}

// One reading per second of one day, value = its number.
TimeDataList FullList(std::size_t count) {
    TimeDataList list;
    for (std::size_t i = 0; i < count; ++i) {
        char time[16];
        // Point 500 becomes 00:08:20, the newest second of a 501-point list. Counts above 86400
        // would run past hour 23.
        std::snprintf(time, sizeof time, "%02zu:%02zu:%02zu", i / 3600, i / 60 % 60, i % 60);
        list.push_back(PanePoint(std::to_string(i), "15-06-2025", time));
    }
    return list;
}

TEST(PointSortKey, ReordersTheDateYearFirst) {
    // Year, month and day are sliced by position, so comparing keys as plain text gives time
    // order. For the short date 1-2 the year and month slices are empty and the day slice is 1-,
    // which leaves --1- before the time.
    EXPECT_EQ(PointSortKey("31-12-2025", "23:59:59"), "2025-12-31 23:59:59");
    EXPECT_LT(PointSortKey("31-12-2025", "23:59:59"), PointSortKey("01-01-2026", "00:00:00"));
    EXPECT_LT(PointSortKey("02-01-2026", "00:00:00"), PointSortKey("01-02-2026", "00:00:00"));
    // A short date gives a short key rather than a read past its end.
    EXPECT_EQ(PointSortKey("1-2", "10:00:00"), "--1- 10:00:00");
}

TEST(InsertPoint, KeepsTimeOrderAndDropsRepeatedSeconds) {
    TimeDataList list;
    EXPECT_TRUE(InsertPoint(list, PanePoint("b", "15-06-2025", "10:00:10"), ReadingListLimit));
    EXPECT_TRUE(InsertPoint(list, PanePoint("d", "15-06-2025", "10:00:30"), ReadingListLimit));
    // This point belongs in the middle and the next one at the head, so both searches are covered
    // besides plain appending.
    EXPECT_TRUE(InsertPoint(list, PanePoint("c", "15-06-2025", "10:00:20"), ReadingListLimit));
    EXPECT_TRUE(InsertPoint(list, PanePoint("a", "14-06-2025", "23:00:00"), ReadingListLimit));
    EXPECT_TRUE(InsertPoint(list, PanePoint("e", "01-01-2026", "00:00:00"), ReadingListLimit));
    EXPECT_EQ(Values(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The same second again is not stored, wherever it lies, and the stored reading is kept.
    EXPECT_FALSE(InsertPoint(list, PanePoint("x", "15-06-2025", "10:00:20"), ReadingListLimit));
    EXPECT_FALSE(InsertPoint(list, PanePoint("y", "14-06-2025", "23:00:00"), ReadingListLimit));
    EXPECT_EQ(Values(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(InsertPoint, AFullListDropsItsOldestPointEvenForARepeat) {
    TimeDataList list = FullList(501);
    // A repeat of the newest second: not stored, but the oldest point goes all the same.
    EXPECT_FALSE(InsertPoint(list, PanePoint("again", "15-06-2025", "00:08:20"), ReadingListLimit));
    ASSERT_EQ(list.size(), 500u);
    EXPECT_EQ(list.front().m_value, "1");
    EXPECT_EQ(list.back().m_value, "500");
    // New points keep the list at 501, always losing the oldest.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(
            InsertPoint(list, PanePoint("n" + std::to_string(i), "16-06-2025", "00:00:0" + std::to_string(i)),
                        ReadingListLimit));
    // The repeat left 500 points, so n0 fills the free place without a loss. The nine after it
    // each drop one, moving the front from 1 to 10.
    EXPECT_EQ(list.size(), 501u);
    EXPECT_EQ(list.front().m_value, "10");
    EXPECT_EQ(list.back().m_value, "n9");
}

TEST(InsertPoint, AnOlderPointThanAllGoesToTheHeadOfAFullList) {
    TimeDataList list = FullList(501);
    // Room is made before the point is placed: 0 goes, then old takes the head. Trimming
    // afterwards would throw out the new point itself.
    EXPECT_TRUE(InsertPoint(list, PanePoint("old", "14-06-2025", "12:00:00"), ReadingListLimit));
    EXPECT_EQ(list.size(), 501u);
    EXPECT_EQ(list.front().m_value, "old");
    EXPECT_EQ(std::next(list.begin())->m_value, "1");
}

TEST(InsertPoint, AStateListKeepsTheTwoNewestStates) {
    LiveDataList list;
    for (int s = 0; s < 6; ++s)
        InsertPoint(list, ElementPoint(std::to_string(s % 2), "15-06-2025", "10:00:0" + std::to_string(s)),
                    StateListLimit);
    // An assertion that stops the test, because front and back must not be called on an empty
    // list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().m_time, "10:00:04");
    EXPECT_EQ(list.back().m_time, "10:00:05");
}

TEST(PointLists, ElementListsExistForIndices0To299Only) {
    EXPECT_EQ(ElementPointList(0), &LiveDataHistory[0]);
    EXPECT_EQ(ElementPointList(299), &LiveDataHistory[299]);
    // Callers must check for null before using the list, as an index outside the array gives no
    // list.
    EXPECT_EQ(ElementPointList(300), nullptr);
    EXPECT_EQ(ElementPointList(-1), nullptr);
}

TEST(PointLists, MissingReadingsAndStates) {
    EXPECT_TRUE(IsMissingReading("99999"));
    EXPECT_TRUE(IsMissingReading(""));
    // The marker is matched as text, not as a number, so 99999.0 counts as a real reading.
    EXPECT_FALSE(IsMissingReading("99999.0"));
    EXPECT_FALSE(IsMissingReading("0"));
    EXPECT_TRUE(IsMissingState("9"));
    EXPECT_TRUE(IsMissingState(""));
    EXPECT_FALSE(IsMissingState("1"));
    EXPECT_FALSE(IsMissingState("0"));
}

} // namespace
