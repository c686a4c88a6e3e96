// The records of one transaction of the feeder, written over from batch to batch: their strings
// keep their room, so a busy log is stored with no allocation for each record.
#pragma once

#include "centre/store/StoredRecord.h"

#include <cstddef>
#include <span>
#include <vector>

namespace centre {

class RecordBatch {
public:
    // The next record, as the last batch left it: every field is to be set.
    StoredRecord& Next() {
        if (m_used == m_records.size())
            m_records.emplace_back();
        return m_records[m_used++];
    }
    // The last record taken with Next is not wanted after all.
    void DropLast() {
        if (m_used > 0)
            --m_used;
    }
    std::span<const StoredRecord> Records() const { return {m_records.data(), m_used}; }
    std::size_t size() const { return m_used; }
    bool empty() const { return m_used == 0; }
    void clear() { m_used = 0; }
    // Gives the room back (the feeder has nothing more to store for now).
    void Release() {
        m_records = {};
        m_used = 0;
    }

private:
    std::vector<StoredRecord> m_records;
    std::size_t m_used = 0;
};

} // namespace centre
