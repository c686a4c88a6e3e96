/*
 * Keeps the records, the device list and the log positions in a PostgreSQL database through libpq.
 * One writer connection, guarded by m_writeMutex, appends each batch together with its log
 * position in one transaction, and also reads the positions back. The other queries borrow a
 * connection from m_readers without taking that mutex, so a long read does not hold up the writer.
 * Connection turns libpq's results into a StoreStatus and remembers which statements its session
 * has prepared.
 */
#include "centre/store/PostgresStore.h"

#include "centre/store/RecordColumns.h"

#include <libpq-fe.h>

#include <cstring>
#include <endian.h>
#include <functional>
#include <limits>
#include <set>

namespace centre {

namespace {
// Run inside a transaction at each Open. The advisory lock is held to the end of it, so two
// centres starting at once create the tables one after the other; IF NOT EXISTS alone can still
// collide. The index follows the queries: logger, upload time, then id for equal times.
constexpr const char* kSchema = R"(
SELECT pg_advisory_xact_lock(7710401);
CREATE TABLE IF NOT EXISTS records (
    id bigserial PRIMARY KEY,
    device_id bytea NOT NULL,
    upload_time text NOT NULL,
    arrival_time text NOT NULL,
    header bytea NOT NULL,
    client_code bytea NOT NULL,
    voltage bytea NOT NULL,
    a bytea NOT NULL,
    p bytea NOT NULL,
    k bytea NOT NULL,
    o bytea NOT NULL);
CREATE INDEX IF NOT EXISTS records_by_device ON records (device_id, upload_time, id);
CREATE TABLE IF NOT EXISTS devices (
    device_id bytea PRIMARY KEY,
    records bigint NOT NULL,
    first_upload text NOT NULL,
    last_upload text NOT NULL);
CREATE TABLE IF NOT EXISTS log_positions (
    source bytea NOT NULL,
    file text NOT NULL,
    file_offset bigint NOT NULL,
    file_time bigint NOT NULL,
    moved bigint NOT NULL,
    PRIMARY KEY (source, file));
)";

// The order is that of the column numbers in RecordOfRow; change both together.
constexpr const char* kRecordColumns =
    "header, client_code, device_id, voltage, upload_time, arrival_time, a, p, k, o";

// One field of a COPY text row: bytes as bytea's hex form, times as they are.
void CopyBytes(std::string& row, std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    // The bytes 41 0A become two backslashes and x410a: COPY takes one backslash away and bytea
    // reads the rest as hex. So neither a tab nor a zero byte can break the row, and an empty
    // value stays an empty bytea, not NULL.
    row += "\\\\x";
    for (unsigned char c : bytes) {
        row += digits[c >> 4];
        row += digits[c & 15];
    }
}

// These four characters have a meaning in COPY's text form: a bare tab would start the next
// column, and a backslash before N would make the field NULL.
void CopyText(std::string& row, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\\':
            row += "\\\\";
            break;
        case '\t':
            row += "\\t";
            break;
        case '\n':
            row += "\\n";
            break;
        case '\r':
            row += "\\r";
            break;
        default:
            row += c;
        }
    }
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A view into the result, valid only while the result lives. The length comes from libpq, so a
// zero byte does not cut the value short.
std::string_view Field(const PGresult* r, int row, int column) {
    return {PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column))};
}

// A binary bigint comes highest byte first: 00 00 00 00 00 00 01 02 is 258. A value of another
// length, such as a NULL, gives 0.
int64_t Int8(const PGresult* r, int row, int column) {
    uint64_t big = 0;
    if (PQgetlength(r, row, column) == 8)
        std::memcpy(&big, PQgetvalue(r, row, column), 8);
    return static_cast<int64_t>(be64toh(big));
}

StoredRecord RecordOfRow(const PGresult* r, int row) {
    StoredRecord s;
    s.header.assign(Field(r, row, 0));
    s.clientCode.assign(Field(r, row, 1));
    s.deviceId.assign(Field(r, row, 2));
    s.voltage.assign(Field(r, row, 3));
    s.uploadTime.assign(Field(r, row, 4));
    s.arrivalTime.assign(Field(r, row, 5));
    UnpackRecordChannels({Field(r, row, 6), Field(r, row, 7), Field(r, row, 8), Field(r, row, 9)}, s);
    return s;
}
} // namespace

