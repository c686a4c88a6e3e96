// A record store in memory for the data service's tests: the queries as the real stores answer
// them, from several threads at once, and a failure of the class a test chooses.
#pragma once

#include "centre/store/RecordStore.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace centretest {

// One mutex guards both the records and the chosen failure, so a test can add records or switch
// failures while service threads query. Records stay in the order they were added, duplicates
// included; the queries do their own filtering and sorting.
class MemoryStore : public centre::RecordStore {
public:
    // Does not look at m_fail, so a test can fill the store even while its queries are made to
    // fail.
    void Add(const centre::StoredRecord& record) {
        std::lock_guard lock(m_mutex);
        m_records.push_back(record);
    }
    // Every call fails with `error` from now on (None: they work again).
    void Fail(centre::StoreError error) {
        std::lock_guard lock(m_mutex);
        m_fail = error;
    }

    // The log's name and position are ignored. A chosen failure returns before the insert, so no
    // part of the batch is kept.
    centre::StoreStatus AppendRecords(const std::string&, std::span<const centre::StoredRecord> records,
                                      const centre::LogPosition&) override {
        std::lock_guard lock(m_mutex);
        if (m_fail != centre::StoreError::None)
            return Failure();
        m_records.insert(m_records.end(), records.begin(), records.end());
        return {};
    }
    // Reports success with no stored position, whatever failure is set; it touches no member and
    // so needs no lock.
    centre::StoreStatus Position(const std::string&, std::optional<centre::LogPosition>& position) override {
        position.reset();
        return {};
    }
    centre::StoreStatus Devices(std::vector<centre::StoredDevice>& devices) override {
        std::lock_guard lock(m_mutex);
        devices.clear();
        if (m_fail != centre::StoreError::None)
            return Failure();
        // The map groups records by id and also makes the devices come out sorted by id.
        std::map<std::string, centre::StoredDevice> byId;
        for (const auto& r : m_records) {
            auto& d = byId[r.deviceId];
            d.deviceId = r.deviceId;
            ++d.records;
            // Times are compared as text, which follows the calendar because "YYYY-MM-DD hh:mm:ss"
            // has fixed widths and its largest unit first. An empty firstUpload would sort before
            // every time, so it has to be tested for; for lastUpload the same ordering makes
            // std::max work from the start.
            if (d.firstUpload.empty() || r.uploadTime < d.firstUpload)
                d.firstUpload = r.uploadTime;
            d.lastUpload = std::max(d.lastUpload, r.uploadTime);
        }
        for (auto& [id, d] : byId)
            devices.push_back(d);
        return {};
    }
    centre::StoreStatus Count(const std::string& deviceId, const std::string& from, const std::string& to,
                              int64_t& count) override {
        std::vector<centre::StoredRecord> records;
        // Takes no lock here: Select locks the mutex, which must not be locked twice by one
        // thread. SIZE_MAX keeps the limit from cutting the count, and a failure leaves the count
        // at 0 because Select clears the records first.
        const centre::StoreStatus status = Select(deviceId, from, to, SIZE_MAX, records);
        count = static_cast<int64_t>(records.size());
        return status;
    }
    centre::StoreStatus Records(const std::string& deviceId, const std::string& from, const std::string& to,
                                std::size_t limit, std::vector<centre::StoredRecord>& records) override {
        return Select(deviceId, from, to, limit, records);
    }
    centre::StoreStatus Latest(const std::vector<std::string>& deviceIds,
                               std::vector<centre::StoredRecord>& records) override {
        std::lock_guard lock(m_mutex);
        records.clear();
        if (m_fail != centre::StoreError::None)
            return Failure();
        for (const std::string& id : deviceIds) {
            const centre::StoredRecord* newest = nullptr;
            // With equal times ">=" lets the record added later win. The pointer into m_records
            // stays good only because the lock is held until the copy is made. Results follow the
            // order of deviceIds, and an id without records is left out.
            for (const auto& r : m_records)
                if (r.deviceId == id && (!newest || r.uploadTime >= newest->uploadTime))
                    newest = &r;
            if (newest)
                records.push_back(*newest);
        }
        return {};
    }

private:
    // Both ends of the range are included. The limit is applied after sorting, so it keeps the
    // oldest matches, and the stable sort leaves records of equal time in the order they were
    // added.
    centre::StoreStatus Select(const std::string& deviceId, const std::string& from, const std::string& to,
                               std::size_t limit, std::vector<centre::StoredRecord>& records) {
        std::lock_guard lock(m_mutex);
        records.clear();
        if (m_fail != centre::StoreError::None)
            return Failure();
        for (const auto& r : m_records)
            if (r.deviceId == deviceId && r.uploadTime >= from && r.uploadTime <= to)
                records.push_back(r);
        std::stable_sort(records.begin(), records.end(),
                         [](const auto& a, const auto& b) { return a.uploadTime < b.uploadTime; });
        if (records.size() > limit)
            records.resize(limit);
        return {};
    }
    // Reads m_fail without locking; callers must already hold the mutex.
    centre::StoreStatus Failure() const { return {m_fail, "made to fail"}; }
    mutable std::mutex m_mutex;
    std::vector<centre::StoredRecord> m_records;
    centre::StoreError m_fail = centre::StoreError::None;
};

// A record of logger `id` uploaded at `time` ("YYYY-MM-DD hh:mm:ss"), its channels told apart.
inline centre::StoredRecord MakeRecord(const std::string& id, const std::string& time, int n = 0) {
    centre::StoredRecord r;
    r.header = "STA";
    r.clientCode = "ABC-DEF-GHI-JKL";
    r.deviceId = id;
    r.voltage = "12.1";
    r.uploadTime = time;
    r.arrivalTime = time;
    // Filling starts at index 1 and leaves element 0 alone. With n = 2, a[3] is "2.3", p[3] is
    // "203", k[1] is "1" and k[2] is "0"; a different n therefore gives different a and p values,
    // while k depends only on whether n is odd or even.
    for (std::size_t i = 1; i <= 11; ++i)
        r.a[i] = std::to_string(n) + "." + std::to_string(i);
    for (std::size_t i = 1; i <= 8; ++i)
        r.p[i] = std::to_string(n * 100 + static_cast<int>(i));
    for (std::size_t i = 1; i <= 11; ++i)
        r.k[i] = (i + n) % 2 ? "1" : "0";
    for (std::size_t i = 1; i <= 4; ++i)
        r.o[i] = i == 1 ? "1" : "0";
    return r;
}

} // namespace centretest
