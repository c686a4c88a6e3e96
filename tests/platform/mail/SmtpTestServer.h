// Test helpers for the mail tests: a temporary folder, self-signed certificates made with the
// openssl tool, and the loopback SMTP server of smtp_server.py (aiosmtpd), started on an
// ephemeral port and stopped by its process id.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mailtest {

// The system interpreter: it is the one that carries python3-aiosmtpd.
inline const char* Python() {
    return "/usr/bin/python3";
}

inline bool HaveAiosmtpd() {
    static const bool have =
        std::system((std::string(Python()) + " -c 'import aiosmtpd' >/dev/null 2>&1").c_str()) == 0;
    return have;
}

// From the source root the build names: __FILE__ may be relative to the build folder (a
// compiler cache rewrites it so), which the tests do not run in.
inline std::string ServerScript() {
    if (const char* source = std::getenv("CORVANE_SOURCE_DIR"))
        return std::string(source) + "/tests/platform/mail/smtp_server.py";
    return std::string(CORVANE_SOURCE_DIR) + "/tests/platform/mail/smtp_server.py";
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mailtest-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A self-signed certificate with the given subject alternative names ("DNS:localhost,IP:127.0.0.1").
inline bool MakeCertificate(const std::string& cert, const std::string& key, const std::string& names) {
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                                " -keyout '" +
                                key + "' -out '" + cert +
                                "' -days 2 -subj /CN=mail.test"
                                " -addext 'subjectAltName=" +
                                names + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct ServerOptions {
    std::string user = "sender@mail.test";
    std::string password = "s3cret pass";
    std::string cert; // with key: STARTTLS offered (or TLS from the start with implicitTls)
    std::string key;
    bool implicitTls = false;
    bool authRequireTls = false;
    bool dropDuringData = false;
    // Faults of the time budget: a server that never answers, one that sends its replies a byte
    // at a time, one that never answers QUIT.
    bool silent = false;
    bool trickle = false;
    bool ignoreQuit = false;
};

class SmtpServer {
public:
    SmtpServer() = default;
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;
    ~SmtpServer() { Stop(); }

    bool Start(const ServerOptions& options, std::string& error) {
        m_record = m_dir.File("record.jsonl");
        std::vector<std::string> args = {Python(), ServerScript(), "--record",   m_record,
                                         "--user", options.user,   "--password", options.password};
        if (!options.cert.empty())
            args.insert(args.end(), {"--cert", options.cert, "--key", options.key});
        if (options.implicitTls)
            args.push_back("--implicit-tls");
        if (options.authRequireTls)
            args.push_back("--auth-require-tls");
        if (options.dropDuringData)
            args.push_back("--drop-during-data");
        if (options.silent)
            args.push_back("--silent");
        if (options.trickle)
            args.push_back("--trickle");
        if (options.ignoreQuit)
            args.push_back("--ignore-quit");
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            error = "pipe failed";
            return false;
        }
        const std::string log = m_dir.File("server.log");
        // Everything the child needs is made before fork: only async-signal-safe calls after it.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            if (logFd >= 0)
                dup2(logFd, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (logFd >= 0)
            close(logFd);
        close(pipeFds[1]);
        std::string line;
        pollfd watch{pipeFds[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&watch, 1, 20000) > 0) {
            char c[64];
            const ssize_t got = read(pipeFds[0], c, sizeof c);
            if (got <= 0)
                break;
            line.append(c, static_cast<std::size_t>(got));
        }
        close(pipeFds[0]);
        if (line.rfind("PORT ", 0) != 0) {
            error = "the SMTP test server did not start: " + ReadBytes(log);
            Stop();
            return false;
        }
        m_port = std::atoi(line.c_str() + 5);
        return m_port > 0;
    }

    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    int Port() const { return m_port; }

    std::vector<QJsonObject> Events(const char* kind = nullptr) const {
        std::vector<QJsonObject> events;
        std::istringstream lines(ReadBytes(m_record));
        std::string line;
        while (std::getline(lines, line)) {
            const QJsonObject event = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            if (kind == nullptr || event.value("event").toString() == kind)
                events.push_back(event);
        }
        return events;
    }
    std::vector<QJsonObject> Messages() const { return Events("message"); }

private:
    TempDir m_dir;
    std::string m_record;
    pid_t m_pid = -1;
    int m_port = 0;
};

inline std::string Bytes(const QJsonValue& base64) {
    return QByteArray::fromBase64(base64.toString().toLatin1()).toStdString();
}

inline std::string Str(const QJsonValue& value) {
    return value.toString().toStdString();
}

// Value of the first header of that name (decoded by the server's e-mail parser).
inline std::string Header(const QJsonObject& message, const std::string& name) {
    for (const auto& entry : message.value("headers").toArray()) {
        const QJsonArray pair = entry.toArray();
        if (pair.at(0).toString().compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return pair.at(1).toString().toStdString();
    }
    return {};
}

inline int HeaderCount(const QJsonObject& message, const std::string& name) {
    int count = 0;
    for (const auto& entry : message.value("headers").toArray())
        if (entry.toArray().at(0).toString().compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

} // namespace mailtest