// One server connection, the statements it has prepared, and the temporary tally table.
class PostgresStore::Connection {
public:
    ~Connection() { PQfinish(m_conn); }

    static std::unique_ptr<Connection> Open(const std::string& connection, const std::string& password,
                                            StoreStatus& status) {
        // PQconnectdbParams, called with 1 as its last argument, accepts a whole connection string
        // as dbname. Later keys override that string, so a password given here and the 10 second
        // limit win over its own.
        const char* keys[] = {"dbname", "password", "connect_timeout", "application_name", nullptr};
        const char* values[] = {connection.c_str(), password.empty() ? nullptr : password.c_str(), "10",
                                "Tollmere", nullptr};
        if (password.empty()) {
            // Without one of our own, libpq's own ways (.pgpass, PGPASSWORD) still serve.
            keys[1] = "connect_timeout";
            values[1] = "10";
        }
        auto c = std::unique_ptr<Connection>(new Connection);
        c->m_conn = PQconnectdbParams(keys, values, 1);
        // Only a lack of memory gives a null connection; another failure gives one that carries
        // the message and is closed with `c`.
        if (!c->m_conn || PQstatus(c->m_conn) != CONNECTION_OK) {
            status = {StoreError::Connection, c->m_conn ? PQerrorMessage(c->m_conn) : "out of memory"};
            return nullptr;
        }
        // The server's notices ("already exists, skipping") are no news to the operator.
        PQsetNoticeProcessor(
            c->m_conn, [](void*, const char*) {}, nullptr);
        return c;
    }

    // Reads the state libpq last noticed without asking the server, so a lost connection shows
    // only after some use of it has failed.
    bool Broken() const { return PQstatus(m_conn) != CONNECTION_OK; }

    std::string Describe() const {
        const char* host = PQhost(m_conn);
        return std::string("PostgreSQL ") + (host ? host : "") + ":" + PQport(m_conn) + "/" + PQdb(m_conn);
    }

    // The status tests true on success. PGRES_COPY_IN is among the successes because COPY FROM
    // STDIN answers so when it is ready for rows. A null result counts as a fatal error, told by
    // the connection's own message.
    StoreStatus Check(const PGresult* r) const {
        const ExecStatusType state = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (state == PGRES_COMMAND_OK || state == PGRES_TUPLES_OK || state == PGRES_COPY_IN)
            return {};
        std::string text = r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const std::string_view sqlstate = code ? code : "";
        // SQLSTATE class 08 is a connection fault, 42P01 a missing table, 42501 a missing
        // privilege and class XX an internal server error. A broken connection is tested first,
        // since it outweighs whatever code came with it.
        StoreError error = StoreError::Operation;
        if (Broken() || sqlstate.substr(0, 2) == "08")
            error = StoreError::Connection;
        else if (sqlstate == "42P01" || sqlstate == "42501" || sqlstate.substr(0, 2) == "XX")
            error = StoreError::Table;
        return {error, text};
    }

    // `sql` may hold several statements, as kSchema does: PQexec stops at the first that fails and
    // returns the last result, so one check covers them all.
    StoreStatus Exec(const char* sql) {
        Result r(PQexec(m_conn, sql));
        return Check(r.get());
    }

