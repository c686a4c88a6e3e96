/*
 * Owns one socket and an eventfd, so that a Stop from another thread can end a Wait in progress.
 * Wait polls both; Stop sets a flag, raises the eventfd and shuts the socket down. The mutex keeps
 * Stop from shutting down a descriptor number that Close has just given back.
 */
#include "platform/net/SocketHandle.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

SocketHandle::SocketHandle() {
    m_event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SocketHandle::~SocketHandle() {
    Close();
    if (m_event >= 0)
        ::close(m_event);
}

bool SocketHandle::Open(int domain, int type) {
    // The old socket goes first, even if no new one can then be made.
    Close();
    if (m_stopped.load())
        return false;
    int fd = ::socket(domain, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    Adopt(fd);
    return true;
}

void SocketHandle::Adopt(int fd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The previous descriptor is not closed here; Open calls Close beforehand for that reason.
    m_fd = fd;
    // A Stop() that came first must still win over the new descriptor.
    if (m_stopped.load())
        ::shutdown(m_fd, SHUT_RDWR);
}

SocketHandle::WaitResult SocketHandle::Wait(short events, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that interrupted polls do not lengthen the wait. A negative time-out leaves
    // `wait` at -1, without limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (m_stopped.load())
            return WaitResult::Stopped;
        // poll skips a negative descriptor, so without an open socket only a stop, the time-out or
        // an error ends the wait.
        pollfd fds[2] = {{m_fd, events, 0}, {m_event, POLLIN, 0}};
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        int n = ::poll(fds, m_event >= 0 ? 2 : 1, wait);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::Error;
        }
        // Tested before the socket's own events, so a stop wins over data that is ready.
        if (m_stopped.load() || (m_event >= 0 && (fds[1].revents & POLLIN)))
            return WaitResult::Stopped;
        if (n == 0)
            return WaitResult::TimedOut;
        // Errors and hang-ups are reported by the call that follows.
        if (fds[0].revents)
            return WaitResult::Ready;
    }
}

void SocketHandle::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped.store(true);
    if (m_event >= 0) {
        uint64_t one = 1;
        // The counter is never read back, so the signal stays raised for every later Wait().
        [[maybe_unused]] ssize_t n = ::write(m_event, &one, sizeof one);
    }
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void SocketHandle::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace plat
