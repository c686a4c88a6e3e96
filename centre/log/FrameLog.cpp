#include "centre/log/FrameLog.h"

#include "centre/log/LogText.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"

#include <cerrno>

namespace centre {

namespace {
void AppendBody(std::string& record, std::string_view text) {
    RecordRuns::AppendLines(record, text);
    record += "\r\n";
}
} // namespace

FrameLog::FrameLog(std::string folder) : m_folder(std::move(folder)) {}

void FrameLog::SetFolder(const std::string& folder) {
    Close();
    m_folder = folder;
    m_runDay = 0;
}

std::string FrameLog::FileNameFor(std::time_t when) {
    return "Data_logs_" + plat::FormatLocalTime("%m%d", when) + ".txt";
}

std::string FrameLog::PathFor(std::time_t when) const {
    return plat::JoinPath(m_folder, FileNameFor(when));
}

std::string FrameLog::Record(const std::string& text, std::time_t when) {
    std::string record = RecordRuns::Header(when);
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

bool FrameLog::Write(const std::string& path, std::string_view bytes) {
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

void FrameLog::AppendAll(const FrameBatch& frames, std::vector<char>& written) {
    m_records.Make(frames);
    AppendRuns(m_records, written);
}

bool FrameLog::Write(const RecordRuns::Run& run, std::string_view bytes) {
    // The day file's path, made once for each day and folder.
    if (run.dayKey != m_runDay) {
        m_runPath = PathFor(run.day);
        m_runDay = run.dayKey;
    }
    return Write(m_runPath, bytes);
}

void FrameLog::AppendRuns(const RecordRuns& records, std::vector<char>& written) {
    written.assign(records.size(), 0);
    for (const RecordRuns::Run& run : records.Runs()) {
        if (Write(run, records.RunBytes(run))) {
            std::fill(written.begin() + static_cast<std::ptrdiff_t>(run.first),
                      written.begin() + static_cast<std::ptrdiff_t>(run.first + run.count), 1);
            continue;
        }
        // Record by record, while the file can be opened at all: a full disk loses only what
        // does not fit.
        for (std::size_t k = run.first; k < run.first + run.count && OpenFor(m_runPath); ++k)
            written[k] = Write(run, records.RecordBytes(k));
    }
}

void FrameLog::Close() {
    m_file.Close();
}

} // namespace centre