    // Runs a prepared statement; parameters in text form, except those marked binary (bytes).
    // Results come in binary form: texts and bytes as they are, numbers as 8 bytes.
    Result Run(const char* name, const char* sql, const std::vector<std::string_view>& params,
               const std::vector<int>& binary, StoreStatus& status) {
        // Prepared statements belong to one server session, so a new connection prepares them
        // afresh. `sql` counts only at the first use of a name; a name must go with the same text
        // in every call.
        if (!m_prepared.count(name)) {
            Result made(PQprepare(m_conn, name, sql, static_cast<int>(params.size()), nullptr));
            if (!(status = Check(made.get())))
                return nullptr;
            m_prepared.insert(name);
        }
        std::vector<std::string> texts; // text parameters need their terminator
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size()), formats(params.size());
        // `values` points into these strings; without the reserve, a growing vector would move
        // them and leave earlier pointers dangling.
        texts.reserve(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            formats[i] = binary[i];
            lengths[i] = static_cast<int>(params[i].size());
            if (binary[i]) {
                values[i] = params[i].data();
            } else {
                texts.emplace_back(params[i]);
                values[i] = texts.back().c_str();
            }
        }
        Result r(PQexecPrepared(m_conn, name, static_cast<int>(params.size()), values.data(), lengths.data(),
                                formats.data(), 1));
        status = Check(r.get());
        return status ? std::move(r) : nullptr;
    }

    // Sends `rows` (COPY text form) into `table (columns)`.
    StoreStatus Copy(const std::string& into, const std::string& rows) {
        Result start(PQexec(m_conn, ("COPY " + into + " FROM STDIN").c_str()));
        if (PQresultStatus(start.get()) != PGRES_COPY_IN)
            return Check(start.get());
        int sent = PQputCopyData(m_conn, rows.data(), static_cast<int>(rows.size()));
        if (sent == 1)
            sent = PQputCopyEnd(m_conn, nullptr);
        StoreStatus status;
        // Read until null, since libpq takes no new command before the last one's results are used
        // up. Errors in the rows show up here, and the first one is kept.
        while (PGresult* r = PQgetResult(m_conn)) {
            Result end(r);
            if (status)
                status = Check(r);
        }
        // When sending failed and no result told of an error, the caller would otherwise take the
        // rows as stored.
        if (sent != 1 && status)
            status = {StoreError::Connection, PQerrorMessage(m_conn)};
        return status;
    }

private:
    Connection() = default;
    PGconn* m_conn = nullptr;
    std::set<std::string> m_prepared;
};

// The pool's opener keeps `this` and reads both strings when it is called, so the readers log in
// as the writer does.
PostgresStore::PostgresStore(std::string connection, std::string password)
    : m_connection(std::move(connection)), m_password(std::move(password)),
      m_readers([this](StoreStatus& status) { return Connection::Open(m_connection, m_password, status); }) {}

// Defaulted here, where Connection is complete, as destroying the writer needs its destructor.
PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& connection, const std::string& password,
                                                   StoreStatus& status) {
    status = {};
    auto store = std::unique_ptr<PostgresStore>(new PostgresStore(connection, password));
    store->m_writer = Connection::Open(connection, password, status);
    if (!store->m_writer)
        return nullptr;
    store->m_description = store->m_writer->Describe();
    // A failure from here on destroys the store and closes its connection, at which the server
    // rolls the transaction back.
    if (!(status = store->m_writer->Exec("BEGIN")))
        return nullptr;
    if (!(status = store->m_writer->Exec(kSchema)) || !(status = store->m_writer->Exec("COMMIT")))
        return nullptr;
    return store;
}

