// One epoll event loop: a thread of its owner's runs it (Run) until Stop. Descriptors are
// watched level-triggered (edge-triggered where the caller adds EPOLLET), each with a handler that the loop
// calls on its own thread; other threads reach the loop by posting tasks, which run between rounds. A loop
// owns what it watches: only its own thread changes or ends a watched descriptor.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// What a watched descriptor reports: EPOLLIN, EPOLLOUT, EPOLLERR, EPOLLHUP, EPOLLRDHUP bits.
class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual void OnEvents(uint32_t events) = 0;
};

// The cores the calling thread may run on (its CPU affinity, as taskset or a container leaves
// it), at least one: how many loops are worth running.
unsigned UsableCores();

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // False when the loop's own descriptors could not be made (LastError() tells why).
    bool IsOpen() const { return m_epoll >= 0 && m_wake >= 0; }
    int LastError() const { return m_error; }

    // Loop thread (or before Run). `events` are EPOLLIN / EPOLLOUT / EPOLLRDHUP / EPOLLET bits
    // (0: none for now); errors and hang-ups are always reported. False (errno kept) when epoll refuses.
    bool Watch(int fd, uint32_t events, EventHandler* handler);
    bool Change(int fd, uint32_t events, EventHandler* handler);
    void Forget(int fd);
    // Loop thread: keeps `handler` (or whatever owns it) alive until the round being handled
    // is over, so a handler may end itself while events for it still wait in this round.
    void Retire(std::shared_ptr<void> handler);
    // Loop thread (or before Run): `tick` runs about every `ms` milliseconds, between rounds.
    void SetTicker(int ms, std::function<void()> tick);
    // Loop thread (or before Run): runs after every round, to hand on what the round gathered.
    void SetAfterRound(std::function<void()> afterRound);

    // Any thread: runs `task` on the loop thread between rounds. False once the loop has
    // stopped (the task is then dropped).
    bool Post(std::function<void()> task);
    // Any thread: runs `task` on the loop thread and waits for it (on the loop thread itself it
    // runs at once). False, with the task not run, once the loop has stopped. The loop must
    // never wait for the calling thread.
    bool Call(const std::function<void()>& task);
    // Any thread: Run returns after the present round; later posts are dropped.
    void Stop();
    bool Stopped() const;

    // Runs rounds until Stop. Posted tasks that are still waiting then run once more.
    void Run();
    bool InLoopThread() const { return std::this_thread::get_id() == m_thread.load(); }

private:
    void Wake();
    void RunPosted();
    int NextTimeout() const;

    int m_epoll = -1;
    int m_wake = -1; // eventfd: posts and Stop wake epoll_wait
    int m_error = 0;
    std::atomic<std::thread::id> m_thread{};

    mutable std::mutex m_mutex; // guards the three below
    std::vector<std::function<void()>> m_posted;
    bool m_stopped = false;
    bool m_woken = false;

    std::vector<std::shared_ptr<void>> m_retired;
    std::function<void()> m_tick;
    std::chrono::milliseconds m_tickEvery{0};
    std::chrono::steady_clock::time_point m_nextTick{};
    std::function<void()> m_afterRound;
};

} // namespace plat
