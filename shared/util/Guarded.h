// A value that several threads share, reachable only with its lock held: Lock() gives a handle
// that holds the lock for its lifetime, With() runs a function under the lock.
#pragma once

#include <mutex>
#include <utility>

template <class T> class Guarded {
public:
    class Access {
    public:
        T& operator*() const { return *m_value; }
        T* operator->() const { return m_value; }

    private:
        friend class Guarded;
        Access(std::mutex& mutex, T& value) : m_lock(mutex), m_value(&value) {}
        std::unique_lock<std::mutex> m_lock;
        T* m_value;
    };

    Guarded() = default;
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    [[nodiscard]] Access Lock() { return Access(m_mutex, m_value); }

    template <class F> decltype(auto) With(F&& f) {
        std::lock_guard lock(m_mutex);
        return std::forward<F>(f)(m_value);
    }

private:
    std::mutex m_mutex;
    T m_value{};
};
