#include "platform/net/TcpListener.h"

#include "platform/net/SocketAddress.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace plat {

NetStatus TcpListener::Listen(const std::string& ip, uint16_t port, int backlog) {
    sockaddr_in address{};
    if (!MakeIPv4Address(ip, port, address))
        return NetStatus::InvalidAddress;
    // Non-blocking, so that accept after poll never hangs on a peer that gave up; the accepted
    // sockets are blocking (Linux does not pass the flag on).
    if (!m_handle.Open(AF_INET, SOCK_STREAM | SOCK_NONBLOCK)) {
        m_lastError = errno;
        return m_handle.Stopped() ? NetStatus::Stopped : NetStatus::CreateFailed;
    }
    int fd = m_handle.Fd();
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        m_lastError = errno;
        m_handle.Close();
        return m_lastError == EADDRINUSE ? NetStatus::AddressInUse : NetStatus::BindFailed;
    }
    if (::listen(fd, backlog) != 0) {
        m_lastError = errno;
        m_handle.Close();
        // Two sockets may bind one port with SO_REUSEADDR; the second fails here instead.
        return m_lastError == EADDRINUSE ? NetStatus::AddressInUse : NetStatus::ListenFailed;
    }
    return NetStatus::Ok;
}

std::unique_ptr<TcpConnection> TcpListener::Accept(NetStatus* status, int timeoutMs) {
    auto report = [&](NetStatus s) {
        if (status)
            *status = s;
        return nullptr;
    };
    if (m_handle.Stopped())
        return report(NetStatus::Stopped);
    if (!m_handle.IsOpen())
        return report(NetStatus::NotOpen);
    for (;;) {
        auto waited = m_handle.Wait(POLLIN, timeoutMs);
        if (waited == SocketHandle::WaitResult::Stopped)
            return report(NetStatus::Stopped);
        if (waited == SocketHandle::WaitResult::TimedOut)
            return report(NetStatus::TimedOut);
        if (waited == SocketHandle::WaitResult::Error) {
            m_lastError = errno;
            return report(NetStatus::Error);
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(m_handle.Fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            m_lastError = errno;
            if (m_handle.Stopped())
                return report(NetStatus::Stopped);
            // The peer may have given up between poll and accept; wait for the next one.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR)
                continue;
            return report(NetStatus::Error);
        }
        auto connection = std::make_unique<TcpConnection>();
        connection->AdoptAccepted(fd, IPv4AddressText(peer), IPv4Port(peer));
        if (status)
            *status = NetStatus::Ok;
        return connection;
    }
}

uint16_t TcpListener::LocalPort() const {
    return BoundPort(m_handle.Fd());
}

} // namespace plat
