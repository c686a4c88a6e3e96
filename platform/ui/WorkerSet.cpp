/*
 * Runs each body on its own thread with a shared done flag; a later Start joins finished threads,
 * and JoinAll waits for the rest.
 */
#include "platform/ui/WorkerSet.h"

#include "platform/ui/Window.h"

#include <system_error>

bool WorkerSet::Start(std::function<void()> body) {
    std::lock_guard lock(m_mutex);
    ReapLocked();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;
    try {
        thread = std::thread([body = std::move(body), done] {
            body();
            done->store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_workers.push_back({std::move(thread), done});
    return true;
}

// The caller holds m_mutex; join is brief here because the flag is set after the body returns.
void WorkerSet::ReapLocked() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void WorkerSet::JoinAll() {
    for (;;) {
        std::list<Worker> workers;
        {
            std::lock_guard lock(m_mutex);
            // Swapping frees the lock during the wait, so a body can still call Start; the outer
            // loop then collects that new worker.
            workers.swap(m_workers);
        }
        if (workers.empty())
            return;
        // A bare join on the UI thread would deadlock with a worker blocked in SendMessage.
        plat::WaitPumping([&] {
            for (auto& w : workers)
                if (!w.done->load())
                    return false;
            return true;
        });
        for (auto& w : workers)
            w.thread.join();
    }
}

std::size_t WorkerSet::Running() const {
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const auto& w : m_workers)
        n += w.done->load() ? 0 : 1;
    return n;
}
