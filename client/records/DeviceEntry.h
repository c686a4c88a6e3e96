// One logger to contact during a record download or a Live Check.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct DeviceEntry {
    std::string m_dataType;                // address-book data type; "GPRS" loggers are never entered
    std::string m_deviceId;                // also the key of the map that holds the entry
    std::array<int, 29> m_channelBlock1{}; // carried by copies, used by nothing
    std::array<int, 3> m_channelBlock2{};
    std::string m_spareText;
    std::string m_enquiryPassword; // prefix of the status and record requests
    std::string m_deviceIp;        // dotted IPv4
    std::string m_devicePort;      // decimal TCP port
    std::uint8_t m_answered = 0;
    std::string m_startTime; // YYYYMMDDhhmmss; the download reads the first twelve digits
    std::string m_endTime;
};
