// One accepted TCP connection of an event loop: a non-blocking socket that its loop reads,
// and that any thread may send on. What the socket does not take at once waits here (up to a
// limit) until the loop sees the socket writable and calls Flush. Sending and closing share a
// lock, so no thread ever writes to a descriptor that was closed and given to another socket.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace plat {

class StreamConnection {
public:
    enum class Read { Data, Closed, Empty, Error };
    enum class Sent {
        Done,    // every byte went to the socket
        Waiting, // some bytes wait for Flush: the loop must watch for EPOLLOUT
        Failed   // the connection is broken, closed, or its peer reads nothing (LastError())
    };

    explicit StreamConnection(int fd); // adopts a non-blocking connected socket
    ~StreamConnection();
    StreamConnection(const StreamConnection&) = delete;
    StreamConnection& operator=(const StreamConnection&) = delete;

    // Loop thread: one read of up to `size` bytes; `got` bytes when Data.
    Read Receive(char* buffer, std::size_t size, std::size_t& got);
    // Any thread.
    Sent Send(std::string_view bytes);
    // Loop thread, on EPOLLOUT: writes what waits; Waiting while some still does.
    Sent Flush();
    bool HasWaiting() const;
    // Loop thread: closes the socket; later sends fail.
    void Close();
    bool IsClosed() const;

    int Fd() const { return m_fd; }
    int LastError() const;
    void SetKeepAlive(int idleSeconds, int intervalSeconds, int probes);

    // Bytes that may wait for a slow reader before the connection counts as failed.
    static constexpr std::size_t WaitingLimit = 64 * 1024;

private:
    Sent WriteLocked(std::string_view bytes);

    const int m_fd;
    mutable std::mutex m_mutex; // guards the three below and every use of m_fd but reads
    std::string m_waiting;
    bool m_closed = false;
    int m_error = 0;
};

} // namespace plat
