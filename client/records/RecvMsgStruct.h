// The latest readings of one logger, from Tmp_Query.txt or a data-service reply file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct RecvMsgStruct {
    struct Slot {
        std::uint8_t m_present = 0; // 1 when the source held the channel
        std::string m_value;
    };

    std::string m_deviceId;
    std::array<Slot, 29> m_analog; // A00..A28
    std::array<Slot, 3> m_ac;      // the three AC values (data-service reader only)
    std::string m_uploadTime;      // HH:MM:SS
    std::string m_uploadDate;      // DD/MM/YYYY
};
