/*
 * Cuts a status reply into text fields once, in the constructor, so that the accessors merely pick
 * or rearrange stored pieces. Values stay text and are not checked as numbers; a part that is
 * absent or malformed becomes an empty string instead of an error.
 */
#include "setup/common/StatusFrame.h"

#include "setup/common/RecordFrame.h"
#include "setup/common/ReplyHelpers.h"

#include <cstdio>

namespace {

// Each key is sought from where the previous value of its kind ended; a value runs from four
// characters after its key to the next ";".
std::vector<std::string> RunningValues(const std::string& reply, char letter, int channels) {
    std::vector<std::string> values;
    std::size_t from = 0;
    for (int n = 1; n <= channels; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "%c%02d", letter, n);
        std::string value;
        // With "A01:12.5;A02:7;" the key A01 is found at 0 and its value runs from 4 to the ";" at
        // 8; the search for A02 then starts at 8. A missing key leaves the start where it was, so
        // later channels can still be found.
        const std::size_t at = reply.find(key, from);
        if (at != std::string::npos) {
            const std::size_t end = reply.find(';', at + 4);
            if (end != std::string::npos) {
                value = reply.substr(at + 4, end - at - 4);
                from = end;
            }
        }
        // Pushed even when empty, so that channel n stays at index n - 1.
        values.push_back(value);
    }
    return values;
}

bool Digits(const std::string& text) {
    // True for an empty text as well; the caller's length test rules that out.
    return text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

StatusFrame::StatusFrame(const std::string& reply) {
    const std::size_t sta = reply.find("STA:");
    if (sta != std::string::npos) {
        const std::size_t comma = reply.find(',', sta);
        if (comma != std::string::npos)
            stationId = reply.substr(sta + 4, comma - sta - 4);
    }
    const std::string tm = GetReplyField(reply, "TM:");
    // Any other length or a non-digit leaves m_tm empty, which lets Date and Time cut at fixed
    // positions without checking again.
    if ((tm.size() == 10 || tm.size() == 12) && Digits(tm))
        m_tm = tm;
    m_analog = RunningValues(reply, 'A', RecordFrame::AnalogChannels);
    m_pulse = RunningValues(reply, 'P', RecordFrame::PulseChannels);
    inputs = GetReplyField(reply, "K01:");
    relays = GetReplyField(reply, "O01:");
}

std::string StatusFrame::Date(bool fullYear) const {
    if (m_tm.empty())
        return std::string();
    // The digits come as year, month, day, hour, minute and perhaps second, two each; the date is
    // put together month first.
    return m_tm.substr(2, 2) + "-" + m_tm.substr(4, 2) + "-" + (fullYear ? "20" : "") + m_tm.substr(0, 2);
}

std::string StatusFrame::Time() const {
    if (m_tm.empty())
        return std::string();
    // Ten digits carry no seconds, so a value ending in 0930 gives "09:30:00".
    return m_tm.substr(6, 2) + ":" + m_tm.substr(8, 2) + ":" +
           (m_tm.size() == 12 ? m_tm.substr(10, 2) : "00");
}

std::string StatusFrame::Analog(int channel) const {
    return channel >= 1 && channel <= static_cast<int>(m_analog.size()) ? m_analog[channel - 1]
                                                                        : std::string();
}

std::string StatusFrame::Pulse(int channel) const {
    return channel >= 1 && channel <= static_cast<int>(m_pulse.size()) ? m_pulse[channel - 1] : std::string();
}
