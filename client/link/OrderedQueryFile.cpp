#include "client/link/OrderedQueryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kLineEnd = "\r\r\n";

// Writes at `offset`, so that a write cut short by a full disk is simply written over next time.
bool WriteAt(int fd, std::size_t offset, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::size_t>(n);
    }
    return true;
}

// An unnamed file in `folder`: O_TMPFILE where the file system has it, else a named one that is
// unlinked at once.
int OpenSpillFile(const std::string& folder) {
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    std::string name = folder + "/Tmp_Query.txt.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

} // namespace

OrderedQueryFile::OrderedQueryFile(std::string path, std::size_t loggers, std::size_t memoryBudget)
    : m_path(std::move(path)), m_budget(memoryBudget), m_lines(loggers) {}

OrderedQueryFile::~OrderedQueryFile() {
    for (Lines& lines : m_lines)
        if (lines.spill >= 0)
            ::close(lines.spill);
}

void OrderedQueryFile::Append(std::size_t logger, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (logger >= m_lines.size())
        return;
    Lines& lines = m_lines[logger];
    if (logger == m_head) {
        // Opened for each line, as a line is appended when no other logger is read.
        if (std::FILE* file = std::fopen(m_path.c_str(), "ab")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fwrite(kLineEnd, 1, 3, file);
            std::fclose(file);
        }
        return;
    }
    std::string line = text + kLineEnd;
    if (m_held + line.size() > m_budget && SpillLocked(lines, line))
        return;
    m_held += line.size();
    m_peakHeld = std::max(m_peakHeld, m_held);
    lines.memory += line;
}

bool OrderedQueryFile::SpillLocked(Lines& lines, const std::string& line) {
    if (lines.spill < 0) {
        const std::size_t slash = m_path.rfind('/');
        lines.spill = OpenSpillFile(slash == std::string::npos ? std::string(".") : m_path.substr(0, slash));
        if (lines.spill < 0)
            return false;
    }
    // A full disk: the lines stay in memory; the file counts only the bytes written whole.
    if (!WriteAt(lines.spill, lines.spilledBytes, lines.memory) ||
        !WriteAt(lines.spill, lines.spilledBytes + lines.memory.size(), line))
        return false;
    lines.spilledBytes += lines.memory.size() + line.size();
    m_held -= lines.memory.size();
    lines.memory.clear();
    lines.memory.shrink_to_fit();
    lines.everSpilled = true;
    return true;
}

void OrderedQueryFile::WriteOutLocked(Lines& lines) {
    if (lines.spill < 0 && lines.memory.empty())
        return;
    if (std::FILE* file = std::fopen(m_path.c_str(), "ab")) {
        char block[65536];
        for (std::size_t at = 0; lines.spill >= 0 && at < lines.spilledBytes;) {
            ssize_t n = ::pread(lines.spill, block, std::min(lines.spilledBytes - at, sizeof block),
                                static_cast<off_t>(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            std::fwrite(block, 1, static_cast<std::size_t>(n), file);
            at += static_cast<std::size_t>(n);
        }
        std::fwrite(lines.memory.data(), 1, lines.memory.size(), file);
        std::fclose(file);
    }
    if (lines.spill >= 0) {
        ::close(lines.spill);
        lines.spill = -1;
    }
    lines.spilledBytes = 0;
    m_held -= lines.memory.size();
    lines.memory.clear();
    lines.memory.shrink_to_fit();
}

void OrderedQueryFile::Finish(std::size_t logger) {
    std::lock_guard lock(m_mutex);
    if (logger >= m_lines.size())
        return;
    m_lines[logger].finished = true;
    while (m_head < m_lines.size() && m_lines[m_head].finished)
        WriteOutLocked(m_lines[m_head++]);
    // The new first logger writes straight to the file from now on, after what it kept apart.
    if (m_head < m_lines.size())
        WriteOutLocked(m_lines[m_head]);
}

std::size_t OrderedQueryFile::HeldBytes() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

std::size_t OrderedQueryFile::PeakHeldBytes() const {
    std::lock_guard lock(m_mutex);
    return m_peakHeld;
}

std::size_t OrderedQueryFile::Spilled() const {
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const Lines& lines : m_lines)
        n += lines.everSpilled ? 1 : 0;
    return n;
}
