// The network modules that discovery found, by MAC text. Discovery and the network query run on
// network threads while the address book reads the map on the UI thread, so every access holds
// the lock.
#pragma once

#include <map>
#include <mutex>
#include <string>

struct NetDeviceRecord {
    std::string moduleByte;
    std::string mac;
    std::string moduleAddress;
    std::string modulePort;
    std::string secondAddress;
    std::string secondPort;
    std::string thirdAddress;
    std::string fourthAddress;
    std::string workModeText;
    int workModeNumber = 0;
    std::string serialFormat;
    std::string baudRate;
    std::string deviceId;
    std::string enquiryPassword;
    std::string setupPassword;
    int profile = -1;
};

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
