// Where a program keeps its files: beside the executable for a copy in a folder of the user's,
// in the user's data folder for an installed program.
#include "platform/system/System.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef CORVANE_SHARE_FROM_BIN
#define CORVANE_SHARE_FROM_BIN "../share/corvane"
#endif

namespace plat {

namespace {

std::mutex g_ExeFolderMutex;
std::string g_ExeFolderOverride;

std::string ExecutablePath() {
    // readlink adds no terminator and returns the byte count, so the buffer is cut to that length.
    // On failure the result is empty, and the program's folder and name come out empty too.
    std::string path(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return std::string();
    path.resize(static_cast<std::size_t>(n));
    return path;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
        return pw->pw_dir;
    return "/tmp";
}

// Every missing level, private to the user as the data folder's rules ask.
void MakeFolders(const std::string& path) {
    // The search starts after the root slash, so "/a/b" gives the levels "/a" and then "/a/b". The
    // pass that finds no further slash takes the whole path and ends the loop.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string level = slash == std::string::npos ? path : path.substr(0, slash);
        if (!DirectoryExists(level))
            mkdir(level.c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

const std::string& RealWorkingFolder() {
    // Chosen once, on first use: a later change of HOME or of the folder's permissions does not
    // move the files of a running program.
    static const std::string folder = ChooseWorkingFolder(GetProgramFolder(), GetProgramName());
    return folder;
}

} // namespace

std::string GetProgramFolder() {
    static const std::string folder = [] {
        const std::string path = ExecutablePath();
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }();
    return folder;
}

std::string GetProgramName() {
    static const std::string name = [] {
        const std::string path = ExecutablePath();
        // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole string is
        // kept.
        return path.substr(path.rfind('/') + 1);
    }();
    return name;
}

std::string InstallShareFolder(const std::string& exeFolder) {
    // <prefix>/bin with ../share/corvane is <prefix>/share/corvane.
    std::string folder = exeFolder;
    std::string rest = CORVANE_SHARE_FROM_BIN;
    // Resolved as text: each leading "../" in rest takes one level off folder, until either runs
    // out.
    while (rest.rfind("../", 0) == 0 && folder.find('/') != std::string::npos) {
        folder.erase(folder.rfind('/'));
        rest.erase(0, 3);
    }
    const std::string share = JoinPath(folder, rest);
    // Empty also means "not installed" to ChooseWorkingFolder, so the share folder must exist on
    // disk to count.
    return DirectoryExists(share) ? share : std::string();
}

std::string UserDataFolder(const std::string& program) {
    // The rules of the data folder take only an absolute $XDG_DATA_HOME.
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string base =
        data && *data == '/' ? std::string(data) : JoinPath(HomeFolder(), ".local/share");
    return JoinPath(base, program);
}

std::string ChooseWorkingFolder(const std::string& exeFolder, const std::string& program) {
    // Root may write to /usr/bin, but an installed program never keeps its files there.
    if (!exeFolder.empty() && InstallShareFolder(exeFolder).empty() && access(exeFolder.c_str(), W_OK) == 0)
        return exeFolder;
    const std::string folder = UserDataFolder(program);
    MakeFolders(folder);
    return folder;
}

std::string GetExeFolder() {
    {
        // The lock covers just the override and is released before RealWorkingFolder, whose first
        // call may create folders.
        std::lock_guard<std::mutex> lock(g_ExeFolderMutex);
        if (!g_ExeFolderOverride.empty())
            return g_ExeFolderOverride;
    }
    return RealWorkingFolder();
}

void SetExeFolderForTest(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_ExeFolderMutex);
    g_ExeFolderOverride = folder;
    // "/tmp/x//" is stored as "/tmp/x", while a lone "/" stays. An empty folder ends the override,
    // and GetExeFolder goes back to the real one.
    while (g_ExeFolderOverride.size() > 1 && g_ExeFolderOverride.back() == '/')
        g_ExeFolderOverride.pop_back();
}

std::string FindInstalledFile(const std::string& name) {
    const std::string exe = GetProgramFolder();
    // The executable's own folder wins over the share folder, which is empty and skipped when
    // there is none.
    for (const std::string& folder : {exe, InstallShareFolder(exe)})
        if (!folder.empty() && IsRegularFile(JoinPath(folder, name)))
            return JoinPath(folder, name);
    return std::string();
}

std::string FindProgramFile(const std::string& name) {
    // A file in the working folder hides an installed one of the same name, so a user's copy takes
    // precedence over the one shipped.
    const std::string own = JoinPath(GetExeFolder(), name);
    if (IsRegularFile(own))
        return own;
    return FindInstalledFile(name);
}

} // namespace plat
