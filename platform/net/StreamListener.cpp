/*
 * Opens a non-blocking listening socket and takes one connection per Accept call, telling the
 * caller whether to go on, wait or back off. While descriptors are plentiful a connection is
 * handed over; near the limit it is closed at once, and at the limit the spare descriptor is given
 * up for a moment to do the same. A StreamAcceptor must be stopped before Close, because it
 * unregisters the listener by Fd().
 */
#include "platform/net/StreamListener.h"

#include "platform/net/SocketAddress.h"

#include <cerrno>
#include <fstream>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {
// Descriptors are numbered lowest free first: a new one this high means that fewer than
// Headroom are left below the limit.
bool IsPastHeadroom(int fd) {
    // With a limit of 1024 and Headroom 64, descriptor 959 is kept and 960 is refused. An unknown
    // or unlimited limit refuses nothing.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    return static_cast<rlim_t>(fd) + StreamListener::Headroom >= limit.rlim_cur;
}
} // namespace

StreamListener::~StreamListener() {
    Close();
}

int StreamListener::SystemBacklog() {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int value = 0;
    if (in >> value && value > 0)
        return value;
    return SOMAXCONN;
}

NetStatus StreamListener::Listen(const std::string& ip, uint16_t port) {
    // A repeated Listen starts afresh; even an invalid address leaves the earlier socket closed.
    Close();
    sockaddr_in address{};
    if (!MakeIPv4Address(ip, port, address))
        return NetStatus::InvalidAddress;
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = errno;
        return NetStatus::CreateFailed;
    }
    int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved before Close, whose own system call may change errno; the result below is chosen
        // from the saved value.
        m_error = errno;
        Close();
        return m_error == EADDRINUSE ? NetStatus::AddressInUse : NetStatus::BindFailed;
    }
    if (::listen(m_fd, SystemBacklog()) != 0) {
        m_error = errno;
        Close();
        return m_error == EADDRINUSE ? NetStatus::AddressInUse : NetStatus::ListenFailed;
    }
    return NetStatus::Ok;
}

StreamListener::Accepted StreamListener::Accept(AcceptedPeer& peer) {
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 && IsPastHeadroom(fd)) {
            ::close(fd);
            return Accepted::Refused;
        }
        if (fd >= 0) {
            peer.fd = fd;
            peer.address = IPv4AddressText(from);
            peer.port = IPv4Port(from);
            peer.addressValue = from.sin_addr.s_addr;
            return Accepted::Connection;
        }
        m_error = errno;
        // An aborted connection has already left the queue, so the next one is tried at once.
        if (m_error == EINTR || m_error == ECONNABORTED)
            continue;
        if (m_error == EAGAIN || m_error == EWOULDBLOCK)
            return Accepted::Empty;
        if (!IsOutOfDescriptors(m_error))
            return Accepted::Failed;
        // The lock keeps Release, accept and Restore together, so two callers cannot both count on
        // the one spare.
        std::lock_guard lock(m_spareMutex);
        if (!m_spare.Release())
            return Accepted::Failed; // the reserve is gone too: wait until a descriptor is free
        fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        // Closed before Restore, which needs a free descriptor to refill the reserve.
        if (fd >= 0)
            ::close(fd);
        m_spare.Restore();
        return fd >= 0 ? Accepted::Refused : Accepted::Empty;
    }
}

void StreamListener::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

uint16_t StreamListener::LocalPort() const {
    return BoundPort(m_fd);
}

} // namespace plat
