// A throwaway PostgreSQL server for the store's tests: Debian's initdb and postgres, in a
// temporary folder, run as an unprivileged user (nobody, when the tests run as root), reached
// through a Unix socket in that folder only. One server per test program, started on first use
// and stopped at exit; each caller gets a database of its own.
#pragma once

#include <string>
#include <sys/types.h>

class PostgresServer {
public:
    static PostgresServer& Shared();
    ~PostgresServer();

    bool Running() const { return m_pid > 0; }
    const std::string& Error() const { return m_error; }
    // A new empty database; its libpq connection text, or empty (see Error()).
    std::string NewDatabase();
    // The connection text of a database that does not exist on a socket nobody serves.
    std::string Unreachable() const;

private:
    PostgresServer();
    bool Start();
    void Stop();

    std::string m_folder;
    std::string m_error;
    pid_t m_pid = -1;
    int m_databases = 0;
};
