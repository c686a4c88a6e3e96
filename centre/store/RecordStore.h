// The data centre's store: an index of what the daily logs hold, one record per logged frame
// (or batch sample), filled in batches by the log writer's side and read by the data service.
// Two backends: SQLite (one file in the log folder) and PostgreSQL (several centres, one store).
// Every statement binds its values; no SQL text is ever built from outside input. Every call
// may come from several threads at once (the feeder and the data service's workers).
#pragma once

#include "centre/store/StoredRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace centre {

// Why a store call failed, in the classes the data service answers with.
enum class StoreError {
    None,
    Connection, // the database cannot be reached ("0021")
    Table,      // a table cannot be read or written ("0022")
    Operation,  // any other failure of a statement ("0020")
};

struct StoreStatus {
    StoreError error = StoreError::None;
    std::string text; // what the database said, for the status line
    explicit operator bool() const { return error == StoreError::None; }
};

class RecordStore {
public:
    virtual ~RecordStore() = default;

    // Stores `records` and moves the catch-up position of log source `source` (one per
    // centre and log folder) in the day file `upTo.file` to `upTo`, in one transaction: either
    // both or neither.
    virtual StoreStatus AppendRecords(const std::string& source, std::span<const StoredRecord> records,
                                      const LogPosition& upTo) = 0;
    StoreStatus Append(const std::string& source, const std::vector<StoredRecord>& records,
                       const LogPosition& upTo) {
        return AppendRecords(source, records, upTo);
    }
    // The position `source` moved last; unset when it has stored nothing yet.
    virtual StoreStatus Position(const std::string& source, std::optional<LogPosition>& position) = 0;
    // The position of `source` in each day file it has stored from; a store that keeps one
    // position only gives that one.
    virtual StoreStatus Positions(const std::string& source, std::vector<LogPosition>& positions) {
        std::optional<LogPosition> last;
        StoreStatus status = Position(source, last);
        positions.clear();
        if (status && last)
            positions.push_back(*last);
        return status;
    }
    // What the store is, for status lines: "SQLite <file>" or "PostgreSQL <host>/<database>"
    // (never a password).
    virtual std::string Describe() const { return "record store"; }

    // Every logger with records, by device ID.
    virtual StoreStatus Devices(std::vector<StoredDevice>& devices) = 0;
    // The records of one logger whose upload time lies in [from, to] (both "YYYY-MM-DD
    // hh:mm:ss"), oldest first; `count` of them, or the first `limit` of them.
    virtual StoreStatus Count(const std::string& deviceId, const std::string& from, const std::string& to,
                              int64_t& count) = 0;
    virtual StoreStatus Records(const std::string& deviceId, const std::string& from, const std::string& to,
                                std::size_t limit, std::vector<StoredRecord>& records) = 0;
    // The newest record of each logger named (by upload time); loggers without one are left out.
    virtual StoreStatus Latest(const std::vector<std::string>& deviceIds,
                               std::vector<StoredRecord>& records) = 0;
};

} // namespace centre
