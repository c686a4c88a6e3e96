// Which store the settings name, and opening it: a PostgreSQL server when the database text is
// a libpq connection text ("host=... dbname=...") or URI ("postgresql://..."), otherwise an
// SQLite file (empty: Tollmere.db in the log folder; a relative path lies in the log folder).
#pragma once

#include "centre/store/RecordStore.h"

#include <memory>
#include <string>

namespace centre {

inline constexpr const char* kDefaultStoreFile = "Tollmere.db";
// The database text of a centre that keeps its daily logs only.
inline constexpr const char* kNoStore = "none";

bool IsPostgresDatabase(const std::string& database);
// The SQLite file that `database` names for a log folder.
std::string SqliteStorePath(const std::string& database, const std::string& logFolder);
// What the store is before it is open, for status lines (never a connection text: it may hold
// a password).
std::string DescribeDatabase(const std::string& database, const std::string& logFolder);
// Null with `status` when the store cannot be opened.
std::unique_ptr<RecordStore> OpenRecordStore(const std::string& database, const std::string& password,
                                             const std::string& logFolder, StoreStatus& status);

} // namespace centre
