/*
 * Keeps the discovered modules in one map behind one lock. Find and Snapshot hand out copies, so a
 * caller can wait on the network or store a changed record without holding the lock.
 */
#include "setup/fenwit/NetDevices.h"

NetDevices g_NetDevices;

void NetDevices::Store(const NetDeviceRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A repeated answer from the same MAC replaces the whole record.
    m_records[record.mac] = record;
}

bool NetDevices::Find(const std::string& mac, NetDeviceRecord& record) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_records.find(mac);
    if (it == m_records.end())
        return false;
    record = it->second;
    return true;
}

bool NetDevices::Contains(const std::string& mac) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.count(mac) != 0;
}

std::map<std::string, NetDeviceRecord> NetDevices::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void NetDevices::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}
