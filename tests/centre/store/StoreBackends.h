// The store's tests run against both backends: a fresh SQLite file in a temporary folder, or a
// fresh database on the tests' own PostgreSQL server.
#pragma once

#include "centre/store/PostgresStore.h"
#include "centre/store/SqliteStore.h"
#include "support/PostgresServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// Where one test's store lives; Open() may be called again for a second store on the same data.
class StoreHome {
public:
    explicit StoreHome(Backend backend) : m_backend(backend) {
        if (backend == Backend::Postgres)
            m_connection = PostgresServer::Shared().NewDatabase();
    }
    // Null (with the reason as a test failure) when the backend cannot be had.
    std::unique_ptr<centre::RecordStore> Open() {
        centre::StoreStatus status;
        std::unique_ptr<centre::RecordStore> store;
        if (m_backend == Backend::Sqlite)
            store = centre::SqliteStore::Open(m_folder.File("store.db"), status);
        else if (m_connection.empty())
            ADD_FAILURE() << "PostgreSQL: " << PostgresServer::Shared().Error();
        else
            store = centre::PostgresStore::Open(m_connection, std::string(), status);
        if (!store && status.error != centre::StoreError::None)
            ADD_FAILURE() << "store not opened: " << status.text;
        return store;
    }
    // A store of this backend that cannot be reached.
    std::unique_ptr<centre::RecordStore> OpenUnreachable(centre::StoreStatus& status) {
        if (m_backend == Backend::Sqlite)
            return centre::SqliteStore::Open(m_folder.File("missing/folder/store.db"), status);
        return centre::PostgresStore::Open(PostgresServer::Shared().Unreachable(), std::string(), status);
    }
    const TempFolder& Folder() const { return m_folder; }
    // PostgreSQL: a database made elsewhere (a program under test was given it).
    void UseConnection(const std::string& connection) { m_connection = connection; }

private:
    Backend m_backend;
    TempFolder m_folder;
    std::string m_connection;
};
