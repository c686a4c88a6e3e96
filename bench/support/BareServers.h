// The bare references of the network benchmarks, as little as a server can do and still serve
// the loggers: epoll loops that accept until the queue is empty, find the end of each frame and
// answer "@888" (TCP); one thread that takes datagrams in batches and answers each (UDP). No
// log, no parser, no window.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace bench {

class BareTcpServer {
public:
    explicit BareTcpServer(int loops) : m_loopCount(loops) {}
    ~BareTcpServer();
    bool Start();
    void Stop();
    uint16_t Port() const { return m_port; }
    std::size_t Connections() const { return m_open.load(); }

private:
    void Loop(int index);

    int m_loopCount;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::vector<int> m_epolls;
    std::vector<std::thread> m_threads;
    std::vector<char> m_lastByte; // by descriptor: the last byte read, for a frame's end across reads
    std::vector<char> m_isOpen;   // by descriptor: a connection of this server
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_open{0};
    std::atomic<std::size_t> m_next{0};
};

class BareUdpServer {
public:
    // `receiveBuffer`: the bytes asked for, as the program under test asks.
    explicit BareUdpServer(int receiveBuffer = 4 * 1024 * 1024) : m_receiveBuffer(receiveBuffer) {}
    ~BareUdpServer();
    bool Start();
    void Stop();
    uint16_t Port() const { return m_port; }
    // The receive buffer the system granted (SO_RCVBUF).
    int ReceiveBuffer() const { return m_granted; }

private:
    void Loop();

    int m_receiveBuffer;
    int m_granted = 0;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

} // namespace bench
