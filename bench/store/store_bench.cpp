// The store's records query: 2,000 records of one logger out of 10 million stored, through the
// store's own code (SqliteStore, or PostgresStore with --postgres on a throwaway server of its
// own) against a bare query of the same rows in the same run, with the ratio. The 10 million
// rows go in through the store's Append, in transactions of 50,000 (each with its prepared
// statements or one COPY), 5,000 loggers taking turns as a centre receives them.
//   bench_store [--postgres] [--rows N]
#include "centre/store/PostgresStore.h"
#include "centre/store/SqliteStore.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TempFolder.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The loggers take turns, so a batch of 50,000 holds ten whole minutes of all 5,000 loggers. The
// records of one logger therefore lie far apart in insertion order.
constexpr int kLoggers = 5000;
constexpr std::size_t kBatch = 50000;
constexpr int kQueries = 25;
// Must agree with the LIMIT 2000 written out in both bare queries, or the two sides would fetch
// different numbers of rows.
constexpr std::size_t kWanted = 2000;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Logger 0 becomes "100000" and logger 4999 "104999". The fill and the queries both build their
// ids here, so a queried id is one that was filled.
std::string DeviceId(int logger) {
    char id[16];
    std::snprintf(id, sizeof id, "%06d", 100000 + logger);
    return id;
}

// Minute `step` after 2024-01-01 00:00:00 (UTC, as text: the store compares texts).
std::string UploadTime(long step) {
    // gmtime_r keeps the local time zone and its clock changes out of the text. The zero-padded
    // fields make text order equal time order: step 61 gives "2024-01-01 01:01:00".
    const std::time_t t = 1704067200 + step * 60;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// Takes the vector by value, so sorting leaves the caller's order alone. Of 25 times it returns
// the one at index 12; an even count gives the upper of the middle two.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// What the bare queries read, so that no reading is left out.
volatile std::size_t g_Bytes = 0;

// The bare reference: the same rows by the same SQL, each column only looked at.
std::function<std::size_t(const std::string&, const std::string&, const std::string&)>
BareSqlite(const std::string& path) {
    sqlite3* opened = nullptr;
    sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    // The returned function must be copyable, so its copies share this connection, and the last
    // one to go closes it.
    std::shared_ptr<sqlite3> db(opened, sqlite3_close);
    return [db](const std::string& id, const std::string& from, const std::string& to) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(
            db.get(),
            "SELECT header, client_code, device_id, voltage, upload_time, arrival_time, a, p, k, o "
            "FROM records WHERE device_id = ? AND upload_time BETWEEN ? AND ? ORDER BY upload_time, "
            "id LIMIT 2000",
            -1, &s, nullptr);
        // SQLITE_STATIC makes SQLite keep the pointers without copying. That holds because the
        // three strings outlive the statement, which is finalized before the function returns.
        sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, from.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, to.c_str(), -1, SQLITE_STATIC);
        std::size_t rows = 0, bytes = 0;
        // An error ends the loop just as the last row does; the short row count then shows up in
        // main as a wrong answer.
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < 10; ++c)
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
        }
        sqlite3_finalize(s);
        // The volatile write gives the byte total a visible use, so the compiler can't drop it as
        // unused.
        g_Bytes = g_Bytes + bytes;
        return rows;
    };
}

// PQexecParams returns with the full result already in client memory, so the rows are counted from
// the result and not stepped through one by one.
std::function<std::size_t(const std::string&, const std::string&, const std::string&)>
BarePostgres(const std::string& connection) {
    std::shared_ptr<PGconn> conn(PQconnectdb(connection.c_str()), PQfinish);
    return [conn](const std::string& id, const std::string& from, const std::string& to) {
        const char* values[] = {id.c_str(), from.c_str(), to.c_str()};
        const int lengths[] = {static_cast<int>(id.size()), static_cast<int>(from.size()),
                               static_cast<int>(to.size())};
        // Format 1 sends the parameters as binary, which is why their lengths are passed too. The
        // final 1 of the call asks for binary results as well.
        const int formats[] = {1, 1, 1};
        PGresult* r =
            PQexecParams(conn.get(),
                         "SELECT header, client_code, device_id, voltage, upload_time, arrival_time, a, p, "
                         "k, o FROM records WHERE device_id = $1 AND upload_time BETWEEN $2 AND $3 ORDER "
                         "BY upload_time, id LIMIT 2000",
                         3, nullptr, values, lengths, formats, 1);
        // A failed query counts as zero rows, which main reports as a wrong answer because it
        // expects at least one.
        const std::size_t rows =
            PQresultStatus(r) == PGRES_TUPLES_OK ? static_cast<std::size_t>(PQntuples(r)) : 0;
        PQclear(r);
        return rows;
    };
}

} // namespace

