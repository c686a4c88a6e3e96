/*
 * Runs a TCP connection with blocking calls that another thread can interrupt. Connect and Receive
 * wait in SocketHandle::Wait, which also watches for Stop, while Send blocks in the kernel and is
 * released by the shutdown that Stop performs. Because that shutdown looks like an ordinary error
 * or end of stream, the methods ask Stopped() before they name the result.
 */
#include "platform/net/TcpConnection.h"

#include "platform/net/SocketAddress.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace plat {

NetStatus TcpConnection::Connect(const std::string& ip, uint16_t port, int timeoutMs) {
    sockaddr_in address{};
    // Listeners read an empty ip as every interface; a connection needs one definite peer, so it
    // is refused here.
    if (ip.empty() || !MakeIPv4Address(ip, port, address))
        return NetStatus::InvalidAddress;
    if (m_handle.Stopped())
        return NetStatus::Stopped;
    if (!m_handle.Open(AF_INET, SOCK_STREAM | SOCK_NONBLOCK)) {
        m_lastError = errno;
        // Open also fails once Stop() was called, so the flag is asked again to tell a stop from a
        // real socket failure.
        return m_handle.Stopped() ? NetStatus::Stopped : NetStatus::CreateFailed;
    }
    int fd = m_handle.Fd();
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // EINPROGRESS means that the handshake goes on in the background; any other error is
        // final. A connect that succeeds at once skips the wait altogether.
        if (errno != EINPROGRESS) {
            m_lastError = errno;
            m_handle.Close();
            return NetStatus::ConnectFailed;
        }
        auto waited = m_handle.Wait(POLLOUT, timeoutMs);
        if (waited != SocketHandle::WaitResult::Ready) {
            m_handle.Close();
            if (waited == SocketHandle::WaitResult::Stopped)
                return NetStatus::Stopped;
            return waited == SocketHandle::WaitResult::TimedOut ? NetStatus::TimedOut
                                                                : NetStatus::ConnectFailed;
        }
        // Writable only means that the attempt has ended: a refused connection wakes poll as well.
        // SO_ERROR holds the outcome, for example ECONNREFUSED, or 0 for success.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            // If error is still 0, getsockopt itself failed and errno has the reason.
            m_lastError = error ? error : errno;
            m_handle.Close();
            return NetStatus::ConnectFailed;
        }
    }
    // Back to blocking mode: the waits go through poll, and a blocked send is released by Stop().
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_peerAddress = ip;
    m_peerPort = port;
    return NetStatus::Ok;
}

void TcpConnection::AdoptAccepted(int fd, const std::string& peerAddress, uint16_t peerPort) {
    m_handle.Adopt(fd);
    m_peerAddress = peerAddress;
    m_peerPort = peerPort;
}

NetStatus TcpConnection::Send(std::string_view bytes) {
    if (m_handle.Stopped())
        return NetStatus::Stopped;
    if (!m_handle.IsOpen())
        return NetStatus::NotOpen;
    // If the kernel takes 6000 of 10000 bytes, the next call sends 4000 from offset 6000. On
    // failure the caller does not learn how many bytes went out.
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(m_handle.Fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_lastError = errno;
            return m_handle.Stopped() ? NetStatus::Stopped : NetStatus::Error;
        }
        done += static_cast<std::size_t>(n);
    }
    return NetStatus::Ok;
}

NetStatus TcpConnection::Receive(std::string& out, std::size_t maxBytes) {
    out.clear();
    if (m_handle.Stopped())
        return NetStatus::Stopped;
    if (!m_handle.IsOpen())
        return NetStatus::NotOpen;
    // A zero-length recv returns 0, which would be taken for the peer closing.
    if (maxBytes == 0)
        maxBytes = 1;
    // poll returns at once for 0 and waits without end for -1, so a time-out of 0 or less has to
    // be turned into -1.
    auto waited = m_handle.Wait(POLLIN, m_receiveTimeoutMs > 0 ? m_receiveTimeoutMs : -1);
    if (waited == SocketHandle::WaitResult::Stopped)
        return NetStatus::Stopped;
    if (waited == SocketHandle::WaitResult::TimedOut)
        return NetStatus::TimedOut;
    if (waited == SocketHandle::WaitResult::Error) {
        m_lastError = errno;
        return NetStatus::Error;
    }
    std::vector<char> buffer(maxBytes);
    for (;;) {
        // The descriptor is in blocking mode, so without MSG_DONTWAIT a recv that finds nothing
        // after poll would hang past the time-out and out of reach of the eventfd.
        ssize_t n = ::recv(m_handle.Fd(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // Asked before n is judged: the shutdown in Stop makes recv return 0, which would
        // otherwise be reported as Closed. Bytes read in that same moment are dropped.
        if (m_handle.Stopped())
            return NetStatus::Stopped;
        if (n > 0) {
            out.assign(buffer.data(), static_cast<std::size_t>(n));
            return NetStatus::Ok;
        }
        if (n == 0)
            return NetStatus::Closed;
        m_lastError = errno;
        // poll may report readiness that a racing reader consumed; treat it as a quiet wait.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return NetStatus::TimedOut;
        return NetStatus::Error;
    }
}

// Acts on the open descriptor only; a call before Connect is not remembered for later.
void TcpConnection::SetNoDelay(bool on) {
    if (!m_handle.IsOpen())
        return;
    int flag = on ? 1 : 0;
    ::setsockopt(m_handle.Fd(), IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
}

void TcpConnection::SetKeepAlive(int idleSeconds, int intervalSeconds, int probes) {
    if (!m_handle.IsOpen())
        return;
    // With 60, 10 and 3, probing begins after 60 seconds of silence and the connection fails after
    // about 90.
    int on = 1;
    ::setsockopt(m_handle.Fd(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(m_handle.Fd(), IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(m_handle.Fd(), IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(m_handle.Fd(), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

// False also when the socket is closed or the query fails, not only when the option is off.
bool TcpConnection::KeepAliveOn() const {
    int on = 0;
    socklen_t len = sizeof on;
    return m_handle.IsOpen() && ::getsockopt(m_handle.Fd(), SOL_SOCKET, SO_KEEPALIVE, &on, &len) == 0 && on;
}

uint16_t TcpConnection::LocalPort() const {
    return BoundPort(m_handle.Fd());
}

} // namespace plat
