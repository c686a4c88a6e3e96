/*
 * Gives the listener tests a blocking IPv4 loopback client, a wait that runs Qt events, builders
 * for sample frames and a reader that counts the frames in data logs. A TestClient owns one
 * descriptor in m_fd, where -1 means none; Connect, or Prepare and then ConnectPrepared, has to
 * succeed before data can move. Opening a new socket closes the old one first, and the destructor
 * closes the last.
 */
#include "centre/listen/LoggerTestClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace centretest {

TestClient::~TestClient() {
    Close();
}

bool TestClient::Connect(uint16_t port) {
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // Small pieces leave at once instead of being held back to be merged, which matters to tests
    // that send a frame in parts.
    int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool TestClient::Prepare() {
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return m_fd >= 0;
}

bool TestClient::ConnectPrepared(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool TestClient::Send(const std::string& bytes) {
    std::size_t done = 0;
    // One send may take only part of the bytes, so the rest is offered again from `done`.
    // MSG_NOSIGNAL turns a connection closed by the peer into a false result; without it SIGPIPE
    // could end the whole test program.
    while (done < bytes.size()) {
        ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string TestClient::Read(std::size_t bytes, int ms) {
    std::string out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < bytes) {
        // The time left is worked out anew each round, so data that trickles in shares one
        // deadline instead of restarting it.
        int left = ms - static_cast<int>(timer.elapsed());
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            break;
        char buffer[4096];
        // Asking for no more than is still wanted keeps later answers in the socket: Read(4) on
        // "@888@888" takes the first and leaves the second.
        ssize_t n = ::recv(m_fd, buffer, std::min(sizeof buffer, bytes - out.size()), 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

bool TestClient::ClosedByServer(int ms) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int left = ms - static_cast<int>(timer.elapsed());
        if (left <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            return false;
        char buffer[4096];
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        // An orderly close reads as 0 and a reset as ECONNRESET; both count as closed. Other
        // errors and a timeout do not.
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
        if (n < 0)
            return false;
    }
}

uint16_t TestClient::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void TestClient::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

uint16_t FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the braces, so bind picks a free one and getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// `done` runs at least twice, even when it is true at once, so it must bear being repeated.
bool ProcessUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

std::string LiveFrame(const std::string& id, const std::string& code) {
    return "#STA:" + id + "," + code + ";TM:250102030405;A01:12.5;A02:99.1;P01:17;K01:01;O01:10;#";
}

std::string NumberedFrame(int logger, int count) {
    char text[96];
    // The logger number is padded to six digits: logger 1 with count 10 gives
    // "#STA:000001,123;TM:250102030405;A01:10;#".
    std::snprintf(text, sizeof text, "#STA:%06d,123;TM:250102030405;A01:%d;#", logger, count);
    return text;
}

std::map<std::string, int> LoggedFrames(const std::string& folder, bool* whole,
                                        const std::vector<std::string>& more) {
    std::vector<std::string> files = more;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Data_logs_", 0) == 0)
            files.push_back(entry.path().string());
    std::map<std::string, int> frames;
    if (whole)
        *whole = true;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t headEnd = text.find("\r\n", at);
            const std::size_t bodyEnd =
                headEnd == std::string::npos ? headEnd : text.find("\r\n", headEnd + 2);
            // A record is two CRLF lines, the first starting with "-->", and the frame follows the
            // colon of ":#ST" in the second. A match past bodyEnd belongs to a later record, so
            // this one is broken; reading then goes on with the next file.
            const std::size_t frame = bodyEnd == std::string::npos ? bodyEnd : text.find(":#ST", headEnd);
            if (text.compare(at, 3, "-->") != 0 || frame == std::string::npos || frame > bodyEnd) {
                if (whole)
                    *whole = false;
                break;
            }
            ++frames[text.substr(frame + 1, bodyEnd - frame - 1)];
            at = bodyEnd + 2;
        }
    }
    return frames;
}

} // namespace centretest
