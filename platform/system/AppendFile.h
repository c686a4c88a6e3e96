// A file that records are appended to, each whole or not at all: a write that fails part-way
// (a full disk, a file size limit) is cut back to where it began, so no half record is ever
// left behind. The file stays open between records, and every open and append first checks
// that the path still names the open file, so a log moved or deleted meanwhile is made anew
// rather than written into a file nobody can find. A descriptor held in reserve lets the file
// be opened even when the process has run out of them.
#pragma once

#include "platform/system/SpareDescriptor.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace plat {

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` for appending, creating it (0644) when missing. False with LastError() when
    // it cannot be opened; the folder is not made here.
    bool Open(const std::string& path);
    // Appends every byte of `bytes` at the end of the open file. False when the file is not
    // open or the write failed; nothing of `bytes` stays in the file then.
    bool Append(std::string_view bytes);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    int LastErrno() const { return m_errno; }
    std::string LastError() const;

private:
    bool StillAtPath() const;

    int m_fd = -1;
    std::string m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int m_errno = 0;
    bool m_partialLeft = false;
    SpareDescriptor m_spare;
};

} // namespace plat
