// One socket descriptor with a stop signal. Stop() may be called from any thread: it wakes a
// thread blocked in Wait() (through an eventfd that poll watches) and shuts the socket down so
// a blocked send returns too. Only the owning thread calls Close(); Stop() and Close() share a
// lock, so Stop() never touches a descriptor number that has been closed and reused.
#pragma once

#include <atomic>
#include <mutex>

namespace plat {

class SocketHandle {
public:
    enum class WaitResult { Ready, TimedOut, Stopped, Error };

    SocketHandle();
    ~SocketHandle();
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    // socket() with close-on-exec; false (errno kept) on failure or after Stop().
    bool Open(int domain, int type);
    void Adopt(int fd);
    int Fd() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

    // Waits for `events` (POLLIN / POLLOUT) on the socket; timeoutMs < 0 waits without end.
    WaitResult Wait(short events, int timeoutMs);

    void Stop();
    bool Stopped() const { return m_stopped.load(); }
    void Close();

private:
    int m_fd = -1;
    int m_event = -1;
    std::atomic<bool> m_stopped{false};
    mutable std::mutex m_mutex;
};

} // namespace plat
