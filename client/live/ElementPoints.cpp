/*
 * Adds points to the element lists and reads the newest one back. The three public writers all go
 * through Insert and differ only in the second value and the length limit. GetElementLatestPoint
 * takes the last point of a list, so it relies on InsertPoint keeping the newest at the end.
 */
#include "client/live/ElementPoints.h"

#include "client/records/PointLists.h"

namespace {

void Insert(int listIndex, const std::string& value, const std::string& secondValue, const std::string& time,
            const std::string& date, std::size_t limit) {
    LiveDataList* list = ElementPointList(listIndex);
    // A point for an index without a list is dropped silently.
    if (!list)
        return;
    LIVEDATA point;
    point.m_value = value;
    point.m_secondValue = secondValue;
    point.m_time = time;
    point.m_date = date;
    InsertPoint(*list, point, limit);
}

} // namespace

void AddElementPoint(int listIndex, const std::string& value, const std::string& time,
                     const std::string& date) {
    Insert(listIndex, value, std::string(), time, date, ReadingListLimit);
}

void AddElementPointPair(int listIndex, const std::string& value, const std::string& secondValue,
                         const std::string& time, const std::string& date) {
    Insert(listIndex, value, secondValue, time, date, ReadingListLimit);
}

void SetElementLatestPoint(int listIndex, const std::string& value, const std::string& time,
                           const std::string& date) {
    // The limit is the whole difference from AddElementPoint.
    Insert(listIndex, value, std::string(), time, date, StateListLimit);
}

LatestReading GetElementLatestPoint(int listIndex) {
    LatestReading latest;
    const LiveDataList* list = ElementPointList(listIndex);
    if (!list || list->empty())
        return latest;
    // The texts are copied out of the point, so the result stays valid when later insertions push
    // that point out of the list.
    const LIVEDATA& point = list->back();
    latest.m_time = point.m_time;
    latest.m_date = point.m_date;
    latest.m_value = point.m_value;
    latest.m_secondValue = point.m_secondValue;
    return latest;
}
