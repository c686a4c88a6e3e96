/*
 * Buffers live records on disk, one escaped line each, until an export has dealt with them.
 * Writers append to a file named after the export interval; TakeExportBuffer moves its content to
 * a second, "taken" file and returns the records parsed from there. ConfirmExportBuffer then
 * removes the taken file. Without that call the next take returns the same records again, followed
 * by newer ones. g_BufferMutex keeps the file steps of these functions from mixing within the
 * program.
 */
#include "client/records/ExportBuffer.h"

#include "platform/system/System.h"

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

std::atomic<int> ExportIntervalSeconds{0};
std::atomic<bool> ExportCollecting{false};

namespace {

std::mutex g_BufferMutex; // one append or take at a time

std::string TakenPath(int seconds) {
    return plat::JoinPath(plat::GetExeFolder(), std::to_string(seconds) + ".taken.txt");
}

std::string Escape(const std::string& field) {
    std::string out;
    for (char c : field) {
        // The percent sign is escaped too, or a field holding the plain text "%3B" would come back
        // as ";". "a;b%" is stored as "a%3Bb%25".
        switch (c) {
        case '%':
            out += "%25";
            break;
        case ';':
            out += "%3B";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A decoded character is not looked at again, so "%253B" yields "%3B". Unknown codes and a
        // percent sign with fewer than two characters after it are copied unchanged.
        if (field[i] == '%' && i + 2 < field.size()) {
            const std::string code = field.substr(i + 1, 2);
            const char c = code == "25"   ? '%'
                           : code == "3B" ? ';'
                           : code == "0D" ? '\r'
                           : code == "0A" ? '\n'
                                          : 0;
            if (c) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The record's fields in line order, as pointers into it.
template <class Record, class F> void ForEachField(Record& r, F f) {
    // This order is the file format, shared by writer and parser. After eight leading fields
    // m_A[0] is the ninth and m_P[0] the twenty-fourth; moving or inserting a field makes lines
    // already on disk read wrongly.
    for (auto* field : {&r.m_clientCode, &r.m_header, &r.m_deviceId, &r.m_deviceName, &r.m_deviceType,
                        &r.m_voltage, &r.m_uploadTime, &r.m_arrivalTime})
        f(*field);
    for (int i = 0; i <= 14; ++i)
        f(r.m_A[static_cast<std::size_t>(i)]);
    for (int i = 0; i <= 6; ++i)
        f(r.m_P[static_cast<std::size_t>(i)]);
    for (int i = 0; i <= 16; ++i)
        f(r.m_K[static_cast<std::size_t>(i)]);
    for (int i = 0; i <= 4; ++i)
        f(r.m_O[static_cast<std::size_t>(i)]);
    for (auto& ac : r.m_AC)
        f(ac);
}

bool Append(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == bytes.size() && fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing or fsync failed.
    return close(fd) == 0 && ok;
}

} // namespace

std::string ExportBufferPath(int seconds) {
    return plat::JoinPath(plat::GetExeFolder(), std::to_string(seconds) + ".txt");
}

std::string ExportBufferLine(const tagdatastruct& record) {
    std::string line;
    ForEachField(record, [&](const std::string& field) { line += Escape(field) + ";"; });
    return line + "\n";
}

tagdatastruct ParseExportBufferLine(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    // Each field ends with ";", so "a;;b;" gives "a", an empty field and "b"; anything after the
    // last ";" is ignored.
    for (std::size_t at; (at = line.find(';', from)) != std::string::npos; from = at + 1)
        fields.push_back(Unescape(line.substr(from, at - from)));
    tagdatastruct record;
    std::size_t next = 0;
    ForEachField(record, [&](std::string& field) {
        // A shorter line leaves the remaining fields at their defaults.
        if (next < fields.size())
            field = fields[next];
        ++next;
    });
    return record;
}

bool WriteLiveRecordToBuffer(const tagdatastruct& record) {
    const std::string line = ExportBufferLine(record);
    std::lock_guard lock(g_BufferMutex);
    // The interval is read at each write, so after a change the older records stay under the old
    // number and must be taken with it.
    return Append(ExportBufferPath(ExportIntervalSeconds.load()), line);
}

std::vector<tagdatastruct> TakeExportBuffer(int seconds) {
    std::string bytes;
    {
        std::lock_guard lock(g_BufferMutex);
        const std::string buffer = ExportBufferPath(seconds);
        std::string fresh;
        // The buffer is deleted only once its content has been appended to the taken file and
        // synced; if that fails, it stays for the next take.
        if (plat::ReadFile(buffer, fresh) && (fresh.empty() || Append(TakenPath(seconds), fresh)))
            plat::DeleteFile(buffer);
        plat::ReadFile(TakenPath(seconds), bytes);
    }
    std::vector<tagdatastruct> records;
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t end = bytes.find('\n', from);
        std::string line = bytes.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // Carriage returns inside fields are escaped, so a bare one here belongs to the line
        // ending.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            records.push_back(ParseExportBufferLine(line));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return records;
}

void ConfirmExportBuffer(int seconds) {
    std::lock_guard lock(g_BufferMutex);
    plat::DeleteFile(TakenPath(seconds));
}

void DeleteExportBuffer(int seconds) {
    std::lock_guard lock(g_BufferMutex);
    // Records already taken but not confirmed are in the other file and survive this.
    plat::DeleteFile(ExportBufferPath(seconds));
}
