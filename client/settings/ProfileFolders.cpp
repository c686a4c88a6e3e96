/*
 * Builds the page-profile paths, creates missing folders and defines the display mode tables;
 * creation takes its base from ProfilePath, so both use the same tree.
 */
#include "client/settings/ProfileFolders.h"

#include "client/settings/Settings.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

std::array<std::int32_t, ProfileDisplayModeCount> ProfileDisplayModes{};
std::array<std::int32_t, 4> ProfileModeCounts{};

namespace {

// Indexed by page profile, so the order decides which folder a profile uses.
const char* const PageFolders[] = {"ProfilePage_One", "ProfilePage_Two", "ProfilePage_Three"};

bool EnsureFolder(const std::string& path) {
    if (plat::DirectoryExists(path) || plat::CreateDirectory(path))
        return true;
    plat::MessageBox(nullptr, "Create Directory fail!", "Corvane", plat::MB_OK);
    return false;
}

} // namespace

std::string ProfilePath(int runMode, int pageProfile) {
    std::string path = plat::JoinPath(GetExeFolder(), runMode == 0 ? "Server_Mode" : "Direct_Mode");
    if (pageProfile >= 0 && pageProfile <= 2)
        path = plat::JoinPath(path, PageFolders[pageProfile]);
    return path;
}

void CreateProfileFolders(int runMode) {
    // Page profile -1 yields the mode folder itself, which must exist before its subfolders can be
    // created.
    const std::string base = ProfilePath(runMode, -1);
    if (!EnsureFolder(base))
        return;
    for (const char* page : PageFolders)
        if (!EnsureFolder(plat::JoinPath(base, page)))
            return;
}
