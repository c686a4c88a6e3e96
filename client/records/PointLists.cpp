/*
 * Defines the shared point lists with their lock, and applies one insertion rule to both point
 * types through a common sort key. InsertPoint neither locks nor filters out missing readings, so
 * both are left to the caller.
 */
#include "client/records/PointLists.h"

#include "client/records/TextNumbers.h"
#include "client/records/TimeOrderedInsert.h"

std::array<LiveDataList, ElementListCount> LiveDataHistory;
std::array<std::array<TimeDataList, PanesPerProfile>, ChartProfileCount> LivePaneData;
std::array<std::array<TimeDataList, PanesPerProfile>, ChartProfileCount> HistoryPaneData;
std::mutex LiveDataMutex;

namespace {

template <class Point> std::string KeyOfPoint(const Point& point) {
    return PointSortKey(point.m_date, point.m_time);
}

} // namespace

LiveDataList* ElementPointList(int listIndex) {
    if (listIndex < 0 || listIndex >= ElementListCount)
        return nullptr;
    return &LiveDataHistory[static_cast<std::size_t>(listIndex)];
}

// Date "05-03-2021" with time "07:08:09" gives "2021-03-05 07:08:09". A short date leaves its
// parts empty: with no date the key is "-- 07:08:09", which sorts before dated keys because '-' is
// below the digits.
std::string PointSortKey(const std::string& date, const std::string& time) {
    return TextSlice(date, 6, 4) + "-" + TextSlice(date, 3, 2) + "-" + TextSlice(date, 0, 2) + " " + time;
}

bool IsMissingReading(const std::string& value) {
    return value.empty() || value == "99999";
}

bool IsMissingState(const std::string& value) {
    return value.empty() || value == "9";
}

bool InsertPoint(LiveDataList& list, const LIVEDATA& point, std::size_t limit) {
    return InsertTimeOrdered(list, point, limit, KeyOfPoint<LIVEDATA>);
}

bool InsertPoint(TimeDataList& list, const TimeData& point, std::size_t limit) {
    return InsertTimeOrdered(list, point, limit, KeyOfPoint<TimeData>);
}
