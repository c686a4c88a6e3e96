// The global point lists that the live view fills and the chart panes, the HMI elements and
// the history view read, and the lock that orders the live view's intake against clearing.
// Each list is oldest first (head) and newest last (tail).
#pragma once

#include "client/records/LIVEDATA.h"
#include "client/records/TimeData.h"

#include <array>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>

using LiveDataList = std::list<LIVEDATA>;
using TimeDataList = std::list<TimeData>;

inline constexpr int ChartProfileCount = 10; // live and history profiles alike
inline constexpr int PanesPerProfile = 9;
inline constexpr int ElementListCount = 300; // HMI element list indices 0..299

// Limits of the insertion rule: readings (analog, two-value, pane points) and states (one
// character per reading: digital inputs, relays). A list holds at most limit + 1 points.
inline constexpr std::size_t ReadingListLimit = 500;
inline constexpr std::size_t StateListLimit = 1;

// By HMI element list index (the last three digits of the element's id).
extern std::array<LiveDataList, ElementListCount> LiveDataHistory;
// [live profile][pane]; filled by the live view's intake by the insertion rule.
extern std::array<std::array<TimeDataList, PanesPerProfile>, ChartProfileCount> LivePaneData;
// [history profile][pane]; appended in the loaded file's order, without a limit.
extern std::array<std::array<TimeDataList, PanesPerProfile>, ChartProfileCount> HistoryPaneData;

// Held by the live view's intake while it inserts into the live lists, and by every clearing
// of them. Readers on the UI thread take no lock.
extern std::mutex LiveDataMutex;

// The element list of an index, or nullptr outside 0..299: nothing is read or written for it.
LiveDataList* ElementPointList(int listIndex);

// "yyyy-mm-dd hh:mm:ss" from a date dd-mm-yyyy and a time hh:mm:ss, so that points sort by year,
// month, day and time when the keys are compared as bytes.
std::string PointSortKey(const std::string& date, const std::string& time);

// A reading that never enters a list: "99999" (the logger sent none) or empty.
bool IsMissingReading(const std::string& value);
// A state that never enters a list: "9" or empty.
bool IsMissingState(const std::string& value);

// The insertion rule (TimeOrderedInsert.h) with the key made of the point's date and time.
// True when the point was stored. The caller holds LiveDataMutex for the live lists.
bool InsertPoint(LiveDataList& list, const LIVEDATA& point, std::size_t limit);
bool InsertPoint(TimeDataList& list, const TimeData& point, std::size_t limit);
