// The daily data log: one record per frame or hex dump, appended to
// <folder>/Data_logs_MMDD.txt, where MMDD comes from the time of each record, so the first
// frame after midnight opens the new day's file. Records are written whole, with CR LF.
#pragma once

#include "centre/log/FrameBatch.h"
#include "centre/log/FrameMessage.h"
#include "centre/log/RecordRuns.h"
#include "platform/system/AppendFile.h"

#include <ctime>
#include <string>
#include <vector>

namespace centre {

class FrameLog {
public:
    explicit FrameLog(std::string folder = std::string());
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void SetFolder(const std::string& folder);
    const std::string& Folder() const { return m_folder; }

    static std::string FileNameFor(std::time_t when); // "Data_logs_MMDD.txt"
    std::string PathFor(std::time_t when) const;
    // The header line, the text and CR LF; a lone LF in the text becomes CR LF.
    static std::string Record(const std::string& text, std::time_t when);
    // The text a message is logged with: source, ":" and the frame with its control bytes
    // escaped, or the hex dump as it is (its own line breaks included).
    static std::string LogText(const FrameMessage& message);

    // Appends one record. The file stays open for the next record of the same day until
    // Close(). False when the record could not be written whole; LastError() tells why.
    bool Append(const std::string& text, std::time_t when);
    bool Append(const FrameMessage& message, std::time_t when) { return Append(LogText(message), when); }
    // Appends a record for each item at its own receive time, in order, with one write for
    // each run of items of the same day; a run whose write fails is tried record by record,
    // so a full disk loses only what does not fit. written[i] tells whether item i is in.
    void AppendAll(const FrameBatch& frames, std::vector<char>& written);
    // The same for records made beforehand (RecordRuns::Make), as the log writer does.
    void AppendRuns(const RecordRuns& records, std::vector<char>& written);
    void Close();

    const std::string& LastPath() const { return m_lastPath; }
    const std::string& LastError() const { return m_lastError; }

private:
    bool OpenFor(const std::string& path);
    bool Write(const std::string& path, std::string_view bytes);
    bool Write(const RecordRuns::Run& run, std::string_view bytes);

    std::string m_folder;
    plat::AppendFile m_file;
    std::string m_lastPath;
    std::string m_lastError;
    RecordRuns m_records; // AppendAll's, kept so a round allocates nothing
    int m_runDay = 0;     // the day whose file m_runPath names
    std::string m_runPath;
};

} // namespace centre
