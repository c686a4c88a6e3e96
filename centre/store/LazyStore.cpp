/*
 * Passes each record call on to a store that the opener makes when it is first needed. The
 * forwarding methods ask Inner for that store and, when they get null, return the status Inner
 * filled in. Inner decides whether a new try is due and leaves the try itself to Open, which keeps
 * either the store or the failure. One mutex guards this state but is not held during the
 * forwarded call.
 */
#include "centre/store/LazyStore.h"

namespace centre {

LazyStore::LazyStore(Opener open, std::string description, std::chrono::milliseconds retry)
    : m_open(std::move(open)), m_description(std::move(description)), m_retry(retry) {}

// The mutex is held while the opener runs, so callers arriving together wait and then find the
// store open instead of opening a second one.
bool LazyStore::Open(StoreStatus& status) {
    std::lock_guard lock(m_mutex);
    if (m_inner)
        return true;
    m_tried = true;
    m_lastTry = std::chrono::steady_clock::now();
    m_inner = m_open(status);
    if (!m_inner) {
        // An opener may return null without a reason; the caller must not take that for success.
        if (status.error == StoreError::None)
            status = {StoreError::Connection, "the store cannot be opened"};
        m_lastFailure = status;
        return false;
    }
    m_description = m_inner->Describe();
    return true;
}

bool LazyStore::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_inner != nullptr;
}

StoreStatus LazyStore::LastFailure() const {
    std::lock_guard lock(m_mutex);
    return m_lastFailure;
}

// With a retry of 5 seconds, a try begun at 10:00:00 that failed soon after answers a call at
// 10:00:03 with the same failure; from 10:00:05 a call tries again. The lock ends before Open,
// which takes the same mutex.
RecordStore* LazyStore::Inner(StoreStatus& status) {
    {
        std::lock_guard lock(m_mutex);
        if (m_inner)
            return m_inner.get();
        if (m_tried && std::chrono::steady_clock::now() - m_lastTry < m_retry) {
            status = m_lastFailure;
            return nullptr;
        }
    }
    // Opened once, it stays: the stores themselves open broken connections anew.
    if (!Open(status))
        return nullptr;
    // The bare pointer outlasts the lock because m_inner, once set, is not replaced.
    std::lock_guard lock(m_mutex);
    return m_inner.get();
}

std::string LazyStore::Describe() const {
    std::lock_guard lock(m_mutex);
    return m_description;
}

StoreStatus LazyStore::AppendRecords(const std::string& source, std::span<const StoredRecord> records,
                                     const LogPosition& upTo) {
    StoreStatus status;
    RecordStore* store = Inner(status);
    return store ? store->AppendRecords(source, records, upTo) : status;
}

StoreStatus LazyStore::Position(const std::string& source, std::optional<LogPosition>& position) {
    StoreStatus status;
    RecordStore* store = Inner(status);
    return store ? store->Position(source, position) : status;
}

StoreStatus LazyStore::Positions(const std::string& source, std::vector<LogPosition>& positions) {
    StoreStatus status;
    RecordStore* store = Inner(status);
    return store ? store->Positions(source, positions) : status;
}

StoreStatus LazyStore::Devices(std::vector<StoredDevice>& devices) {
    StoreStatus status;
    RecordStore* store = Inner(status);
    return store ? store->Devices(devices) : status;
}

StoreStatus LazyStore::Count(const std::string& deviceId, const std::string& from, const std::string& to,
                             int64_t& count) {
    StoreStatus status;
    RecordStore* store = Inner(status);
    return store ? store->Count(deviceId, from, to, count) : status;
}

StoreStatus LazyStore::Records(const std::string& deviceId, const std::string& from, const std::string& to,
                               std::size_t limit, std::vector<StoredRecord>& records) {
    StoreStatus status;
    RecordStore* store = Inner(status);
    return store ? store->Records(deviceId, from, to, limit, records) : status;
}

StoreStatus LazyStore::Latest(const std::vector<std::string>& deviceIds, std::vector<StoredRecord>& records) {
    StoreStatus status;
    RecordStore* store = Inner(status);
    return store ? store->Latest(deviceIds, records) : status;
}

} // namespace centre
