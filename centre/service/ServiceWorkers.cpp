/*
 * Runs jobs on a fixed set of threads: Submit adds a job at the back of the queue and wakes one
 * thread, while the threads loop in Run and take from the front. Start comes first, since Submit
 * refuses while there is no thread.
 */
#include "centre/service/ServiceWorkers.h"

#include <system_error>

namespace centre {

bool ServiceWorkers::Start(unsigned threads, std::size_t queueLimit) {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_queueLimit = queueLimit;
    }
    for (unsigned i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            // A thread the system refuses ends the loop; the workers make do with those already
            // started.
            break;
        }
    }
    return !m_threads.empty();
}

bool ServiceWorkers::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_threads.empty() || m_jobs.size() >= m_queueLimit)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void ServiceWorkers::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void ServiceWorkers::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Only an empty queue ends the thread, so jobs queued before Stop still run.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

} // namespace centre
