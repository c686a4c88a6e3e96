// A store that is opened on first use and, while it cannot be, again on a later use (a database
// server that comes up after the centre, a folder mounted late): every call meanwhile fails as a
// connection error, which the feeder and the data service tell and try again.
#pragma once

#include "centre/store/RecordStore.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace centre {

class LazyStore : public RecordStore {
public:
    using Opener = std::function<std::unique_ptr<RecordStore>(StoreStatus& status)>;
    // `description` tells the store before it is open.
    LazyStore(Opener open, std::string description,
              std::chrono::milliseconds retry = std::chrono::seconds(5));

    // Tries to open it now (when not open yet); false with `status` when it cannot be.
    bool Open(StoreStatus& status);
    bool IsOpen() const;
    // Why the last try to open it failed.
    StoreStatus LastFailure() const;

    StoreStatus AppendRecords(const std::string& source, std::span<const StoredRecord> records,
                              const LogPosition& upTo) override;
    StoreStatus Position(const std::string& source, std::optional<LogPosition>& position) override;
    StoreStatus Positions(const std::string& source, std::vector<LogPosition>& positions) override;
    std::string Describe() const override;
    StoreStatus Devices(std::vector<StoredDevice>& devices) override;
    StoreStatus Count(const std::string& deviceId, const std::string& from, const std::string& to,
                      int64_t& count) override;
    StoreStatus Records(const std::string& deviceId, const std::string& from, const std::string& to,
                        std::size_t limit, std::vector<StoredRecord>& records) override;
    StoreStatus Latest(const std::vector<std::string>& deviceIds,
                       std::vector<StoredRecord>& records) override;

private:
    // The open store, or null with `status` (a try at most once each retry interval).
    RecordStore* Inner(StoreStatus& status);

    Opener m_open;
    std::string m_description;
    std::chrono::milliseconds m_retry;
    mutable std::mutex m_mutex;
    std::unique_ptr<RecordStore> m_inner;
    std::chrono::steady_clock::time_point m_lastTry{};
    bool m_tried = false;
    StoreStatus m_lastFailure;
};

} // namespace centre
