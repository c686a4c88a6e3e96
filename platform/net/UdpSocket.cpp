/*
 * Sends and receives IPv4 datagrams, one at a time or in batches. Bind opens the socket for a
 * receiver, while SendTo and AllowBroadcast open an unbound one when none is there. The socket is
 * non-blocking, so ReceiveFrom and the senders wait through SocketHandle::Wait, where Stop can
 * wake them; ReceiveBatch never waits and suits a caller that already knows data has come.
 * AnswerEach then sends one reply to every sender of such a batch.
 */
#include "platform/net/UdpSocket.h"

#include "platform/net/SocketAddress.h"

#include <algorithm>
#include <cerrno>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace plat {

NetStatus UdpSocket::Open() {
    if (!m_handle.Open(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK)) {
        m_lastError = errno;
        return m_handle.Stopped() ? NetStatus::Stopped : NetStatus::CreateFailed;
    }
    return NetStatus::Ok;
}

NetStatus UdpSocket::Bind(const std::string& ip, uint16_t port) {
    sockaddr_in address{};
    if (!MakeIPv4Address(ip, port, address))
        return NetStatus::InvalidAddress;
    // Opened only after the address has been parsed, so a bad address creates no socket.
    NetStatus opened = Open();
    if (opened != NetStatus::Ok)
        return opened;
    // No SO_REUSEADDR here: on UDP it lets a second receiver share the port silently, and a
    // taken port must be reported as such.
    if (::bind(m_handle.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Kept before Close, which may overwrite errno.
        m_lastError = errno;
        m_handle.Close();
        return m_lastError == EADDRINUSE ? NetStatus::AddressInUse : NetStatus::BindFailed;
    }
    return NetStatus::Ok;
}

NetStatus UdpSocket::AllowBroadcast() {
    // A socket opened here has no port yet; the kernel picks one at the first send.
    if (!m_handle.IsOpen()) {
        NetStatus opened = Open();
        if (opened != NetStatus::Ok)
            return opened;
    }
    const int on = 1;
    if (::setsockopt(m_handle.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        m_lastError = errno;
        return NetStatus::Error;
    }
    return NetStatus::Ok;
}

NetStatus UdpSocket::SendTo(std::string_view bytes, const std::string& ip, uint16_t port) {
    sockaddr_in address{};
    if (ip.empty() || !MakeIPv4Address(ip, port, address))
        return NetStatus::InvalidAddress;
    if (m_handle.Stopped())
        return NetStatus::Stopped;
    if (!m_handle.IsOpen()) {
        NetStatus opened = Open();
        if (opened != NetStatus::Ok)
            return opened;
    }
    for (;;) {
        // UDP takes a datagram whole or not at all, so there is no partial send to continue as
        // there is on TCP.
        ssize_t n = ::sendto(m_handle.Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                             reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (n >= 0)
            return NetStatus::Ok;
        if (errno == EINTR)
            continue;
        // The send buffer is full: wait up to a second for room and try again. A time-out, a stop
        // or a failed wait falls through to the error return, where Stopped() picks the status.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (m_handle.Wait(POLLOUT, 1000) == SocketHandle::WaitResult::Ready)
                continue;
        }
        m_lastError = errno;
        return m_handle.Stopped() ? NetStatus::Stopped : NetStatus::Error;
    }
}

NetStatus UdpSocket::ReceiveFrom(std::string& out, std::string& fromIp, uint16_t& fromPort,
                                 std::size_t maxBytes) {
    out.clear();
    fromIp.clear();
    fromPort = 0;
    if (m_handle.Stopped())
        return NetStatus::Stopped;
    if (!m_handle.IsOpen())
        return NetStatus::NotOpen;
    // At least one byte, so that the buffer is never empty. A datagram longer than the buffer is
    // cut to its size and the rest is lost, since recvfrom takes the whole datagram off the queue.
    std::vector<char> buffer(maxBytes ? maxBytes : 1);
    for (;;) {
        // Each pass waits for the full time-out again, so a call that skips an error may last
        // longer than m_receiveTimeoutMs.
        auto waited = m_handle.Wait(POLLIN, m_receiveTimeoutMs > 0 ? m_receiveTimeoutMs : -1);
        if (waited == SocketHandle::WaitResult::Stopped)
            return NetStatus::Stopped;
        if (waited == SocketHandle::WaitResult::TimedOut)
            return NetStatus::TimedOut;
        if (waited == SocketHandle::WaitResult::Error) {
            m_lastError = errno;
            return NetStatus::Error;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        ssize_t n = ::recvfrom(m_handle.Fd(), buffer.data(), buffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&peer), &length);
        // Zero is a valid, empty datagram here, not an end of stream: the result is Ok with an
        // empty `out` and the sender filled in.
        if (n >= 0) {
            out.assign(buffer.data(), static_cast<std::size_t>(n));
            fromIp = IPv4AddressText(peer);
            fromPort = IPv4Port(peer);
            return NetStatus::Ok;
        }
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        m_lastError = errno;
        if (m_handle.Stopped())
            return NetStatus::Stopped;
        // An ICMP "port unreachable" from an earlier send shows up here; it is no datagram.
        if (errno == ECONNREFUSED)
            continue;
        return NetStatus::Error;
    }
}

NetStatus UdpSocket::ReceiveBatch(DatagramBatch& batch, std::size_t most) {
    // Cleared first, so that on every early return the batch reads as empty instead of showing the
    // previous datagrams.
    batch.m_count = 0;
    if (!m_handle.IsOpen())
        return NetStatus::NotOpen;
    // Asking for 64 with 32 slots reads at most 32; the kernel must not be given more headers than
    // the batch holds.
    most = std::min(most, batch.Slots());
    if (most == 0)
        return NetStatus::Ok;
    // recvmmsg writes lengths and flags back into the headers, so after an earlier call they still
    // carry its results.
    batch.Prepare();
    for (;;) {
        int n = ::recvmmsg(m_handle.Fd(), batch.m_headers.data(), static_cast<unsigned>(most), MSG_DONTWAIT,
                           nullptr);
        if (n >= 0) {
            batch.m_count = static_cast<std::size_t>(n);
            return NetStatus::Ok;
        }
        // An ICMP "port unreachable" from an earlier answer shows up here; it is no datagram.
        if (errno == EINTR || errno == ECONNREFUSED)
            continue;
        // An empty queue is Ok with a count of 0, so callers must look at the count and not just
        // at the status.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return NetStatus::Ok;
        m_lastError = errno;
        return NetStatus::Error;
    }
}

// The reply headers go into m_answers, apart from the m_headers used for receiving. Both lists
// live in the batch, so the next call can use their memory again.
std::size_t UdpSocket::AnswerEach(std::string_view bytes, DatagramBatch& batch) {
    batch.m_senders.clear();
    batch.AppendSenders(batch.m_senders);
    return SendEach(bytes, batch.m_senders.data(), batch.m_senders.size(), batch.m_answers);
}

std::size_t UdpSocket::SendEach(std::string_view bytes, const sockaddr_in* to, std::size_t count,
                                std::vector<mmsghdr>& headers) {
    // All headers share this one iovec, so the payload is not copied for each recipient; the
    // const_cast is sound because sending only reads. After the return the headers still point to
    // this local variable and must be filled again before use.
    iovec vector{const_cast<char*>(bytes.data()), bytes.size()};
    headers.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        headers[i] = {};
        headers[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to[i]);
        headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        headers[i].msg_hdr.msg_iov = &vector;
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    // `sent` is the position in the list, skipped recipients included, and `answered` counts real
    // sends. With five recipients, two sent, the third failing and two more sent, they end at 5
    // and 4.
    std::size_t sent = 0;
    std::size_t answered = 0;
    while (sent < count) {
        // sendmmsg returns an error only when its first message fails; a later failure just
        // shortens the count. An error therefore concerns headers[sent], the one that is skipped
        // below.
        int n = ::sendmmsg(m_handle.Fd(), headers.data() + sent, static_cast<unsigned>(count - sent),
                           MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            answered += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Waits up to 100 ms for room. If none comes, only this recipient is passed over, so ten
        // recipients on a buffer that stays full cost about a second.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (m_handle.Wait(POLLOUT, 100) == SocketHandle::WaitResult::Ready)
                continue;
        }
        // A sender that cannot be answered (gone, unreachable) is passed over.
        ++sent;
    }
    return answered;
}

int UdpSocket::SetReceiveBuffer(int bytes) {
    if (!m_handle.IsOpen())
        return 0;
    // SO_RCVBUFFORCE may exceed the system's maximum but needs CAP_NET_ADMIN; without it the plain
    // option is used, which the kernel caps.
    if (::setsockopt(m_handle.Fd(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(m_handle.Fd(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    ::getsockopt(m_handle.Fd(), SOL_SOCKET, SO_RCVBUF, &granted, &length);
    // Linux doubles the requested size for its own bookkeeping and reports the doubled value:
    // 100000 granted in full reads back as 200000.
    return granted;
}

uint32_t UdpSocket::Drops() const {
    uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof info;
    // The kernel sets length to the bytes it filled in, and a shorter answer may lack the drop
    // counter. A result of 0 can thus mean no drops or no reading.
    if (!m_handle.IsOpen() || ::getsockopt(m_handle.Fd(), SOL_SOCKET, SO_MEMINFO, info, &length) != 0 ||
        length < (SK_MEMINFO_DROPS + 1) * sizeof(uint32_t))
        return 0;
    // The counter runs for the life of the socket, so drops in a period are the difference between
    // two readings.
    return info[SK_MEMINFO_DROPS];
}

uint16_t UdpSocket::LocalPort() const {
    return BoundPort(m_handle.Fd());
}

} // namespace plat
