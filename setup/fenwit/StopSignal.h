// Ends the network path's blocking calls when the tool closes: each call registers how its socket
// is woken while it waits, and Stop wakes every one at once.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>

class StopSignal {
public:
    class Registration {
    public:
        Registration(StopSignal& signal, std::function<void()> wake);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        StopSignal& m_signal;
        std::list<std::function<void()>>::iterator m_it;
    };

    void Stop();
    bool Stopped() const { return m_stopped; }

private:
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::list<std::function<void()>> m_wakes;
};
