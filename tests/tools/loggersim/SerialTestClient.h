// The setup tool's end of the simulator's pseudo-terminal, read the way the tool reads: whatever
// arrives until the line stays quiet for a round.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

class SerialTestClient {
public:
    explicit SerialTestClient(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0) {
            termios tio{};
            tcgetattr(m_fd, &tio);
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~SerialTestClient() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SerialTestClient(const SerialTestClient&) = delete;
    SerialTestClient& operator=(const SerialTestClient&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    bool Write(const std::string& bytes) {
        return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Bytes until nothing came for `quietMs`, waiting at most `firstMs` for the first byte.
    std::string Read(int quietMs = 80, int firstMs = 3000) {
        std::string got;
        char buf[4096];
        int wait = firstMs;
        while (true) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, wait) <= 0)
                return got;
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return got;
            got.append(buf, static_cast<std::size_t>(n));
            wait = quietMs;
        }
    }

    std::string Ask(const std::string& command, int quietMs = 80) {
        Write(command);
        return Read(quietMs);
    }

private:
    int m_fd = -1;
};

// The value of `key` in an answer: from after the key to the next ';' (empty when either is missing).
inline std::string ReplyField(const std::string& reply, const std::string& key) {
    const std::size_t at = reply.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    const std::size_t end = reply.find(';', start);
    return end == std::string::npos ? std::string() : reply.substr(start, end - start);
}
