// Per device, how shown analog and pulse values are scaled: an operator ("+" or "*") and a
// factor (a number or a fraction "a/b") per channel A00..A14 and P00..P06.
#pragma once

#include <array>
#include <string>

struct ChannelCofactor {
    std::string m_deviceId;
    std::array<std::string, 15> m_analogOps;     // "Mark_A%02d"
    std::array<std::string, 7> m_pulseOps;       // "Mark_P%02d"
    std::array<std::string, 15> m_analogFactors; // "Analg_A%02d"
    std::array<std::string, 7> m_pulseFactors;   // "Pulse_P%02d"
};
