// Threads a component starts and must see end: finished ones are joined as new ones start, and
// JoinAll waits for the rest while serving what they wait for on the UI thread.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class WorkerSet {
public:
    WorkerSet() = default;
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;
    ~WorkerSet() { JoinAll(); }

    // False when the system refuses a new thread; `body` is then not run.
    bool Start(std::function<void()> body);
    // Waits until every thread has ended (pumping sent messages on the UI thread) and joins them.
    void JoinAll();
    std::size_t Running() const;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapLocked();
    mutable std::mutex m_mutex;
    std::list<Worker> m_workers;
};
