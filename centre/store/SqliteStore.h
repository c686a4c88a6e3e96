// The store in one SQLite file (WAL mode): one connection writes, each reading thread takes a
// connection of its own from a small pool, so the data service's reads never wait for the
// feeder's transactions.
#pragma once

#include "centre/store/ReaderPool.h"
#include "centre/store/RecordStore.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace centre {

class SqliteStore : public RecordStore {
public:
    // Opens the file, making it and its tables when missing; null with `status` when it cannot.
    static std::unique_ptr<SqliteStore> Open(const std::string& path, StoreStatus& status);
    ~SqliteStore() override;

    StoreStatus AppendRecords(const std::string& source, std::span<const StoredRecord> records,
                              const LogPosition& upTo) override;
    StoreStatus Position(const std::string& source, std::optional<LogPosition>& position) override;
    StoreStatus Positions(const std::string& source, std::vector<LogPosition>& positions) override;
    std::string Describe() const override { return "SQLite " + m_path; }

    StoreStatus Devices(std::vector<StoredDevice>& devices) override;
    StoreStatus Count(const std::string& deviceId, const std::string& from, const std::string& to,
                      int64_t& count) override;
    StoreStatus Records(const std::string& deviceId, const std::string& from, const std::string& to,
                        std::size_t limit, std::vector<StoredRecord>& records) override;
    StoreStatus Latest(const std::vector<std::string>& deviceIds,
                       std::vector<StoredRecord>& records) override;

    class Connection;

private:
    explicit SqliteStore(std::string path);

    std::string m_path;
    std::mutex m_writeMutex;
    std::unique_ptr<Connection> m_writer;
    std::array<std::string, 4> m_packed; // a record's channel texts, under m_writeMutex
    ReaderPool<Connection> m_readers;
};

} // namespace centre
