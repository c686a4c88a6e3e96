// A value that several threads share, reachable only with its lock held: Lock() gives a handle
// that holds the lock for its lifetime, With() runs a function under the lock. The const forms
// only read; every other access counts as a change, and Version() counts the changes, so a
// reader may keep a copy made from the value and know without the lock when it is stale.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

template <class T> class Guarded {
public:
    class Access {
    public:
        ~Access() { m_version->fetch_add(1, std::memory_order_release); } // still under the lock
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        T& operator*() const { return *m_value; }
        T* operator->() const { return m_value; }

    private:
        friend class Guarded;
        Access(std::mutex& mutex, T& value, std::atomic<uint64_t>& version)
            : m_lock(mutex), m_value(&value), m_version(&version) {}
        std::unique_lock<std::mutex> m_lock;
        T* m_value;
        std::atomic<uint64_t>* m_version;
    };
    class ReadAccess {
    public:
        const T& operator*() const { return *m_value; }
        const T* operator->() const { return m_value; }

    private:
        friend class Guarded;
        ReadAccess(std::mutex& mutex, const T& value) : m_lock(mutex), m_value(&value) {}
        std::unique_lock<std::mutex> m_lock;
        const T* m_value;
    };

    Guarded() = default;
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    [[nodiscard]] Access Lock() { return Access(m_mutex, m_value, m_version); }
    [[nodiscard]] ReadAccess Lock() const { return ReadAccess(m_mutex, m_value); }

    template <class F> decltype(auto) With(F&& f) {
        std::lock_guard lock(m_mutex);
        struct Bump {
            std::atomic<uint64_t>& version;
            ~Bump() { version.fetch_add(1, std::memory_order_release); }
        } bump{m_version};
        return std::forward<F>(f)(m_value);
    }
    template <class F> decltype(auto) With(F&& f) const {
        std::lock_guard lock(m_mutex);
        return std::forward<F>(f)(static_cast<const T&>(m_value));
    }

    // How many times the value may have changed; read without the lock.
    uint64_t Version() const { return m_version.load(std::memory_order_acquire); }

private:
    mutable std::mutex m_mutex;
    T m_value{};
    std::atomic<uint64_t> m_version{0};
};
