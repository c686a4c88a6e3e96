// A manual-reset event: set, it stays set until reset, and releases every waiter meanwhile. The
// setup tools' page workers are paced by one (a reply handled on the UI thread sets it).
#pragma once

#include <condition_variable>
#include <mutex>

class ManualEvent {
public:
    void Set() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        m_cv.notify_all();
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = false;
    }
    bool IsSet() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_set;
    }
    // Waits until the event is set, then resets it (the worker's "wait, then reset").
    void WaitAndReset() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_set; });
        m_set = false;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};
