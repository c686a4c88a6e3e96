/*
 * Builds the records of a batch in one buffer and notes where each ends and which neighbours share
 * a day, so a run or a single record is cut out later as a view without a copy. Such a view holds
 * only until the next Make.
 */
#include "centre/log/RecordRuns.h"

#include "centre/log/LogText.h"
#include "platform/system/LocalTime.h"

namespace centre {

std::string RecordRuns::Header(std::time_t when) {
    return "-->" + plat::FormatLocalTime("%Y-%m-%d %H:%M:%S", when) + std::string(40, '-') + "\r\n";
}

void RecordRuns::AppendLines(std::string& record, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            record += '\r';
        record += text[i];
    }
}

void RecordRuns::Stamp(std::time_t when) {
    if (when == m_stampTime)
        return;
    m_stampTime = when;
    const std::tm local = plat::LocalTime(when);
    m_stampHeader = "-->" + plat::FormatTime("%Y-%m-%d %H:%M:%S", local) + std::string(40, '-') + "\r\n";
    // tm_mon counts from 0: the fifth of March gives 3 * 100 + 5 = 305.
    m_stampDay = (local.tm_mon + 1) * 100 + local.tm_mday;
}

void RecordRuns::Make(const FrameBatch& frames) {
    m_bytes.clear();
    m_ends.clear();
    m_runs.clear();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameBatch::Item& item = frames[i];
        Stamp(item.received);
        // A run is an unbroken stretch, so days 305, 306, 305 make three runs.
        if (m_runs.empty() || m_runs.back().dayKey != m_stampDay)
            m_runs.push_back({item.received, m_stampDay, i, 0});
        ++m_runs.back().count;
        m_bytes += m_stampHeader;
        m_bytes += frames.Source(item).str();
        m_bytes += ':';
        if (item.message == WM_FRAME_RECEIVED_HEX)
            AppendLines(m_bytes, frames.Data(item)); // the dump's own line breaks
        else
            AppendEscaped(m_bytes, frames.Data(item)); // a frame has no line break left
        m_bytes += "\r\n";
        m_ends.push_back(m_bytes.size());
    }
}

std::string_view RecordRuns::Bytes(std::size_t first, std::size_t count) const {
    const std::size_t begin = first == 0 ? 0 : m_ends[first - 1];
    // With ends 70, 150 and 240, two records from item 1 start at 70 and take 170 bytes. The count
    // must be at least 1.
    return std::string_view(m_bytes).substr(begin, m_ends[first + count - 1] - begin);
}

} // namespace centre
