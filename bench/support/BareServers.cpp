/*
 * Runs two loopback servers that answer "@888" with little work around each answer. The TCP server
 * starts one thread and one epoll set per loop; the first loop also watches the listening socket
 * and deals new connections in turn over all the sets, so a connection stays with one loop and its
 * per-descriptor slots need no lock. The UDP server has a single thread that receives a batch,
 * then answers it. Both loops wake within about 50 ms when idle to look at the stop flag, which is
 * why Stop sets the flag and joins before it closes the descriptors.
 */
#include "bench/support/BareServers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

namespace {
// The kernel caps a listen queue at this setting, so asking for its value gives the longest queue
// allowed. SOMAXCONN stands in when the file cannot be read or holds no positive number.
int Backlog() {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int value = 0;
    return in >> value && value > 0 ? value : SOMAXCONN;
}

// The port is left at 0, so the system picks a free one and getsockname reads it back. A return of
// 0 means the bind failed, as no bound socket has that port.
uint16_t BindLoopback(int fd) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return 0;
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}
} // namespace

BareTcpServer::~BareTcpServer() {
    Stop();
}

bool BareTcpServer::Start() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // One slot for each descriptor the process may have, so the loops index by descriptor without
    // a check. The size is fixed before any thread starts, since growing it would move slots in
    // use.
    m_lastByte.assign(static_cast<std::size_t>(limit.rlim_cur) + 1, 0);
    m_isOpen.assign(m_lastByte.size(), 0);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    m_port = BindLoopback(m_listen);
    if (!m_port || ::listen(m_listen, Backlog()) != 0)
        return false;
    // Every epoll set exists before the first thread runs, because the first loop adds connections
    // to the sets of the others. At least one loop is needed, as set 0 takes the listening socket.
    for (int i = 0; i < m_loopCount; ++i)
        m_epolls.push_back(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = m_listen;
    ::epoll_ctl(m_epolls[0], EPOLL_CTL_ADD, m_listen, &e);
    for (int i = 0; i < m_loopCount; ++i)
        m_threads.emplace_back([this, i] { Loop(i); });
    return true;
}

void BareTcpServer::Loop(int index) {
    const int ep = m_epolls[static_cast<std::size_t>(index)];
    epoll_event events[256];
    char buffer[4096];
    static const char answers[] = "@888@888@888@888@888@888@888@888@888@888@888@888@888@888@888@888";
    while (!m_stop.load()) {
        int n = ::epoll_wait(ep, events, 256, 50);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_listen) {
                // The listening socket does not block, so accept4 returns a negative value once
                // the queue is empty and ends the loop.
                for (int c; (c = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                    epoll_event e{};
                    e.events = EPOLLIN;
                    e.data.fd = c;
                    ++m_open;
                    // Both slots are set before epoll_ctl hands the connection over, as another
                    // loop may read from it at once. The last byte is cleared because descriptor
                    // numbers are used again.
                    m_isOpen[static_cast<std::size_t>(c)] = 1;
                    m_lastByte[static_cast<std::size_t>(c)] = 0;
                    ::epoll_ctl(m_epolls[m_next++ % m_epolls.size()], EPOLL_CTL_ADD, c, &e);
                }
                continue;
            }
            ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EAGAIN)
                continue;
            if (got <= 0) {
                // Cleared before close: once closed, the number can come back from accept4 in the
                // first loop, and a later clear would wipe the new connection's mark.
                m_isOpen[static_cast<std::size_t>(fd)] = 0;
                ::close(fd);
                --m_open;
                continue;
            }
            int frames = 0;
            char last = m_lastByte[static_cast<std::size_t>(fd)];
            for (ssize_t k = 0; k < got; ++k) {
                // A frame ends in ";#", while the '#' that opens one follows some other byte. If
                // one read ends in ';' and the next starts with '#', the saved last byte still
                // makes it one frame.
                frames += buffer[k] == '#' && last == ';';
                last = buffer[k];
            }
            m_lastByte[static_cast<std::size_t>(fd)] = last;
            while (frames > 0) {
                // Up to 16 answers go out in one send: 37 frames take three sends of 64, 64 and 20
                // bytes.
                const int now = frames < 16 ? frames : 16;
                ::send(fd, answers, static_cast<std::size_t>(now) * 4, MSG_NOSIGNAL);
                frames -= now;
            }
        }
    }
}

void BareTcpServer::Stop() {
    if (m_threads.empty())
        return;
    m_stop = true;
    for (auto& t : m_threads)
        t.join();
    m_threads.clear();
    // The loops have ended, so the marks can be read without a race; they show which connections
    // are still to be closed.
    for (std::size_t fd = 0; fd < m_isOpen.size(); ++fd)
        if (m_isOpen[fd])
            ::close(static_cast<int>(fd));
    for (int ep : m_epolls)
        ::close(ep);
    ::close(m_listen);
}

BareUdpServer::~BareUdpServer() {
    Stop();
}

bool BareUdpServer::Start() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int size = m_receiveBuffer;
    // The forced option may exceed the system's limit but needs privilege; without it the plain
    // option is used, which the limit caps.
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    socklen_t length = sizeof m_granted;
    ::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &m_granted, &length);
    timeval wait{0, 50000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    m_port = BindLoopback(m_fd);
    if (!m_port)
        return false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void BareUdpServer::Loop() {
    constexpr int Slots = 64;
    static char buffers[Slots][2048];
    sockaddr_in from[Slots];
    iovec in[Slots];
    mmsghdr received[Slots];
    iovec answer{const_cast<char*>("@888"), 4};
    mmsghdr replies[Slots];
    while (!m_stop.load()) {
        // The headers are filled again for each batch, since recvmmsg overwrites the address
        // length and the flags.
        for (int i = 0; i < Slots; ++i) {
            in[i] = {buffers[i], sizeof buffers[i]};
            received[i] = {};
            received[i].msg_hdr.msg_iov = &in[i];
            received[i].msg_hdr.msg_iovlen = 1;
            received[i].msg_hdr.msg_name = &from[i];
            received[i].msg_hdr.msg_namelen = sizeof from[i];
        }
        // Waits only for the first datagram, then takes those already queued, up to 64, so a lone
        // datagram is answered without waiting for a full batch.
        int n = ::recvmmsg(m_fd, received, Slots, MSG_WAITFORONE, nullptr);
        if (n <= 0)
            continue;
        for (int i = 0; i < n; ++i) {
            replies[i] = {};
            replies[i].msg_hdr.msg_name = &from[i];
            replies[i].msg_hdr.msg_namelen = sizeof from[i];
            replies[i].msg_hdr.msg_iov = &answer;
            replies[i].msg_hdr.msg_iovlen = 1;
        }
        for (int sent = 0; sent < n;) {
            // The call may take only part of the batch, so the next one starts at the first reply
            // not sent. On an error the rest of the batch is dropped.
            int k = ::sendmmsg(m_fd, replies + sent, static_cast<unsigned>(n - sent), 0);
            if (k <= 0)
                break;
            sent += k;
        }
    }
}

void BareUdpServer::Stop() {
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

} // namespace bench
