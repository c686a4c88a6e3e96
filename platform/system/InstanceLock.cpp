// Single instance through flock: the kernel drops the lock when the holder dies, however it
// ends, so a crashed program never blocks the next start.
#include "platform/system/System.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Only letters, digits, '-', '_' and '.' reach the file name; every other byte (a '/', "..")
// is written as %XX, so a name never leaves the lock folder.
std::string SafeName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || (c == '.' && !out.empty());
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string& LockFolderForTest() {
    static std::string folder;
    return folder;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A short, stable name for a folder path: the lock name would otherwise carry the whole path.
std::string FolderKey(const std::string& folder) {
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : folder) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string LockPath(const std::string& name) {
    const std::string file = SafeName(name + "@" + InstanceScope()) + ".lock";
    if (!LockFolderForTest().empty()) {
        CreateDirectory(LockFolderForTest());
        return JoinPath(LockFolderForTest(), file);
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && DirectoryExists(runtime))
        return JoinPath(runtime, file);
    // /tmp is shared by all users: the user id keeps one user's lock from blocking another's.
    return "/tmp/" + std::to_string(geteuid()) + "-" + file;
}

// "<pid>\n<program folder>\n", written by the holder for the next start to name it.
std::string HolderText() {
    return std::to_string(getpid()) + "\n" + GetExeFolder() + "\n";
}

} // namespace

std::string InstanceScope() {
    // Windows without a display of their own (the offscreen platform of tests and servers) have
    // none to share: their program folder tells one copy from another.
    const std::string platform = Environment("QT_QPA_PLATFORM");
    const bool headless = platform == "offscreen" || platform == "minimal";
    std::string display = Environment("WAYLAND_DISPLAY");
    if (display.empty())
        display = Environment("DISPLAY");
    if (headless || display.empty())
        return "folder-" + FolderKey(GetExeFolder());
    // ":0" and ":0.0" are the same display for this purpose; a window may go to any screen.
    const std::size_t colon = display.rfind(':');
    const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos)
        display.erase(dot);
    return "display-" + display;
}

void SetInstanceLockFolderForTest(const std::string& folder) {
    LockFolderForTest() = folder;
}

InstanceLock::InstanceLock(const std::string& name) {
    const std::string path = LockPath(name);
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return; // no lock to be had: do not keep the program from starting
    while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK) {
            m_alreadyRunning = true;
            ReadHolder();
        }
        close(m_fd);
        m_fd = -1;
        return;
    }
    const std::string holder = HolderText();
    if (ftruncate(m_fd, 0) != 0 || pwrite(m_fd, holder.data(), holder.size(), 0) < 0) {
        // Only the naming of this copy in another's message is lost; the lock itself holds.
    }
}

void InstanceLock::ReadHolder() {
    // The holder writes its name just after it took the lock: a start in between waits a little.
    for (int attempt = 0; attempt < 20; ++attempt) {
        char buffer[4096];
        const ssize_t n = pread(m_fd, buffer, sizeof buffer - 1, 0);
        const std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        const std::size_t first = text.find('\n');
        const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
        if (second != std::string::npos) {
            m_holderPid = std::atol(text.substr(0, first).c_str());
            m_holderFolder = text.substr(first + 1, second - first - 1);
            return;
        }
        usleep(10000);
    }
}

std::string InstanceLock::RunningText(const std::string& text) const {
    if (m_holderPid <= 0)
        return text;
    return text + "\n\nThe running copy is process " + std::to_string(m_holderPid) + ", program folder " +
           m_holderFolder + ".";
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0)
        close(m_fd); // releases the lock; the file stays for the next start
}

} // namespace plat
