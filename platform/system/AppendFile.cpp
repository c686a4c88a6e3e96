/*
 * Appends records to a file and tries to leave none half-written. Open() keeps the descriptor as
 * long as the path still leads to the same file, and Append() calls it before writing, so a file
 * moved away or replaced is noticed. A failed write closes the file, and Append() then refuses
 * until Open() is called again.
 */
#include "platform/system/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

AppendFile::~AppendFile() {
    Close();
}

std::string AppendFile::LastError() const {
    if (m_errno == 0)
        return std::string();
    std::string text = std::strerror(m_errno);
    if (m_partialLeft)
        text += " (a partial record remains)";
    return text;
}

// Device and inode together identify a file, so a renamed or deleted file, or a new one under the
// old name, gives false.
bool AppendFile::StillAtPath() const {
    struct stat atPath {};
    return ::stat(m_path.c_str(), &atPath) == 0 && atPath.st_dev == m_device && atPath.st_ino == m_inode;
}

bool AppendFile::Open(const std::string& path) {
    if (m_fd >= 0 && path == m_path && StillAtPath())
        return true;
    Close();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 && IsOutOfDescriptors(errno) && m_spare.Release()) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        m_spare.Restore();
    }
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0) {
        m_errno = errno;
        m_partialLeft = false;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_device = opened.st_dev;
    m_inode = opened.st_ino;
    return true;
}

bool AppendFile::Append(std::string_view bytes) {
    if (m_fd < 0 || !Open(m_path))
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // O_APPEND: each write lands at the end, never inside what another write put there,
        // and leaves the offset where it ended.
        ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for it.
            m_errno = n < 0 ? errno : EIO;
            if (done > 0) {
                // Cut back to where this append began.
                const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
                // The offset stands just after this append's last byte: for a file of 100 bytes
                // with 30 written, end is 130 and the file is cut back to 100.
                const off_t before = end - static_cast<off_t>(done);
                m_partialLeft = end < 0 || before < 0 || ::ftruncate(m_fd, before) != 0;
            } else {
                m_partialLeft = false;
            }
            Close();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    m_errno = 0;
    m_partialLeft = false;
    return true;
}

void AppendFile::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace plat