int main(int argc, char** argv) {
    bool postgres = false;
    long rows = 10000000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--postgres") == 0)
            postgres = true;
        else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::atol(argv[++i]);
    }
    // Rounds down to whole turns of all loggers: 12,345 rows give 2 steps, so 10,000 records. Less
    // than one turn, or text that atol reads as 0, still gives one step.
    const long steps = std::max(1L, rows / kLoggers);
    // Declared before the store so that it is destroyed after it: the database file's folder
    // outlasts the open store.
    TempFolder folder;
    centre::StoreStatus status;
    std::unique_ptr<centre::RecordStore> store;
    std::string connection;
    if (postgres) {
        connection = PostgresServer::Shared().NewDatabase();
        if (connection.empty()) {
            std::printf("bench_store: no PostgreSQL server: %s\n", PostgresServer::Shared().Error().c_str());
            return 1;
        }
        store = centre::PostgresStore::Open(connection, std::string(), status);
    } else {
        store = centre::SqliteStore::Open(folder.File("store.db"), status);
    }
    if (!store) {
        std::printf("bench_store: store not opened: %s\n", status.text.c_str());
        return 1;
    }
    std::printf(
        "bench_store: %s, %ld records of %d loggers (%ld each), then %d queries of %zu records of one "
        "logger\n",
        store->Describe().c_str(), steps * kLoggers, kLoggers, steps, kQueries, kWanted);

    // The rows, made once and changed in place: a live frame's record of eleven analog values.
    std::vector<centre::StoredRecord> batch(kBatch);
    for (auto& r : batch) {
        r.header = "STA";
        r.clientCode = "KTR-VMA-ZHP-CXE";
        r.arrivalTime = "2024-01-01 00:00:00";
        for (int a = 1; a <= 11; ++a)
            r.a[static_cast<std::size_t>(a)] = "21.5";
        r.k[1] = "1";
        r.o[1] = "0";
    }
    const auto fillStart = Clock::now();
    std::size_t filled = 0, inBatch = 0;
    uint64_t offset = 0;
    for (long step = 0; step < steps; ++step) {
        const std::string upload = UploadTime(step);
        for (int logger = 0; logger < kLoggers; ++logger) {
            centre::StoredRecord& r = batch[inBatch++];
            r.deviceId = DeviceId(logger);
            r.uploadTime = upload;
            // Sends a full batch, or whatever has gathered when the last logger of the last step
            // is reached. With 10,000 rows that is a single batch of 10,000.
            if (inBatch == kBatch || (step + 1 == steps && logger + 1 == kLoggers)) {
                batch.resize(inBatch);
                // Counts the current batch before it is appended, so the position passed along
                // runs 50,000, 100,000 and so on.
                offset += inBatch;
                if (!(status = store->Append("bench", batch, {"Data_logs_0101.txt", offset, 1}))) {
                    std::printf("bench_store: append failed: %s\n", status.text.c_str());
                    return 1;
                }
                filled += inBatch;
                // Changes nothing after a full batch. It adds blank records only after a short
                // one, which is the last, so the fields preset above are never missing from a
                // stored row.
                batch.resize(kBatch);
                inBatch = 0;
            }
        }
    }
    const double fillSeconds = Ms(fillStart) / 1000;
    std::printf("filled %zu records in %.1f s (%.0f records/s)\n", filled, fillSeconds,
                static_cast<double>(filled) / fillSeconds);

    auto bare = postgres ? BarePostgres(connection) : BareSqlite(folder.File("store.db"));
    // The upper bound is one minute past the last record, so the range covers all of a logger's
    // records. With 2,000 steps the last is at 2024-01-02 09:19:00 and the bound is 09:20:00.
    const std::string from = UploadTime(0), to = UploadTime(steps);
    std::vector<double> storeMs, countMs, bareMs;
    std::size_t wrong = 0;
    // A fixed seed repeats the same choice of loggers from run to run on the same C library.
    std::srand(7);
    for (int q = 0; q < kQueries; ++q) {
        const std::string id = DeviceId(std::rand() % kLoggers);
        auto t = Clock::now();
        int64_t count = 0;
        store->Count(id, from, to, count);
        countMs.push_back(Ms(t));
        t = Clock::now();
        std::vector<centre::StoredRecord> records;
        store->Records(id, from, to, kWanted, records);
        storeMs.push_back(Ms(t));
        t = Clock::now();
        const std::size_t bareRows = bare(id, from, to);
        bareMs.push_back(Ms(t));
        // Only the fetched rows are capped by the limit; the count is not. With 20 million rows
        // each logger has 4,000 records, so 2,000 are expected from both queries but 4,000 from
        // the count.
        const std::size_t expected = std::min<std::size_t>(kWanted, static_cast<std::size_t>(steps));
        // Adds at most one per query, however many of the three checks fail.
        wrong += records.size() != expected || bareRows != expected || count != static_cast<int64_t>(steps);
    }
    std::printf("\n%-58s %12s %12s %8s\n", "", "store", "bare query", "ratio");
    std::printf("%-58s %12.2f %12.2f %7.2fx\n", "2,000 records of one logger, median (ms)", Median(storeMs),
                Median(bareMs), Median(storeMs) / Median(bareMs));
    // Each side's maximum is taken separately, so the two times and their ratio may come from
    // different queries.
    std::printf(
        "%-58s %12.2f %12.2f %7.2fx\n", "  the slowest of the queries (ms)",
        *std::max_element(storeMs.begin(), storeMs.end()), *std::max_element(bareMs.begin(), bareMs.end()),
        *std::max_element(storeMs.begin(), storeMs.end()) / *std::max_element(bareMs.begin(), bareMs.end()));
    std::printf("%-58s %12.2f %12s\n", "their count, median (ms)", Median(countMs), "-");
    std::printf("queries whose answer was not the logger's records: %zu of %d\n", wrong, kQueries);
    return wrong == 0 ? 0 : 1;
}
