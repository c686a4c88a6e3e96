#include "shared/protocol/FrameKeyIndex.h"

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

FrameKeyIndex::FrameKeyIndex(std::string_view text) {
    m_from.fill(Absent);
    m_to.fill(Absent);
    // Keys whose first occurrence has been seen and whose value has not met its ";" yet.
    uint8_t open[KeyCount];
    int opened = 0;
    auto note = [&](int key, std::size_t end) {
        if (m_from[static_cast<std::size_t>(key)] != Absent)
            return;
        m_from[static_cast<std::size_t>(key)] = static_cast<uint32_t>(end);
        open[opened++] = static_cast<uint8_t>(key);
    };
    const char* const p = text.data();
    const std::size_t size = text.size();
    for (std::size_t c = 0; c < size; ++c) {
        const char ch = p[c];
        if (ch == ';') {
            for (int i = 0; i < opened; ++i)
                m_to[open[i]] = static_cast<uint32_t>(c);
            opened = 0;
            continue;
        }
        if (ch != ':')
            continue;
        const std::size_t end = c + 1;
        if (c >= 3 && IsDigit(p[c - 2]) && IsDigit(p[c - 1])) {
            const int n = (p[c - 2] - '0') * 10 + (p[c - 1] - '0');
            switch (p[c - 3]) {
            case 'A':
                if (n < AnalogKeys)
                    note(Analog(n), end);
                break;
            case 'P':
                if (n < PulseKeys)
                    note(Pulse(n), end);
                break;
            case 'K':
                if (n == 1)
                    note(Digital, end);
                break;
            case 'O':
                if (n == 1)
                    note(Relays, end);
                break;
            default:
                break;
            }
        } else if (c >= 2 && p[c - 2] == 'T' && p[c - 1] == 'M') {
            note(BatchTime, end);
            if (c >= 3 && p[c - 3] == ';')
                note(LiveTime, end);
        } else if (c >= 2 && p[c - 2] == ';' && (p[c - 1] == 'T' || p[c - 1] == 'D')) {
            note(p[c - 1] == 'T' ? SampleCount : Interval, end);
        }
    }
    m_text = text;
}

std::string_view FrameKeyIndex::Value(int key) const {
    const uint32_t to = m_to[static_cast<std::size_t>(key)];
    if (to == Absent)
        return {};
    const uint32_t from = m_from[static_cast<std::size_t>(key)];
    return m_text.substr(from, to - from);
}
