// Where each key that the frame parser reads first stands in a frame, and where its value ends,
// found in one pass: every key ends with ":", so the pass looks at the characters before each
// ":" (sixty-four bytes at a time, only the ":" among them), and a key's value ends at the first
// ";" after it.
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
    static_assert(KeyCount <= 64, "one bit for each key");
    static constexpr int Analog(int channel) { return channel; }
    static constexpr int Pulse(int channel) { return AnalogKeys + channel; }

    explicit FrameKeyIndex(std::string_view text);
    std::string_view Value(int key) const {
        if (!(m_valued >> key & 1))
            return {};
        const auto k = static_cast<std::size_t>(key);
        return std::string_view(m_text.data() + m_from[k], m_to[k] - m_from[k]);
    }

private:
    // A key's occurrence, its value from `from` to `end` (the first ";" after it, or npos).
    void Note(int key, std::size_t from, std::size_t end);

    std::string_view m_text;
    uint64_t m_seen = 0;                   // keys whose first occurrence was found
    uint64_t m_valued = 0;                 // of those, the ones with a ";" after it
    std::array<uint32_t, KeyCount> m_from; // just past the key's first occurrence (m_valued keys)
    std::array<uint32_t, KeyCount> m_to;   // the ";" after it
};
