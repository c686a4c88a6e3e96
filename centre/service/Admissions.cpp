/*
 * Remembers which peer addresses are logged in, in one table under one mutex. Admit writes an
 * entry with the time of the log-in, Touch moves that time forward, and Revoke removes the entry.
 * Expiry is worked out from the last time at each look, so a new idle time from SetIdle applies at
 * once to peers already admitted.
 */
#include "centre/service/Admissions.h"

namespace centre {

void Admissions::SetIdle(Clock::duration idle) {
    std::lock_guard lock(m_mutex);
    m_idle = idle;
}

Admissions::Clock::duration Admissions::Idle() const {
    std::lock_guard lock(m_mutex);
    return m_idle;
}

void Admissions::Admit(const std::string& address, const std::string& user, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    // Only a new address can make the table grow, so logging in again evicts nobody. Expired peers
    // go first, and a live one only if that freed no place.
    if (m_peers.size() >= m_most && !m_peers.count(address)) {
        for (auto it = m_peers.begin(); it != m_peers.end();)
            it = LiveLocked(it->second, now) ? std::next(it) : m_peers.erase(it);
        if (m_peers.size() >= m_most) {
            auto oldest = m_peers.begin();
            for (auto it = m_peers.begin(); it != m_peers.end(); ++it)
                if (it->second.last < oldest->second.last)
                    oldest = it;
            m_peers.erase(oldest);
        }
    }
    m_peers[address] = Entry{user, now};
}

bool Admissions::Touch(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    const auto it = m_peers.find(address);
    if (it == m_peers.end())
        return false;
    if (!LiveLocked(it->second, now)) {
        m_peers.erase(it);
        return false;
    }
    it->second.last = now;
    return true;
}

// Unlike Touch, this neither renews the idle time nor removes an expired entry.
std::string Admissions::User(const std::string& address, Clock::time_point now) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_peers.find(address);
    return it != m_peers.end() && LiveLocked(it->second, now) ? it->second.user : std::string();
}

void Admissions::Revoke(const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_peers.erase(address);
}

std::size_t Admissions::Count(Clock::time_point now) const {
    std::lock_guard lock(m_mutex);
    std::size_t live = 0;
    for (const auto& [address, entry] : m_peers)
        live += LiveLocked(entry, now) ? 1 : 0;
    return live;
}

} // namespace centre