// Records, device list and position change together or not at all, so a batch that was rolled back
// can be given again without being stored twice. An empty batch moves the position alone.
StoreStatus PostgresStore::AppendRecords(const std::string& source, std::span<const StoredRecord> records,
                                         const LogPosition& upTo) {
    std::lock_guard lock(m_writeMutex);
    StoreStatus status;
    // A new session has neither the temporary table nor the prepared statements; the steps below
    // make them again when needed.
    if (!m_writer || m_writer->Broken()) {
        m_writer = Connection::Open(m_connection, m_password, status);
        if (!m_writer)
            return status;
    }
    Connection& c = *m_writer;
    // The connection is used again, so the failed transaction must be ended. The result of
    // ROLLBACK is dropped in favour of the first error.
    auto fail = [&c](StoreStatus why) {
        c.Exec("ROLLBACK");
        return why;
    };
    if (!(status = c.Exec("BEGIN")))
        return fail(status);
    if (!records.empty()) {
        std::string rows;
        rows.reserve(records.size() * 200);
        std::array<std::string, 4> channels;
        // The fields follow the column list given to Copy below, not kRecordColumns. The id is
        // left to the server, which numbers the rows as they come; it later orders records of
        // equal upload time.
        for (const StoredRecord& r : records) {
            PackRecordChannels(r, channels);
            CopyBytes(rows, r.deviceId);
            rows += '\t';
            CopyText(rows, r.uploadTime);
            rows += '\t';
            CopyText(rows, r.arrivalTime);
            for (std::string_view bytes :
                 {std::string_view(r.header), std::string_view(r.clientCode), std::string_view(r.voltage),
                  std::string_view(channels[0]), std::string_view(channels[1]), std::string_view(channels[2]),
                  std::string_view(channels[3])}) {
                rows += '\t';
                CopyBytes(rows, bytes);
            }
            rows += '\n';
        }
        if (!(status =
                  c.Copy("records (device_id, upload_time, arrival_time, header, client_code, voltage, a, "
                         "p, k, o)",
                         rows)))
            return fail(status);
        // The device list by logger, through a tally of this batch: one statement, whatever
        // the number of loggers in it, and the rows taken in device order, so two centres
        // writing at once never wait for each other in a circle.
        if (!(status =
                  c.Exec("CREATE TEMP TABLE IF NOT EXISTS device_tally (device_id bytea, records bigint, "
                         "first_upload text, last_upload text) ON COMMIT DELETE ROWS")))
            return fail(status);
        rows.clear();
        // The tally must hold a logger once: ON CONFLICT DO UPDATE refuses to change the same row
        // twice in one statement.
        for (const StoredDevice& d : TallyDevices(records)) {
            CopyBytes(rows, d.deviceId);
            rows += '\t' + std::to_string(d.records) + '\t';
            CopyText(rows, d.firstUpload);
            rows += '\t';
            CopyText(rows, d.lastUpload);
            rows += '\n';
        }
        // A logger with 100 records in the list and 3 in this batch ends at 103; its first upload
        // can only move earlier and its last only later.
        if (!(status = c.Copy("device_tally", rows)) ||
            !(status = c.Exec("INSERT INTO devices SELECT device_id, records, first_upload, last_upload FROM "
                              "device_tally ORDER BY device_id ON CONFLICT (device_id) DO UPDATE SET "
                              "records = devices.records + EXCLUDED.records, "
                              "first_upload = LEAST(devices.first_upload, EXCLUDED.first_upload), "
                              "last_upload = GREATEST(devices.last_upload, EXCLUDED.last_upload)")))
            return fail(status);
    }
    const std::string offset = std::to_string(upTo.offset);
    const std::string fileTime = std::to_string(upTo.fileTime);
    // `moved` numbers the moves within a source: with two files at 7 and 8, moving the first again
    // gives it 9, and Position then finds it as the latest. The statement returns no rows, so only
    // `status` is looked at.
    c.Run("move_position",
          "INSERT INTO log_positions (source, file, file_offset, file_time, moved) VALUES ($1, $2, $3, $4, "
          "(SELECT coalesce(max(moved), 0) + 1 FROM log_positions WHERE source = $1)) "
          "ON CONFLICT (source, file) DO UPDATE SET file_offset = EXCLUDED.file_offset, "
          "file_time = EXCLUDED.file_time, moved = EXCLUDED.moved",
          {source, upTo.file, offset, fileTime}, {1, 1, 0, 0}, status);
    if (!status)
        return fail(status);
    if (!(status = c.Exec("COMMIT")))
        return fail(status);
    return status;
}

// The caller holds m_writeMutex, since the writer is used and perhaps replaced here. The list is
// cleared first and stays empty on failure.
StoreStatus PostgresStore::PositionsLocked(const std::string& source, std::vector<LogPosition>& positions,
                                           bool lastOnly) {
    positions.clear();
    StoreStatus status;
    if (!m_writer || m_writer->Broken()) {
        m_writer = Connection::Open(m_connection, m_password, status);
        if (!m_writer)
            return status;
    }
    Result r = lastOnly
                   ? m_writer->Run("last_position",
                                   "SELECT file, file_offset, file_time FROM log_positions WHERE source = $1 "
                                   "ORDER BY moved DESC LIMIT 1",
                                   {source}, {1}, status)
                   : m_writer->Run("positions",
                                   "SELECT file, file_offset, file_time FROM log_positions WHERE source = $1",
                                   {source}, {1}, status);
    if (!r)
        return status;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        positions.push_back({std::string(Field(r.get(), row, 0)),
                             static_cast<uint64_t>(Int8(r.get(), row, 1)), Int8(r.get(), row, 2)});
    return status;
}

