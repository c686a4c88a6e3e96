// One data-service record, as the record list page and the history view's data list hold it.
#pragma once

#include <array>
#include <string>

struct tagListstruct {
    std::string m_header;            // HEADER
    std::string m_clientCode;        // CLIENTCODE
    std::string m_deviceId;          // GSM_ID
    std::string m_voltage;           // VOLTAGE
    std::string m_uploadTime;        // UPLOADTIME
    std::string m_arrivalTime;       // ARRIVALTIME
    std::string m_deviceName;        // GSM_NAME of the device in the data-service device list
    std::string m_deviceType;        // GSM_TYPE of that device
    std::array<std::string, 29> m_A; // A00..A28
    std::array<std::string, 29> m_K; // K00..K28
    std::array<std::string, 17> m_P; // P00..P16
    std::array<std::string, 9> m_O;  // O00..O08
    std::array<std::string, 3> m_AC; // U00..U02
};
