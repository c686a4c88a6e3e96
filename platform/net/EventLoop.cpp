/*
 * Runs rounds around epoll_wait in a fixed order: descriptor handlers, posted tasks, the ticker,
 * then the after-round hook. Other threads add tasks to a queue under the mutex and interrupt the
 * wait through an eventfd. Retired objects are held until the round's events are handled, because
 * the event array carries raw handler pointers. Stop only sets a flag and wakes the loop; Run then
 * finishes its round and empties the queue a last time.
 */
#include "platform/net/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat {

unsigned UsableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    // hardware_concurrency may return 0 when it does not know.
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {
// Many events a round: what a round gathered is handed on once (to the log, to the window).
constexpr int EventsPerRound = 1024;
} // namespace

EventLoop::EventLoop() {
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0) {
        m_error = errno;
        return;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        m_error = errno;
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = nullptr; // the wake-up: no handler
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) != 0) {
        m_error = errno;
        ::close(m_wake);
        // Back to -1, so that IsOpen reports the failure and the destructor does not close it
        // again.
        m_wake = -1;
    }
}

EventLoop::~EventLoop() {
    m_retired.clear();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool EventLoop::Watch(int fd, uint32_t events, EventHandler* handler) {
    epoll_event event{};
    event.events = events;
    event.data.ptr = handler;
    return ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

bool EventLoop::Change(int fd, uint32_t events, EventHandler* handler) {
    epoll_event event{};
    event.events = events;
    event.data.ptr = handler;
    return ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event) == 0;
}

void EventLoop::Forget(int fd) {
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
}

void EventLoop::Retire(std::shared_ptr<void> handler) {
    m_retired.push_back(std::move(handler));
}

void EventLoop::SetTicker(int ms, std::function<void()> tick) {
    m_tick = std::move(tick);
    // At least 1 ms: with an interval of zero the tick would be due in every round.
    m_tickEvery = std::chrono::milliseconds(ms > 0 ? ms : 1);
    m_nextTick = std::chrono::steady_clock::now() + m_tickEvery;
}

void EventLoop::SetAfterRound(std::function<void()> afterRound) {
    m_afterRound = std::move(afterRound);
}

void EventLoop::Wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

bool EventLoop::Post(std::function<void()> task) {
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        m_posted.push_back(std::move(task));
        // One wake-up until the loop has taken what was posted.
        wake = !m_woken;
        m_woken = true;
    }
    if (wake)
        Wake();
    return true;
}

bool EventLoop::Call(const std::function<void()>& task) {
    // Posting from the loop thread and then waiting would block the only thread that can run the
    // task.
    if (InLoopThread()) {
        task();
        return true;
    }
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    const bool posted = Post([&] {
        task();
        // Notifies while holding the lock: the waiter cannot return, and so destroy the mutex and
        // condition variable on its stack, before notify_one is done.
        std::lock_guard lock(doneMutex);
        done = true;
        doneCv.notify_one();
    });
    // Run() takes the last posts after it has marked itself stopped, so a task posted in
    // time always runs.
    if (!posted)
        return false;
    std::unique_lock lock(doneMutex);
    doneCv.wait(lock, [&] { return done; });
    return true;
}

void EventLoop::Stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    Wake();
}

bool EventLoop::Stopped() const {
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void EventLoop::RunPosted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_mutex);
        // Tasks run from a local list without the lock, so they may call Post themselves; what
        // they add waits for the next round. Clearing the flag in the same locked step makes the
        // next post write a new wake-up.
        tasks.swap(m_posted);
        m_woken = false;
    }
    for (auto& task : tasks)
        task();
}

int EventLoop::NextTimeout() const {
    if (!m_tick)
        return -1;
    // Rounded up: a wait of "0 ms" for a tick less than a millisecond away would spin until it.
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(m_nextTick - std::chrono::steady_clock::now()).count();
    // An overdue tick gives 0, a poll without waiting; the -1 above waits without limit.
    return left > 0 ? static_cast<int>(left) : 0;
}

void EventLoop::Run() {
    // Until this is stored InLoopThread is false on every thread, so an earlier Call waits for the
    // loop to start.
    m_thread.store(std::this_thread::get_id());
    epoll_event events[EventsPerRound];
    for (;;) {
        int n = ::epoll_wait(m_epoll, events, EventsPerRound, NextTimeout());
        // After an interrupting signal n is -1: no handler runs, but the rest of the round does.
        if (n < 0 && errno != EINTR) {
            m_error = errno;
            break;
        }
        for (int i = 0; i < n; ++i) {
            auto* handler = static_cast<EventHandler*>(events[i].data.ptr);
            if (!handler) {
                uint64_t count;
                // Reading resets the eventfd to zero; left unread, it would end every later wait
                // at once.
                [[maybe_unused]] ssize_t r = ::read(m_wake, &count, sizeof count);
                continue;
            }
            handler->OnEvents(events[i].events);
        }
        m_retired.clear();
        RunPosted();
        // Once more, for what the posted tasks retired.
        m_retired.clear();
        if (m_tick && std::chrono::steady_clock::now() >= m_nextTick) {
            // Counted from now, so missed ticks are not made up: 350 ms late at an interval of 100
            // ms, it runs once.
            m_nextTick = std::chrono::steady_clock::now() + m_tickEvery;
            m_tick();
        }
        if (m_afterRound)
            m_afterRound();
        if (Stopped())
            break;
    }
    {
        // An epoll failure also ends up here without a Stop. Setting the flag first makes Post
        // refuse, so the last RunPosted sees every task that was accepted.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    RunPosted();
    m_retired.clear();
}

} // namespace plat
