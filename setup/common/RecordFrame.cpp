/*
 * Cuts a logger's answer into frames and reads one frame into header fields and per-channel value
 * lists. The constructor does all the parsing through GetReplyField, which gives an empty text for
 * a missing field, so a damaged frame still makes an object. Usable then tells whether the times
 * can be relied on, and should be asked before RecordTime or NextTime. The value accessors look up
 * the stored lists and check their bounds.
 */
#include "setup/common/RecordFrame.h"

#include "setup/common/RecordTime.h"
#include "setup/common/ReplyHelpers.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Empty places are kept so that an index stays the record number: "12||7" gives "12", "" and "7".
// An empty value gives one empty entry.
std::vector<std::string> SplitBars(const std::string& value) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = value.find('|', start);
        parts.push_back(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

// A decimal count of at most nine digits; -1 for anything else.
int Count(const std::string& text) {
    // Nine digits at most keep the value within a 32-bit int, which atoi does not check.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(text.c_str());
}

std::string Key(char letter, int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%02d:", letter, n);
    return buf;
}

// Channels count from 1 but records from 0. An empty entry counts as missing and also reads
// "null".
std::string At(const std::vector<std::vector<std::string>>& lists, int channel, int record) {
    if (channel < 1 || channel > static_cast<int>(lists.size()) || record < 0)
        return "null";
    const std::vector<std::string>& list = lists[static_cast<std::size_t>(channel - 1)];
    const std::size_t i = static_cast<std::size_t>(record);
    return i < list.size() && !list[i].empty() ? list[i] : "null";
}

std::string Entry(const std::vector<std::string>& list, int record) {
    return record >= 0 && static_cast<std::size_t>(record) < list.size()
               ? list[static_cast<std::size_t>(record)]
               : std::string();
}

} // namespace

std::vector<std::string> RecordFrame::Split(const std::string& reply) {
    std::vector<std::string> frames;
    for (std::size_t at = reply.find("#STD:"); at != std::string::npos;) {
        // The search goes on after the five characters of the marker just found, or it would find
        // the same one again. Anything before the first marker is dropped.
        const std::size_t next = reply.find("#STD:", at + 5);
        frames.push_back(reply.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return frames;
}

RecordFrame::RecordFrame(const std::string& frame) : text(frame) {
    const std::size_t std = frame.find("STD");
    if (std != std::string::npos) {
        header = frame.substr(std, 3);
        // Four characters on from "STD" skips the name and its colon: "#STD:123456,001" gives
        // "123456". The size test keeps substr from throwing on a frame that ends there.
        stationId = frame.size() > std + 4 ? frame.substr(std + 4, 6) : std::string();
    }
    time = GetReplyField(frame, "TM:");
    // Only the first ten digits are parsed, so record times start on a whole minute. m_first may
    // be set even when parsing fails; m_timeOk decides whether it counts.
    m_timeOk = time.size() >= 10 && ParseRecordTime(time.substr(0, 10), m_first);
    count = Count(GetReplyField(frame, ";T:"));
    // The leading ";" matters: a bare "D:" would match inside the "STD:" head.
    const int code = Count(GetReplyField(frame, ";D:"));
    intervalCode = code < 0 ? 0 : code;
    interval = RecordIntervalSeconds(intervalCode);
    // A channel the frame lacks still gets a list, so channel n stays at index n - 1.
    for (int n = 1; n <= AnalogChannels; ++n)
        m_analog.push_back(SplitBars(GetReplyField(frame, Key('A', n))));
    for (int n = 1; n <= PulseChannels; ++n)
        m_pulse.push_back(SplitBars(GetReplyField(frame, Key('P', n))));
    m_inputs = SplitBars(GetReplyField(frame, "K01:"));
    m_relays = SplitBars(GetReplyField(frame, "O01:"));
}

bool RecordFrame::Usable() const {
    return m_timeOk && count > 0 && interval > 0;
}

std::time_t RecordFrame::RecordTime(int record) const {
    // Widened before multiplying, since a nine-digit count times the interval would overflow int.
    // With a first time of 10:00 and 300 seconds, record 3 is at 10:15.
    return m_first + static_cast<std::time_t>(record) * interval;
}

std::time_t RecordFrame::NextTime() const {
    // Records count from 0, so index `count` is one interval past the last: 12 records of 300
    // seconds from 10:00 give 11:00.
    return RecordTime(count);
}

std::string RecordFrame::Analog(int channel, int record) const {
    return At(m_analog, channel, record);
}

std::string RecordFrame::Pulse(int channel, int record) const {
    return At(m_pulse, channel, record);
}

std::string RecordFrame::Inputs(int record) const {
    return Entry(m_inputs, record);
}

std::string RecordFrame::Relays(int record) const {
    return Entry(m_relays, record);
}
