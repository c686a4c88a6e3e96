// Where each key that the frame parser reads first stands in a frame, and where its value ends,
// found in one pass: every key ends with ":", so the pass looks at the characters before each
// ":", and each ";" ends the values of the keys seen since the one before.
// A value is what ValueAfterKey gives for the key: the text after its first occurrence up to
// the next ";" (empty without one), so the parser's rules stay as they are, only faster.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class FrameKeyIndex {
public:
    // Keys: "A00:".."A28:", "P00:".."P16:", "K01:", "O01:", ";TM:", "TM:", ";T:", ";D:".
    static constexpr int AnalogKeys = 29;
    static constexpr int PulseKeys = 17;
    enum Key : int {
        Digital = AnalogKeys + PulseKeys, // "K01:"
        Relays,                           // "O01:"
        LiveTime,                         // ";TM:"
        BatchTime,                        // "TM:"
        SampleCount,                      // ";T:"
        Interval,                         // ";D:"
        KeyCount
    };
    static constexpr int Analog(int channel) { return channel; }
    static constexpr int Pulse(int channel) { return AnalogKeys + channel; }

    explicit FrameKeyIndex(std::string_view text);
    std::string_view Value(int key) const;

private:
    static constexpr uint32_t Absent = UINT32_MAX;
    std::string_view m_text;
    std::array<uint32_t, KeyCount> m_from; // just past the key's first occurrence
    std::array<uint32_t, KeyCount> m_to;   // the ";" after it
};
