// One parsed logger frame, or one sample of a batch frame. Handed to the live view by pointer
// in WM_LIVE_RECORD; the receiver copies it.
#pragma once

#include <array>
#include <string>

struct tagdatastruct {
    std::string m_header;     // frame kind without '#': "STA", "STH", "STG" or "STB"
    std::string m_clientCode; // DeviceDisplayCode of the frame's three-digit code
    std::string m_deviceId;
    std::string m_deviceName; // the parser leaves the next four empty
    std::string m_deviceType;
    std::string m_voltage;
    std::string m_arrivalTime;
    std::string m_uploadTime;        // HH:MM:SS
    std::string m_uploadDate;        // DD-MM-YYYY
    int m_spare = 0;                 // set by nothing; carried by copies
    std::array<std::string, 29> m_A; // analog A00..A28, index = channel number
    std::array<std::string, 17> m_P; // pulse P00..P16
    std::array<std::string, 29> m_K; // digital inputs, one character each; [0] unused
    std::array<std::string, 9> m_O;  // relays, one character each; [0] unused
    std::array<std::string, 3> m_AC; // AC values; the parser leaves them empty
};
