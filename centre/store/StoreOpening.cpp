/*
 * Tells PostgreSQL from SQLite by the form of the database text alone, so a status line can name
 * the store before it is opened. Opening and describing share the same test and path rule and so
 * agree.
 */
#include "centre/store/StoreOpening.h"

#include "centre/store/PostgresStore.h"
#include "centre/store/SqliteStore.h"
#include "platform/system/System.h"

namespace centre {

bool IsPostgresDatabase(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0 ||
           database.find('=') != std::string::npos;
}

std::string SqliteStorePath(const std::string& database, const std::string& logFolder) {
    if (database.empty())
        return plat::JoinPath(logFolder, kDefaultStoreFile);
    // The empty text is dealt with first, as front() needs at least one character.
    if (database.front() == '/')
        return database;
    return plat::JoinPath(logFolder, database);
}

std::string DescribeDatabase(const std::string& database, const std::string& logFolder) {
    return IsPostgresDatabase(database) ? "PostgreSQL" : "SQLite " + SqliteStorePath(database, logFolder);
}

std::unique_ptr<RecordStore> OpenRecordStore(const std::string& database, const std::string& password,
                                             const std::string& logFolder, StoreStatus& status) {
    if (IsPostgresDatabase(database))
        return PostgresStore::Open(database, password, status);
    const std::string path = SqliteStorePath(database, logFolder);
    // Only the default file makes its folder here; a file named in the settings needs its folder
    // to exist.
    if (database.empty() && !plat::DirectoryExists(logFolder))
        plat::CreateDirectory(logFolder);
    return SqliteStore::Open(path, status);
}

} // namespace centre
