// One stored-record frame of a logger's answer to a record request: "#STD:" with the station ID,
// the first record's time, the number of records, the interval code and one "|"-separated list
// of values per channel, up to the next "#STD:" of the answer or its end.
#pragma once

#include <ctime>
#include <string>
#include <vector>

class RecordFrame {
public:
    static constexpr int AnalogChannels = 11;
    static constexpr int PulseChannels = 8;

    // The frames of an answer, each from its "#STD:" to the next one or to the end.
    static std::vector<std::string> Split(const std::string& reply);

    explicit RecordFrame(const std::string& frame);

    // A frame that tells its records' first time, how many there are and how far apart; any
    // other cannot yield a record or the time to ask for next.
    bool Usable() const;
    std::time_t FirstTime() const { return m_first; }
    std::time_t RecordTime(int record) const;
    // The time just after the frame's records.
    std::time_t NextTime() const;

    // A channel's value of record `record` (channels from 1); "null" where the frame has none.
    std::string Analog(int channel, int record) const;
    std::string Pulse(int channel, int record) const;
    // A record's input and relay states, one character each; empty where the frame has none.
    std::string Inputs(int record) const;
    std::string Relays(int record) const;

    std::string text;      // the frame as it came, up to the next frame
    std::string header;    // "STD"
    std::string stationId; // the six characters after "STD:"
    std::string time;      // the "TM:" value
    int count = 0;         // ";T:"
    int intervalCode = 0;  // ";D:"
    int interval = 0;      // seconds; 0 for a code outside 1 to 5

private:
    std::vector<std::vector<std::string>> m_analog, m_pulse;
    std::vector<std::string> m_inputs, m_relays;
    std::time_t m_first = 0;
    bool m_timeOk = false;
};
