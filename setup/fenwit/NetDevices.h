// The network modules that discovery found, by MAC text. Discovery and the network query run on
// network threads while the address book reads the map on the UI thread, so every access holds
// the lock.
#pragma once

#include "setup/common/NetDeviceRecord.h"

#include <map>
#include <mutex>
#include <string>

class NetDevices {
public:
    void Store(const NetDeviceRecord& record);
    bool Find(const std::string& mac, NetDeviceRecord& record) const;
    bool Contains(const std::string& mac) const;
    std::map<std::string, NetDeviceRecord> Snapshot() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, NetDeviceRecord> m_records;
};

extern NetDevices g_NetDevices;
