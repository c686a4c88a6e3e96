/*
 * Reads and writes one non-blocking TCP socket, keeping in m_waiting whatever the kernel would not
 * take. Send writes directly only while nothing waits; otherwise it queues behind the older bytes,
 * and Flush later pushes the queue out through the same WriteLocked. The loop thread reads and
 * closes, so reads need no lock, while senders on other threads meet Close at m_mutex.
 */
#include "platform/net/StreamConnection.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

StreamConnection::StreamConnection(int fd) : m_fd(fd) {}

StreamConnection::~StreamConnection() {
    Close();
}

StreamConnection::Read StreamConnection::Receive(char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    for (;;) {
        ssize_t n = ::recv(m_fd, buffer, size, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Read::Data;
        }
        if (n == 0)
            return Read::Closed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Read::Empty;
        std::lock_guard lock(m_mutex);
        m_error = errno;
        return Read::Error;
    }
}

// The caller holds m_mutex and m_waiting is empty: Send checks that and Flush swaps it out. If the
// socket takes 60 of 100 bytes and then reports EAGAIN, the last 40 are queued and the result is
// Waiting.
StreamConnection::Sent StreamConnection::WriteLocked(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A return of 0 sets no errno, so EIO stands in for it.
        m_error = n < 0 ? errno : EIO;
        return Sent::Failed;
    }
    if (done == bytes.size())
        return Sent::Done;
    // Part of the bytes may already be on the wire here, so after Failed the same message cannot
    // just be sent again on this connection.
    if (m_waiting.size() + bytes.size() - done > WaitingLimit) {
        m_error = ENOBUFS;
        return Sent::Failed;
    }
    m_waiting.append(bytes.substr(done));
    return Sent::Waiting;
}

StreamConnection::Sent StreamConnection::Send(std::string_view bytes) {
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        m_error = ENOTCONN;
        return Sent::Failed;
    }
    // With 65000 bytes waiting, 536 more just fit; 537 fail with ENOBUFS and none of them is
    // queued.
    if (!m_waiting.empty()) {
        // Behind what already waits, so the bytes keep their order.
        if (m_waiting.size() + bytes.size() > WaitingLimit) {
            m_error = ENOBUFS;
            return Sent::Failed;
        }
        m_waiting.append(bytes);
        return Sent::Waiting;
    }
    return WriteLocked(bytes);
}

StreamConnection::Sent StreamConnection::Flush() {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return Sent::Failed;
    if (m_waiting.empty())
        return Sent::Done;
    // The queue is moved out first because WriteLocked appends the unsent rest to m_waiting; left
    // in place, the old bytes would be queued twice.
    std::string waiting;
    waiting.swap(m_waiting);
    return WriteLocked(waiting);
}

bool StreamConnection::HasWaiting() const {
    std::lock_guard lock(m_mutex);
    return !m_waiting.empty();
}

void StreamConnection::Close() {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    // m_fd is const and keeps its number, so this flag alone stops the destructor from closing the
    // descriptor a second time.
    m_closed = true;
    m_waiting.clear();
    ::close(m_fd);
}

bool StreamConnection::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

int StreamConnection::LastError() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

void StreamConnection::SetKeepAlive(int idleSeconds, int intervalSeconds, int probes) {
    int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

} // namespace plat