StoreStatus PostgresStore::Position(const std::string& source, std::optional<LogPosition>& position) {
    std::lock_guard lock(m_writeMutex);
    std::vector<LogPosition> positions;
    StoreStatus status = PositionsLocked(source, positions, true);
    // Left empty both for a source without a position and on failure; the status tells the two
    // apart.
    position.reset();
    if (!positions.empty())
        position = positions.front();
    return status;
}

StoreStatus PostgresStore::Positions(const std::string& source, std::vector<LogPosition>& positions) {
    std::lock_guard lock(m_writeMutex);
    return PositionsLocked(source, positions, false);
}

StoreStatus PostgresStore::Devices(std::vector<StoredDevice>& devices) {
    devices.clear();
    return m_readers.With([&](Connection& reader) {
        StoreStatus status;
        Result r = reader.Run(
            "devices", "SELECT device_id, records, first_upload, last_upload FROM devices ORDER BY device_id",
            {}, {}, status);
        for (int row = 0; r && row < PQntuples(r.get()); ++row)
            devices.push_back({std::string(Field(r.get(), row, 0)), Int8(r.get(), row, 1),
                               std::string(Field(r.get(), row, 2)), std::string(Field(r.get(), row, 3))});
        return status;
    });
}

StoreStatus PostgresStore::Count(const std::string& deviceId, const std::string& from, const std::string& to,
                                 int64_t& count) {
    // Stays 0 on failure. BETWEEN takes in both ends, so a record exactly at `from` or `to`
    // counts, while a `from` after `to` gives 0.
    count = 0;
    return m_readers.With([&](Connection& reader) {
        StoreStatus status;
        Result r = reader.Run(
            "count", "SELECT count(*) FROM records WHERE device_id = $1 AND upload_time BETWEEN $2 AND $3",
            {deviceId, from, to}, {1, 1, 1}, status);
        if (r && PQntuples(r.get()) == 1)
            count = Int8(r.get(), 0, 0);
        return status;
    });
}

StoreStatus PostgresStore::Records(const std::string& deviceId, const std::string& from,
                                   const std::string& to, std::size_t limit,
                                   std::vector<StoredRecord>& records) {
    records.clear();
    return m_readers.With([&](Connection& reader) {
        StoreStatus status;
        // Oldest first, so the limit cuts off the latest records; the id settles the order of
        // equal upload times.
        static const std::string sql = std::string("SELECT ") + kRecordColumns +
                                       " FROM records WHERE device_id = $1 AND upload_time BETWEEN $2 AND $3 "
                                       "ORDER BY upload_time, id LIMIT $4";
        // LIMIT takes a bigint: a 64-bit size_t of 18446744073709551615 would not fit and is sent
        // as 9223372036854775807.
        const std::string most = std::to_string(
            std::min<std::size_t>(limit, static_cast<std::size_t>(std::numeric_limits<int64_t>::max())));
        Result r = reader.Run("records", sql.c_str(), {deviceId, from, to, most}, {1, 1, 1, 0}, status);
        for (int row = 0; r && row < PQntuples(r.get()); ++row)
            records.push_back(RecordOfRow(r.get(), row));
        return status;
    });
}

StoreStatus PostgresStore::Latest(const std::vector<std::string>& deviceIds,
                                  std::vector<StoredRecord>& records) {
    records.clear();
    return m_readers.With([&](Connection& reader) {
        StoreStatus status;
        static const std::string sql =
            std::string("SELECT ") + kRecordColumns +
            " FROM records WHERE device_id = $1 ORDER BY upload_time DESC, id DESC LIMIT 1";
        // One query for each ID, in the order given. A logger without records adds nothing, so
        // entries are to be matched by deviceId, not by place. A failure ends the loop, and the
        // records found before it stay in the list.
        for (const std::string& id : deviceIds) {
            Result r = reader.Run("latest", sql.c_str(), {id}, {1}, status);
            if (!r)
                break;
            if (PQntuples(r.get()) == 1)
                records.push_back(RecordOfRow(r.get(), 0));
        }
        return status;
    });
}

} // namespace centre
