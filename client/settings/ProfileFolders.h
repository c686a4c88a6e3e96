// The page-profile folders below the program folder, and the live view's table of display
// modes, which also holds the page profile in use and the trend chart's grouping.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Entries 0 to 9: the display mode of each live profile (0 split screen, 1 HMI page, 2 chart
// graphics, 3 data listing, 4 none). The two entries after them are part of the table, so
// that no index past the live profiles writes outside it.
inline constexpr int LiveProfileCount = 10;
inline constexpr int PageProfileEntry = 10;   // page profile in use, 0 to 2
inline constexpr int ChartGroupingEntry = 11; // trend chart grouping, 0 "The Same ID"
inline constexpr int ProfileDisplayModeCount = 12;
extern std::array<std::int32_t, ProfileDisplayModeCount> ProfileDisplayModes; // UI thread only
// How many live profiles are in each display mode (split screen, HMI, chart graphics, listing).
extern std::array<std::int32_t, 4> ProfileModeCounts; // UI thread only

// Folder of a page profile: the program folder, Server_Mode (run mode 0) or Direct_Mode, and
// ProfilePage_One/_Two/_Three for page profile 0/1/2; for any other page profile the mode
// folder itself. Neither creates nor checks the folder.
std::string ProfilePath(int runMode, int pageProfile);

// Creates the Direct_Mode tree (run mode 1, the default) or the Server_Mode tree (run mode 0)
// where it is missing; a folder that cannot be made is reported once with "Create Directory
// fail!" and the remaining ones are not tried.
void CreateProfileFolders(int runMode = 1);
