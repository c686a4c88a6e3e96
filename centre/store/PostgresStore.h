// The store on a PostgreSQL server, for several centres writing one store: one connection
// writes, readers take pooled connections of their own. Records come in with COPY; every
// other statement is prepared with bound parameters. A connection that broke is opened anew on
// its next use.
#pragma once

#include "centre/store/ReaderPool.h"
#include "centre/store/RecordStore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace centre {

class PostgresStore : public RecordStore {
public:
    // `connection`: a libpq connection text or URI (never holding the password), `password`
    // apart. Makes the tables when missing; null with `status` when it cannot.
    static std::unique_ptr<PostgresStore> Open(const std::string& connection, const std::string& password,
                                               StoreStatus& status);
    ~PostgresStore() override;

    StoreStatus AppendRecords(const std::string& source, std::span<const StoredRecord> records,
                              const LogPosition& upTo) override;
    StoreStatus Position(const std::string& source, std::optional<LogPosition>& position) override;
    StoreStatus Positions(const std::string& source, std::vector<LogPosition>& positions) override;
    std::string Describe() const override { return m_description; }

    StoreStatus Devices(std::vector<StoredDevice>& devices) override;
    StoreStatus Count(const std::string& deviceId, const std::string& from, const std::string& to,
                      int64_t& count) override;
    StoreStatus Records(const std::string& deviceId, const std::string& from, const std::string& to,
                        std::size_t limit, std::vector<StoredRecord>& records) override;
    StoreStatus Latest(const std::vector<std::string>& deviceIds,
                       std::vector<StoredRecord>& records) override;

    class Connection;

private:
    PostgresStore(std::string connection, std::string password);
    StoreStatus PositionsLocked(const std::string& source, std::vector<LogPosition>& positions,
                                bool lastOnly);

    std::string m_connection;
    std::string m_password;
    std::string m_description;
    std::mutex m_writeMutex;
    std::unique_ptr<Connection> m_writer;
    ReaderPool<Connection> m_readers;
};

} // namespace centre
