#include "centre/FrameLog.h"

#include "centre/FrameTools.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"

#include <cerrno>

namespace centre {

FrameLog::FrameLog(std::string folder) : m_folder(std::move(folder)) {}

FrameLog::~FrameLog() {
    Close();
}

void FrameLog::SetFolder(const std::string& folder) {
    Close();
    m_folder = folder;
}

std::string FrameLog::FileNameFor(std::time_t when) {
    return "Data_logs_" + plat::FormatLocalTime("%m%d", when) + ".txt";
}

std::string FrameLog::PathFor(std::time_t when) const {
    return plat::JoinPath(m_folder, FileNameFor(when));
}

std::string FrameLog::Record(const std::string& text, std::time_t when) {
    std::string record =
        "-->" + plat::FormatLocalTime("%Y-%m-%d %H:%M:%S", when) + std::string(40, '-') + "\r\n";
    record.reserve(record.size() + text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            record += '\r';
        record += text[i];
    }
    record += "\r\n";
    return record;
}

std::string FrameLog::LogText(const FrameMessage& message) {
    if (message.message == WM_FRAME_RECEIVED_HEX)
        return message.source + ":" + message.data;
    return message.source + ":" + EscapeControlBytes(message.data);
}

bool FrameLog::OpenFor(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_file.Open(path))
            return true;
        // The log folder went missing (or was never made): make it once and try again.
        if (m_file.LastErrno() != ENOENT || attempt > 0 || plat::DirectoryExists(m_folder) ||
            !plat::CreateDirectory(m_folder))
            break;
    }
    m_lastError = m_file.LastError();
    return false;
}

bool FrameLog::Append(const std::string& text, std::time_t when) {
    const std::string path = PathFor(when);
    m_lastPath = path;
    if (!OpenFor(path))
        return false;
    // A disk that fills up mid-record leaves no half record behind.
    if (!m_file.Append(Record(text, when))) {
        m_lastError = m_file.LastError();
        return false;
    }
    m_lastError.clear();
    return true;
}

void FrameLog::Close() {
    m_file.Close();
}

} // namespace centre
