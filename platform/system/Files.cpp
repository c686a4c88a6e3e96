// The file helpers every program uses.
#include "platform/system/System.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// write may take fewer bytes than offered, so each round goes on from `done`; a signal before the
// first byte (EINTR) only repeats the round.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Names the folder whose entry a rename changes: "a/b" gives "a", "b" gives "." and "/b" gives
// "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

// One slash joins the two, whatever either brings: "a//" and "\b\c" give "a/b/c". The folder "/"
// is stripped to nothing and still gives "/b".
std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string tail = name;
    for (char& c : tail)
        if (c == '\\')
            c = '/';
    std::size_t skip = 0;
    while (skip < tail.size() && tail[skip] == '/')
        ++skip;
    std::string head = folder;
    while (!head.empty() && head.back() == '/')
        head.pop_back();
    return head + "/" + tail.substr(skip);
}

// The limit of 200 counts bytes, not characters. The loop reads unsigned bytes, so those of UTF-8
// letters compare above 0x20 and pass.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f ||
            std::string("/\\:*?\"<>|$").find(static_cast<char>(c)) != std::string::npos)
            return false;
    return true;
}

// stat follows links: a link to a file counts, a dangling one does not. Devices and pipes count
// here, unlike in IsRegularFile.
bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one level only. A folder already there is success; a file of that name is not.
bool CreateDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0)
        return true;
    return errno == EEXIST && DirectoryExists(path);
}

bool DeleteFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

// Builds the new content beside the target, since rename cannot cross file systems. A failure up
// to the rename leaves the old file as it was.
bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
    if (path.empty() || DirectoryExists(path))
        return false;
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // The pid tells processes apart and the counter tells calls apart; further attempts step over
    // leftovers of an earlier process with the same pid.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = path + ".~" + std::to_string(getpid()) + "." + std::to_string(counter++);
        // O_EXCL with O_NOFOLLOW: never write through a link someone planted beside the file.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    struct stat old {};
    // The rename brings in a new inode, so the old file's mode must be copied or it would be lost.
    if (stat(path.c_str(), &old) == 0)
        fchmod(fd, old.st_mode & 07777);
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Opening a folder for reading succeeds, so it is refused here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

} // namespace plat
