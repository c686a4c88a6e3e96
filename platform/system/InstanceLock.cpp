// Single instance through flock: the kernel drops the lock when the holder dies, however it
// ends, so a crashed program never blocks the next start.
#include "platform/system/System.h"

#include <cerrno>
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

std::string LockPath(const std::string& name) {
    if (!LockFolderForTest().empty()) {
        CreateDirectory(LockFolderForTest());
        return JoinPath(LockFolderForTest(), SafeName(name) + ".lock");
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && DirectoryExists(runtime))
        return JoinPath(runtime, SafeName(name) + ".lock");
    // /tmp is shared by all users: the user id keeps one user's lock from blocking another's.
    return "/tmp/" + SafeName(name) + "-" + std::to_string(geteuid()) + ".lock";
}

} // namespace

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
        if (errno == EWOULDBLOCK)
            m_alreadyRunning = true;
        close(m_fd);
        m_fd = -1;
        return;
    }
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0)
        close(m_fd); // releases the lock; the file stays for the next start
}

} // namespace plat
