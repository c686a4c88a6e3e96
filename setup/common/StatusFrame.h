// The logger's status frame ("STA:" answer to the status enquiry) as the record pages list it:
// station ID, time, the analog and pulse values and the input and relay states.
#pragma once

#include <string>
#include <vector>

class StatusFrame {
public:
    explicit StatusFrame(const std::string& reply);

    // "mm-dd-20yy" (`fullYear`) or "mm-dd-yy", and "HH:MM:SS"; both empty unless "TM:" holds 10
    // or 12 digits.
    std::string Date(bool fullYear) const;
    std::string Time() const;
    // Channels from 1; empty where the frame has no value.
    std::string Analog(int channel) const;
    std::string Pulse(int channel) const;

    std::string stationId; // between "STA:" and the next ","
    std::string inputs;    // "K01:"
    std::string relays;    // "O01:"

private:
    std::string m_tm;
    std::vector<std::string> m_analog, m_pulse;
};
