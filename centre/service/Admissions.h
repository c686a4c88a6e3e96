// The peers that have logged in. A request carries no credentials, so a log-in admits its
// peer's address: until its log-out, or until it has made no request for the idle time. The
// table is bounded; when it is full, the peer idle the longest makes room. Any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace centre {

class Admissions {
public:
    using Clock = std::chrono::steady_clock;

    explicit Admissions(Clock::duration idle = std::chrono::minutes(10), std::size_t most = 4096)
        : m_idle(idle), m_most(most) {}

    void SetIdle(Clock::duration idle);
    Clock::duration Idle() const;

    void Admit(const std::string& address, const std::string& user, Clock::time_point now);
    // True when `address` is admitted at `now`; its idle time starts again.
    bool Touch(const std::string& address, Clock::time_point now);
    // The user `address` was admitted as; empty when it is not.
    std::string User(const std::string& address, Clock::time_point now) const;
    void Revoke(const std::string& address);
    std::size_t Count(Clock::time_point now) const;

private:
    struct Entry {
        std::string user;
        Clock::time_point last;
    };
    bool LiveLocked(const Entry& entry, Clock::time_point now) const { return now - entry.last < m_idle; }

    mutable std::mutex m_mutex;
    Clock::duration m_idle;
    std::size_t m_most;
    std::unordered_map<std::string, Entry> m_peers;
};

} // namespace centre
