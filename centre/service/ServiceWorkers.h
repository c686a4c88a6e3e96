// A few threads that answer the data service's requests off its event loop, so that a slow
// store query holds neither the loop nor the frames. The queue is bounded: a request that
// finds it full is refused at once rather than waiting behind an unbounded backlog.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace centre {

class ServiceWorkers {
public:
    ServiceWorkers() = default;
    ~ServiceWorkers() { Stop(); }
    ServiceWorkers(const ServiceWorkers&) = delete;
    ServiceWorkers& operator=(const ServiceWorkers&) = delete;

    // False when not one thread could be started.
    bool Start(unsigned threads, std::size_t queueLimit);
    // False (the job is not run) when the queue is full or the workers have stopped.
    bool Submit(std::function<void()> job);
    // Runs what is queued, then joins the threads.
    void Stop();
    std::size_t Threads() const { return m_threads.size(); }

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_queueLimit = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace centre
