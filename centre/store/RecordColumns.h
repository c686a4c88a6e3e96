// How both backends lay a record out: its channels as one text per kind, and the tally of a
// batch per logger that keeps the device list without a scan of every record.
#pragma once

#include "centre/store/StoredRecord.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace centre {

// The values joined by ";", which no frame value can hold (a value ends at the first ";"), into
// `packed` (its room kept).
template <std::size_t N> void PackChannels(const std::array<std::string, N>& values, std::string& packed) {
    packed.clear();
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            packed += ';';
        packed += values[i];
    }
}
template <std::size_t N> std::string PackChannels(const std::array<std::string, N>& values) {
    std::string packed;
    PackChannels(values, packed);
    return packed;
}
// The way back; missing values stay empty, values past N are left out.
void UnpackChannels(std::string_view packed, std::string* values, std::size_t count);
template <std::size_t N> void UnpackChannels(std::string_view packed, std::array<std::string, N>& values) {
    UnpackChannels(packed, values.data(), N);
}

// The loggers of a batch with their record counts and upload times, by device ID.
std::vector<StoredDevice> TallyDevices(std::span<const StoredRecord> records);

// A record's four channel texts, in the order the tables keep them (A, P, K, O).
std::array<std::string, 4> PackRecordChannels(const StoredRecord& record);
// The same into `packed`, whose texts keep their room from record to record.
void PackRecordChannels(const StoredRecord& record, std::array<std::string, 4>& packed);
void UnpackRecordChannels(const std::array<std::string_view, 4>& packed, StoredRecord& record);

} // namespace centre
