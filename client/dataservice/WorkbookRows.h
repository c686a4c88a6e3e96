// The columns and rows both data pages write to their workbooks: the record's header fields,
// then A00-A14, P00-P06, K00-K16, O00-O04 (and the timed export's AC1-AC3). The voltage and
// every empty channel value are written as "null".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace workbookrows {

inline std::string OrNull(const std::string& value) {
    return value.empty() ? "null" : value;
}

inline std::vector<std::string> Columns(bool withAc) {
    std::vector<std::string> columns = {"Header",  "Device ID",   "Device Name", "Device Type",
                                        "Voltage", "Upload Time", "Arrival Time"};
    const std::pair<char, int> groups[] = {{'A', 15}, {'P', 7}, {'K', 17}, {'O', 5}};
    char name[16];
    for (const auto& [letter, count] : groups)
        for (int n = 0; n < count; ++n) {
            std::snprintf(name, sizeof name, "%c%02d", letter, n);
            columns.push_back(name);
        }
    for (int n = 1; withAc && n <= 3; ++n)
        columns.push_back("AC" + std::to_string(n));
    return columns;
}

// `record` is a tagdatastruct or a tagListstruct.
template <class Record>
std::vector<std::string> Row(const Record& r, const std::string& deviceName, const std::string& deviceType,
                             bool withAc) {
    std::vector<std::string> row = {r.m_header,          r.m_deviceId,   deviceName,     deviceType,
                                    OrNull(r.m_voltage), r.m_uploadTime, r.m_arrivalTime};
    for (std::size_t n = 0; n < 15; ++n)
        row.push_back(OrNull(r.m_A[n]));
    for (std::size_t n = 0; n < 7; ++n)
        row.push_back(OrNull(r.m_P[n]));
    for (std::size_t n = 0; n < 17; ++n)
        row.push_back(OrNull(r.m_K[n]));
    for (std::size_t n = 0; n < 5; ++n)
        row.push_back(OrNull(r.m_O[n]));
    for (std::size_t n = 0; withAc && n < 3; ++n)
        row.push_back(OrNull(r.m_AC[n]));
    return row;
}

} // namespace workbookrows
