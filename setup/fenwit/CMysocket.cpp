/*
 * Passes the last broadcast by copy under a mutex, so threads share no string reference.
 */
#include "setup/fenwit/CMysocket.h"

void CMysocket::SetLastBroadcast(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastBroadcast = bytes;
}

std::string CMysocket::LastBroadcast() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastBroadcast;
}
