#include "centre/FrameLog.h"

#include "centre/FrameTools.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
    if (m_fd >= 0 && path == m_openPath)
        return true;
    Close();
    int error = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd >= 0) {
            m_openPath = path;
            return true;
        }
        error = errno;
        // The log folder went missing (or was never made): make it once and try again.
        if (error != ENOENT || attempt > 0 || plat::DirectoryExists(m_folder) ||
            !plat::CreateDirectory(m_folder))
            break;
    }
    m_lastError = std::strerror(error);
    return false;
}

bool FrameLog::Append(const std::string& text, std::time_t when) {
    const std::string path = PathFor(when);
    m_lastPath = path;
    if (!OpenFor(path))
        return false;
    const std::string record = Record(text, when);
    const off_t before = ::lseek(m_fd, 0, SEEK_END);
    std::size_t done = 0;
    while (done < record.size()) {
        // O_APPEND: one write puts the whole record at the end, never inside another one.
        ssize_t n = ::write(m_fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_lastError = n < 0 ? std::strerror(errno) : "nothing written";
            // A disk that filled up mid-record must not leave half a record behind.
            if (done > 0 && before >= 0 && ::ftruncate(m_fd, before) != 0)
                m_lastError += " (a partial record remains)";
            Close();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    m_lastError.clear();
    return true;
}

void FrameLog::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_openPath.clear();
}

} // namespace centre
