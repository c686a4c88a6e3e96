/*
 * Turns a record's channel arrays into four texts and back, and sums a batch up per logger.
 * Packing and unpacking walk a, p, k and o in one fixed order, so index 0 is `a` both ways;
 * changing one side alone would mix up the channels.
 */
#include "centre/store/RecordColumns.h"

#include <map>

namespace centre {

void UnpackChannels(std::string_view packed, std::string* values, std::size_t count) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A start past the end means the text ran out: "1;;3" into four values gives 1, empty and
        // 3, then `from` is 5 against a size of 4 and the last is cleared.
        if (from > packed.size()) {
            values[i].clear();
            continue;
        }
        std::size_t end = packed.find(';', from);
        if (end == std::string_view::npos)
            end = packed.size();
        values[i].assign(packed.substr(from, end - from));
        from = end + 1;
    }
}

std::vector<StoredDevice> TallyDevices(std::span<const StoredRecord> records) {
    // The keys are views into `records`, so moving the devices out below leaves them intact.
    std::map<std::string_view, StoredDevice> tally;
    for (const StoredRecord& r : records) {
        StoredDevice& d = tally[r.deviceId];
        // A zero count marks an entry the map has just made.
        if (d.records == 0) {
            d.deviceId = r.deviceId;
            d.firstUpload = d.lastUpload = r.uploadTime;
        } else {
            d.firstUpload = std::min(d.firstUpload, r.uploadTime);
            d.lastUpload = std::max(d.lastUpload, r.uploadTime);
        }
        ++d.records;
    }
    std::vector<StoredDevice> out;
    out.reserve(tally.size());
    for (auto& [id, device] : tally)
        out.push_back(std::move(device));
    return out;
}

std::array<std::string, 4> PackRecordChannels(const StoredRecord& record) {
    std::array<std::string, 4> packed;
    PackRecordChannels(record, packed);
    return packed;
}

void PackRecordChannels(const StoredRecord& record, std::array<std::string, 4>& packed) {
    PackChannels(record.a, packed[0]);
    PackChannels(record.p, packed[1]);
    PackChannels(record.k, packed[2]);
    PackChannels(record.o, packed[3]);
}

void UnpackRecordChannels(const std::array<std::string_view, 4>& packed, StoredRecord& record) {
    UnpackChannels(packed[0], record.a);
    UnpackChannels(packed[1], record.p);
    UnpackChannels(packed[2], record.k);
    UnpackChannels(packed[3], record.o);
}

} // namespace centre
