#include "centre/log/FrameLog.h"

#include "centre/log/LogText.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"

#include <cerrno>

namespace centre {

namespace {
std::string Header(std::time_t when) {
    return "-->" + plat::FormatLocalTime("%Y-%m-%d %H:%M:%S", when) + std::string(40, '-') + "\r\n";
}

void AppendBody(std::string& record, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            record += '\r';
        record += text[i];
    }
    record += "\r\n";
}
} // namespace

FrameLog::FrameLog(std::string folder) : m_folder(std::move(folder)) {}

void FrameLog::SetFolder(const std::string& folder) {
    Close();
    m_folder = folder;
    m_stampTime = -1;
}

std::string FrameLog::FileNameFor(std::time_t when) {
    return "Data_logs_" + plat::FormatLocalTime("%m%d", when) + ".txt";
}

std::string FrameLog::PathFor(std::time_t when) const {
    return plat::JoinPath(m_folder, FileNameFor(when));
}

std::string FrameLog::Record(const std::string& text, std::time_t when) {
    std::string record = Header(when);
    record.reserve(record.size() + text.size() + 2);
    AppendBody(record, text);
    return record;
}

std::string FrameLog::LogText(const FrameMessage& message) {
    if (message.message == WM_FRAME_RECEIVED_HEX)
        return message.source.str() + ":" + message.data;
    return message.source.str() + ":" + EscapeControlBytes(message.data);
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

bool FrameLog::Write(const std::string& path, const std::string& bytes) {
    m_lastPath = path;
    // The open file checks that its path still names it before each append, and opens it
    // again there when not; a new path, or a folder gone missing, is opened here, where the
    // folder is made again. A disk that fills up mid-record leaves no half record behind.
    const bool open = m_file.IsOpen() && m_file.Path() == path;
    bool written = open && m_file.Append(bytes);
    if (!written && (!open || m_file.LastErrno() == ENOENT)) {
        if (!OpenFor(path))
            return false;
        written = m_file.Append(bytes);
    }
    if (!written) {
        m_lastError = m_file.LastError();
        return false;
    }
    m_lastError.clear();
    return true;
}

bool FrameLog::Append(const std::string& text, std::time_t when) {
    return Write(PathFor(when), Record(text, when));
}

void FrameLog::Stamp(std::time_t when) {
    if (when == m_stampTime)
        return;
    m_stampTime = when;
    m_stampHeader = Header(when);
    m_stampPath = PathFor(when);
}

void FrameLog::AppendAll(const std::vector<FrameMessage>& messages, std::vector<char>& written) {
    written.assign(messages.size(), 0);
    std::string& run = m_run;
    std::vector<std::size_t>& ends = m_ends; // where each record of the run ends
    std::size_t i = 0;
    while (i < messages.size()) {
        Stamp(messages[i].received);
        std::string& path = m_runPath; // the run's day file, kept apart from the stamp's
        path = m_stampPath;
        run.clear();
        ends.clear();
        std::size_t j = i;
        for (; j < messages.size(); ++j) {
            Stamp(messages[j].received);
            if (m_stampPath != path)
                break;
            run += m_stampHeader;
            const FrameMessage& message = messages[j];
            if (message.message == WM_FRAME_RECEIVED_HEX) {
                AppendBody(run, LogText(message));
            } else {
                // The LogText of a frame, made in place: a frame has no line break left.
                run += message.source.str();
                run += ':';
                AppendEscaped(run, message.data);
                run += "\r\n";
            }
            ends.push_back(run.size());
        }
        if (Write(path, run)) {
            std::fill(written.begin() + static_cast<std::ptrdiff_t>(i),
                      written.begin() + static_cast<std::ptrdiff_t>(j), 1);
        } else {
            // Record by record, while the file can be opened at all.
            std::size_t begin = 0;
            for (std::size_t k = i; k < j && OpenFor(path); ++k) {
                const std::size_t end = ends[k - i];
                written[k] = Write(path, run.substr(begin, end - begin));
                begin = end;
            }
        }
        i = j;
    }
}

void FrameLog::Close() {
    m_file.Close();
}

} // namespace centre
