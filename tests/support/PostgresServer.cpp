/*
 * Runs one private PostgreSQL server and hands out databases on it. The first call of Shared()
 * constructs the server: Start makes a folder, runs initdb to its end, then keeps postgres as a
 * child and polls until it answers. NewDatabase then connects through the socket in that folder. A
 * positive m_pid means running, and Stop relies on it and on m_folder.
 */
#include "support/PostgresServer.h"

#include <libpq-fe.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
const char* kBin = "/usr/lib/postgresql/15/bin";
// No TCP port is opened: the number only names the socket file inside the folder, so another
// server on 5432 does not clash.
constexpr int kPort = 5432;

// Runs `program` with `args` as the unprivileged user; returns the child's id.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& log) {
    // Null when not root, and the child then keeps the caller's user. PostgreSQL refuses to run as
    // root.
    const struct passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (nobody) {
        // The user id goes last: once it is given up, the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(126);
    }
    // Opened after the change of user, so that user owns the log; appending lets initdb and
    // postgres share it.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::setenv("LC_ALL", "C", 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// libpq takes a host that starts with a slash as a socket folder.
std::string Connection(const std::string& folder, const std::string& database) {
    return "host=" + folder + " port=" + std::to_string(kPort) + " user=tollmere dbname=" + database;
}
} // namespace

PostgresServer& PostgresServer::Shared() {
    static PostgresServer server;
    return server;
}

PostgresServer::PostgresServer() {
    Start();
}

PostgresServer::~PostgresServer() {
    Stop();
}

bool PostgresServer::Start() {
    if (!std::filesystem::exists(std::string(kBin) + "/postgres")) {
        m_error = std::string("no PostgreSQL server in ") + kBin + " (scripts/install-deps installs it)";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        m_error = "no temporary folder";
        return false;
    }
    m_folder = pattern;
    if (::geteuid() == 0) {
        const struct passwd* nobody = ::getpwnam("nobody");
        // mkdtemp makes the folder for its owner alone, so root must hand it over before initdb
        // can write there.
        if (!nobody || ::chown(m_folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            m_error = "cannot give the folder to the unprivileged user";
            return false;
        }
    }
    const std::string data = m_folder + "/data";
    const std::string log = m_folder + "/server.log";
    int status = 0;
    const pid_t init =
        Spawn(std::string(kBin) + "/initdb",
              {"-D", data, "-U", "tollmere", "-A", "trust", "-E", "UTF8", "--no-locale", "--no-sync"}, log);
    // postgres needs the finished data folder. A child that could not change user (126) or exec
    // (127) fails here too.
    if (init < 0 || ::waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        m_error = "initdb failed (see " + log + ")";
        return false;
    }
    m_pid = Spawn(std::string(kBin) + "/postgres",
                  {"-D", data, "-k", m_folder, "-p", std::to_string(kPort), "-c", "listen_addresses=", "-c",
                   "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off"},
                  log);
    // Catches a failed fork only; a failed exec shows as an early exit in the loop below.
    if (m_pid < 0) {
        m_error = "cannot start postgres";
        return false;
    }
    const std::string conninfo = Connection(m_folder, "postgres");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PQping(conninfo.c_str()) != PQPING_OK) {
        int exited = 0;
        // WNOHANG returns 0 while the child lives, so a server that dies early ends the wait
        // before the 60 seconds.
        if (::waitpid(m_pid, &exited, WNOHANG) == m_pid || std::chrono::steady_clock::now() > deadline) {
            m_pid = -1;
            m_error = "postgres did not come up (see " + log + ")";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void PostgresServer::Stop() {
    if (m_pid > 0) {
        // Fast shutdown: the server ends its sessions and goes.
        ::kill(m_pid, SIGINT);
        // Reaps the child, so the server has ended before its folder is removed.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

std::string PostgresServer::NewDatabase() {
    if (!Running())
        return {};
    PGconn* admin = PQconnectdb(Connection(m_folder, "postgres").c_str());
    // Process 4321 gets store_4321_1, then store_4321_2; a failed attempt uses up its number too.
    const std::string name = "store_" + std::to_string(::getpid()) + "_" + std::to_string(++m_databases);
    PGresult* r = PQexec(admin, ("CREATE DATABASE " + name).c_str());
    const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!made)
        m_error = PQerrorMessage(admin);
    PQclear(r);
    PQfinish(admin);
    return made ? Connection(m_folder, name) : std::string();
}

std::string PostgresServer::Unreachable() const {
    return "host=/nonexistent-socket-folder port=1 user=tollmere dbname=none connect_timeout=2";
}
