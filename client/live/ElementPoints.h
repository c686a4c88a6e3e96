// The HMI element lists' insertion helpers and their newest-point look-up. The callers hold
// LiveDataMutex around the insertions; the look-up takes no lock (UI thread).
#pragma once

#include <string>

// The texts of the newest point of an element list.
struct LatestReading {
    std::string m_time;
    std::string m_date;
    std::string m_value;
    std::string m_secondValue;
};

// Readings: at most 501 points, by time.
void AddElementPoint(int listIndex, const std::string& value, const std::string& time,
                     const std::string& date);
void AddElementPointPair(int listIndex, const std::string& value, const std::string& secondValue,
                         const std::string& time, const std::string& date);
// States: the newest one or two points.
void SetElementLatestPoint(int listIndex, const std::string& value, const std::string& time,
                           const std::string& date);
// All four texts empty for an empty list or an index outside the store.
LatestReading GetElementLatestPoint(int listIndex);
