/*
 * Keeps records, totals per logger and log positions in one SQLite database, and answers queries
 * from it. AppendRecords writes all three tables in one transaction on the writer connection,
 * under m_writeMutex; Position and Positions use the same connection and lock. The other queries
 * borrow a connection from m_readers and go through Read, which binds, steps and resets. Each
 * connection caches its prepared statements by SQL text, so a statement has to be reset before its
 * next use. Open must make the file and tables first, since readers do not create them.
 */
#include "centre/store/SqliteStore.h"

#include "centre/store/RecordColumns.h"

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <map>

namespace centre {

namespace {
// Runs at each open, so every statement has to bear finding its table or index already there. The
// index on device_id and upload_time serves the range queries and the newest-record query; the
// devices table spares the device list a scan of records.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS records (
    id INTEGER PRIMARY KEY,
    device_id TEXT NOT NULL,
    upload_time TEXT NOT NULL,
    arrival_time TEXT NOT NULL,
    header TEXT NOT NULL,
    client_code TEXT NOT NULL,
    voltage TEXT NOT NULL,
    a TEXT NOT NULL,
    p TEXT NOT NULL,
    k TEXT NOT NULL,
    o TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS records_by_device ON records (device_id, upload_time);
CREATE TABLE IF NOT EXISTS devices (
    device_id TEXT PRIMARY KEY,
    records INTEGER NOT NULL,
    first_upload TEXT NOT NULL,
    last_upload TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS log_positions (
    source TEXT NOT NULL,
    file TEXT NOT NULL,
    file_offset INTEGER NOT NULL,
    file_time INTEGER NOT NULL,
    moved INTEGER NOT NULL,
    PRIMARY KEY (source, file));
)";

// RecordOfRow reads these columns by number, so the order here and there must change together.
constexpr const char* kRecordColumns =
    "header, client_code, device_id, voltage, upload_time, arrival_time, a, p, k, o";

StoreError ErrorClass(int code, const char* message) {
    // The low byte of an extended code is its primary code: 526 (SQLITE_CANTOPEN_ISDIR) becomes
    // 14, SQLITE_CANTOPEN.
    switch (code & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return StoreError::Connection;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CORRUPT:
        return StoreError::Table;
    default:
        break;
    }
    // SQLite reports a missing table with its general error code, so only the message tells it
    // from other failures.
    if (message && std::string_view(message).find("no such table") != std::string_view::npos)
        return StoreError::Table;
    return StoreError::Operation;
}
} // namespace

// One connection and its prepared statements, each made once and reused.
class SqliteStore::Connection {
public:
    // Statements are finalized before the handle is closed. This also runs after a failed open,
    // when m_db may be null or a handle that still needs closing.
    ~Connection() {
        for (auto& [sql, statement] : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close_v2(m_db);
    }

    static std::unique_ptr<Connection> Open(const std::string& path, bool create, StoreStatus& status) {
        auto c = std::unique_ptr<Connection>(new Connection);
        // NOMUTEX leaves out SQLite's own locking of the connection, so one connection may serve
        // only one thread at a time: m_writeMutex sees to that for the writer, the pool for
        // readers.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        const int rc = sqlite3_open_v2(path.c_str(), &c->m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // With no handle there is no connection to ask for a message, so the text comes from
            // the code alone.
            status = {StoreError::Connection, c->m_db ? sqlite3_errmsg(c->m_db) : sqlite3_errstr(rc)};
            return nullptr;
        }
        sqlite3_extended_result_codes(c->m_db, 1);
        // A reader or the writer of another thread holds the file only briefly: wait for it.
        sqlite3_busy_timeout(c->m_db, 10000);
        // WAL lets readers go on seeing the last commit while the writer works. With NORMAL a
        // power cut may undo the latest commits, but records and position go back together.
        if (!(status = c->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")))
            return nullptr;
        return c;
    }

    // A file's connection does not drop as a server's does.
    bool Broken() const { return false; }

    StoreStatus Exec(const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
        StoreStatus status;
        if (rc != SQLITE_OK)
            status = {ErrorClass(rc, message), message ? message : sqlite3_errstr(rc)};
        // The message was allocated by SQLite and has been copied into the status by now; freeing
        // null does nothing.
        sqlite3_free(message);
        return status;
    }

    // The statement of `sql`, reset and cleared; null with `status` when it cannot be made.
    sqlite3_stmt* Statement(const char* sql, StoreStatus& status) {
        // The key is the text of the statement, not its address, so equal SQL from different
        // places shares one statement.
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) {
            // A statement that has been stepped refuses new bindings until it is reset. Reset
            // keeps the old bindings, so they are cleared apart; this also drops pointers left by
            // BindStatic.
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            status = Failure(rc);
            return nullptr;
        }
        m_statements.emplace(sql, statement);
        return statement;
    }

    // The message belongs to the connection and changes with later calls, so it is copied into the
    // status at once.
    StoreStatus Failure(int rc) const { return {ErrorClass(rc, sqlite3_errmsg(m_db)), sqlite3_errmsg(m_db)}; }

    // Steps a statement that returns no rows.
    StoreStatus Run(sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        StoreStatus status;
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            status = Failure(rc);
        // Reset on failure too, so that the statement can be bound again and does not stay active
        // into the COMMIT or ROLLBACK.
        sqlite3_reset(statement);
        return status;
    }

private:
    Connection() = default;
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

namespace {
void Bind(sqlite3_stmt* s, int index, std::string_view text) {
    // SQLite takes its own copy, so the text may go away before the step. Parameter numbers start
    // at 1, column numbers at 0.
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindStatic(sqlite3_stmt* s, int index, const std::string& text) {
    // The text outlives the step: no copy.
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string_view Column(sqlite3_stmt* s, int index) {
    // The text is fetched before its byte count, since fetching may convert the value. The view
    // holds only until the next step or reset, so callers copy it; NULL gives an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s, index)))
                : std::string_view();
}

StoredRecord RecordOfRow(sqlite3_stmt* s) {
    StoredRecord r;
    r.header.assign(Column(s, 0));
    r.clientCode.assign(Column(s, 1));
    r.deviceId.assign(Column(s, 2));
    r.voltage.assign(Column(s, 3));
    r.uploadTime.assign(Column(s, 4));
    r.arrivalTime.assign(Column(s, 5));
    UnpackRecordChannels({Column(s, 6), Column(s, 7), Column(s, 8), Column(s, 9)}, r);
    return r;
}

LogPosition PositionOfRow(sqlite3_stmt* s) {
    LogPosition p;
    p.file.assign(Column(s, 0));
    // Offsets are stored as signed 64-bit integers, and the cast back undoes the one made in
    // AppendRecords.
    p.offset = static_cast<uint64_t>(sqlite3_column_int64(s, 1));
    p.fileTime = sqlite3_column_int64(s, 2);
    return p;
}
} // namespace

SqliteStore::SqliteStore(std::string path)
    : m_path(std::move(path)),
      m_readers([this](StoreStatus& status) { return Connection::Open(m_path, false, status); }) {}

// Defined here because destroying the writer and the pool needs the complete Connection type.
SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, StoreStatus& status) {
    status = {};
    auto store = std::unique_ptr<SqliteStore>(new SqliteStore(path));
    // The writer comes first and alone may create the file; readers are opened later, when a query
    // finds none free.
    store->m_writer = Connection::Open(path, true, status);
    if (!store->m_writer)
        return nullptr;
    // The index takes every record at a place of its own logger: a larger cache keeps its pages.
    if (!(status = store->m_writer->Exec("PRAGMA cache_size=-65536;")) ||
        !(status = store->m_writer->Exec(kSchema)))
        return nullptr;
    return store;
}

StoreStatus SqliteStore::AppendRecords(const std::string& source, std::span<const StoredRecord> records,
                                       const LogPosition& upTo) {
    // Guards the writer connection, its cached statements and m_packed for the whole transaction.
    std::lock_guard lock(m_writeMutex);
    Connection& c = *m_writer;
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the inserts.
    StoreStatus status = c.Exec("BEGIN IMMEDIATE");
    if (!status)
        return status;
    // Every failure after BEGIN must leave through this, or the transaction would stay open and
    // the next BEGIN would fail. The result of ROLLBACK is dropped so that the caller gets the
    // first error.
    auto fail = [&c](StoreStatus why) {
        c.Exec("ROLLBACK");
        return why;
    };
    sqlite3_stmt* insert = c.Statement("INSERT INTO records (device_id, upload_time, arrival_time, header, "
                                       "client_code, voltage, a, p, k, o) VALUES (?,?,?,?,?,?,?,?,?,?)",
                                       status);
    if (!insert)
        return fail(status);
    std::array<std::string, 4>& channels = m_packed; // bound while the statement runs
    // Each turn overwrites `channels` and binds all ten parameters again before the step, so the
    // uncopied pointers are current whenever the statement runs. An empty batch skips both loops
    // and still moves the position.
    for (const StoredRecord& r : records) {
        PackRecordChannels(r, channels);
        BindStatic(insert, 1, r.deviceId);
        BindStatic(insert, 2, r.uploadTime);
        BindStatic(insert, 3, r.arrivalTime);
        BindStatic(insert, 4, r.header);
        BindStatic(insert, 5, r.clientCode);
        BindStatic(insert, 6, r.voltage);
        for (int i = 0; i < 4; ++i)
            BindStatic(insert, 7 + i, channels[static_cast<std::size_t>(i)]);
        if (!(status = c.Run(insert)))
            return fail(status);
    }
    // `excluded` is the row that was to be inserted. A logger with 5 records from 08:00 to 09:00
    // and a batch of 2 from 07:50 to 08:30 ends with 7, from 07:50 to 09:00. The times are
    // compared as text, so they need one fixed format.
    sqlite3_stmt* device =
        c.Statement("INSERT INTO devices (device_id, records, first_upload, last_upload) VALUES (?,?,?,?) "
                    "ON CONFLICT (device_id) DO UPDATE SET records = records + excluded.records, "
                    "first_upload = min(first_upload, excluded.first_upload), "
                    "last_upload = max(last_upload, excluded.last_upload)",
                    status);
    if (!device)
        return fail(status);
    // One upsert for each logger in the batch, not for each record.
    for (const StoredDevice& d : TallyDevices(records)) {
        Bind(device, 1, d.deviceId);
        sqlite3_bind_int64(device, 2, d.records);
        Bind(device, 3, d.firstUpload);
        Bind(device, 4, d.lastUpload);
        if (!(status = c.Run(device)))
            return fail(status);
    }
    // `moved` numbers the moves within a source. With file X at 1 and file Y at 2, storing from X
    // again gives it 3, so Position then returns X. The numbered ?1 puts the source in both places
    // with one binding.
    sqlite3_stmt* position = c.Statement(
        "INSERT INTO log_positions (source, file, file_offset, file_time, moved) VALUES (?1, ?2, ?3, ?4, "
        "(SELECT coalesce(max(moved), 0) + 1 FROM log_positions WHERE source = ?1)) "
        "ON CONFLICT (source, file) DO UPDATE SET file_offset = excluded.file_offset, "
        "file_time = excluded.file_time, moved = excluded.moved",
        status);
    if (!position)
        return fail(status);
    Bind(position, 1, source);
    Bind(position, 2, upTo.file);
    sqlite3_bind_int64(position, 3, static_cast<sqlite3_int64>(upTo.offset));
    sqlite3_bind_int64(position, 4, upTo.fileTime);
    if (!(status = c.Run(position)))
        return fail(status);
    // A failed COMMIT can leave the transaction open, so it is rolled back as well.
    if (!(status = c.Exec("COMMIT")))
        return fail(status);
    return status;
}

StoreStatus SqliteStore::Position(const std::string& source, std::optional<LogPosition>& position) {
    // Left unset with a good status, it means the source has no position yet; a failure is told by
    // the status alone.
    position.reset();
    std::lock_guard lock(m_writeMutex);
    StoreStatus status;
    sqlite3_stmt* s = m_writer->Statement(
        "SELECT file, file_offset, file_time FROM log_positions WHERE source = ? ORDER BY moved DESC LIMIT 1",
        status);
    if (!s)
        return status;
    Bind(s, 1, source);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        position = PositionOfRow(s);
    else if (rc != SQLITE_DONE)
        status = m_writer->Failure(rc);
    // Stepping stopped at the row, so the statement is still active and would hold its read open
    // without this.
    sqlite3_reset(s);
    return status;
}

StoreStatus SqliteStore::Positions(const std::string& source, std::vector<LogPosition>& positions) {
    positions.clear();
    std::lock_guard lock(m_writeMutex);
    StoreStatus status;
    sqlite3_stmt* s = m_writer->Statement(
        "SELECT file, file_offset, file_time FROM log_positions WHERE source = ?", status);
    if (!s)
        return status;
    Bind(s, 1, source);
    // Keeps the code that ended the loop: DONE is the normal end, anything else a failure after
    // which `positions` may hold only some of the rows.
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        positions.push_back(PositionOfRow(s));
    if (rc != SQLITE_DONE)
        status = m_writer->Failure(rc);
    sqlite3_reset(s);
    return status;
}

namespace {
// Runs a reading statement on a pooled connection; `row` takes each row.
template <typename Bind, typename Row>
StoreStatus Read(SqliteStore::Connection& c, const char* sql, Bind bind, Row row) {
    StoreStatus status;
    sqlite3_stmt* s = c.Statement(sql, status);
    if (!s)
        return status;
    bind(s);
    int rc;
    // Rows go to `row` as they come, so after a failure the caller's output may be partly filled.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        row(s);
    if (rc != SQLITE_DONE)
        status = c.Failure(rc);
    // Ends the read, so that a connection back in the pool does not hold on to an old state of the
    // database.
    sqlite3_reset(s);
    return status;
}
} // namespace

StoreStatus SqliteStore::Devices(std::vector<StoredDevice>& devices) {
    devices.clear();
    return m_readers.With([&](Connection& reader) {
        StoreStatus status;
        status = Read(
            reader, "SELECT device_id, records, first_upload, last_upload FROM devices ORDER BY device_id",
            [](sqlite3_stmt*) {},
            [&devices](sqlite3_stmt* s) {
                // The columns are copied into strings because the views end with the next step.
                devices.push_back({std::string(Column(s, 0)), sqlite3_column_int64(s, 1),
                                   std::string(Column(s, 2)), std::string(Column(s, 3))});
            });
        return status;
    });
}

StoreStatus SqliteStore::Count(const std::string& deviceId, const std::string& from, const std::string& to,
                               int64_t& count) {
    // Stays 0 when the query fails. When it succeeds, count(*) gives exactly one row, even with no
    // match. BETWEEN includes both ends and compares text.
    count = 0;
    return m_readers.With([&](Connection& reader) {
        StoreStatus status;
        status = Read(
            reader, "SELECT count(*) FROM records WHERE device_id = ? AND upload_time BETWEEN ? AND ?",
            [&](sqlite3_stmt* s) {
                Bind(s, 1, deviceId);
                Bind(s, 2, from);
                Bind(s, 3, to);
            },
            [&count](sqlite3_stmt* s) { count = sqlite3_column_int64(s, 0); });
        return status;
    });
}

StoreStatus SqliteStore::Records(const std::string& deviceId, const std::string& from, const std::string& to,
                                 std::size_t limit, std::vector<StoredRecord>& records) {
    records.clear();
    return m_readers.With([&](Connection& reader) {
        StoreStatus status;
        // Built once from constants and shared by all calls; the values still go in as parameters.
        // Records with equal upload times follow their id, which keeps the order stable.
        static const std::string sql = std::string("SELECT ") + kRecordColumns +
                                       " FROM records WHERE device_id = ? AND upload_time BETWEEN ? AND ? "
                                       "ORDER BY upload_time, id LIMIT ?";
        // SQLite takes a negative LIMIT as no limit. Without the cap, the largest 64-bit `limit`
        // would turn into -1 in the cast.
        const auto most = static_cast<sqlite3_int64>(std::min<std::size_t>(
            limit, static_cast<std::size_t>(std::numeric_limits<sqlite3_int64>::max())));
        status = Read(
            reader, sql.c_str(),
            [&](sqlite3_stmt* s) {
                Bind(s, 1, deviceId);
                Bind(s, 2, from);
                Bind(s, 3, to);
                sqlite3_bind_int64(s, 4, most);
            },
            [&records](sqlite3_stmt* s) { records.push_back(RecordOfRow(s)); });
        return status;
    });
}

StoreStatus SqliteStore::Latest(const std::vector<std::string>& deviceIds,
                                std::vector<StoredRecord>& records) {
    records.clear();
    return m_readers.With([&](Connection& reader) {
        StoreStatus status;
        // Among records with the same upload time the highest id wins.
        static const std::string sql =
            std::string("SELECT ") + kRecordColumns +
            " FROM records WHERE device_id = ? ORDER BY upload_time DESC, id DESC LIMIT 1";
        // One query for each ID, on the same cached statement. Results follow the order of
        // `deviceIds`, and an ID named twice gives its record twice. The first failure ends the
        // loop, so its status is what the caller gets.
        for (const std::string& id : deviceIds) {
            status = Read(
                reader, sql.c_str(), [&id](sqlite3_stmt* s) { Bind(s, 1, id); },
                [&records](sqlite3_stmt* s) { records.push_back(RecordOfRow(s)); });
            if (!status)
                break;
        }
        return status;
    });
}

} // namespace centre
