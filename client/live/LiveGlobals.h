// The live view's shared state besides its window: the alarm sound switches, the listing
// selection, the open flag of the channel pop-ups and the count of listing profiles. All of it
// lives on the UI thread.
#pragma once

#include "client/settings/ProfileFolders.h"

#include <cstdint>
#include <map>
#include <string>

// Remaining one-second replays of the alarm sound.
extern int AlarmSoundCount;
// 1 while the alarm sound is switched off (the alarm voice button).
extern std::uint8_t AudioAlarmMuted;
// 1 while a channel information pop-up is open.
extern std::uint8_t InfoPopupOpen;
// Row of the listing device list -> device ID of each chosen device, in row order.
extern std::map<int, std::string> ListingSelection;

// The count of profiles in data listing mode is the first of the main window's mode counts,
// which it sets to 0 before it has the view rebuild its profiles.
inline std::int32_t& ListingProfileCount() {
    return ProfileModeCounts[0];
}

// Profile display modes.
enum LiveDisplayMode : int { ModeSplit = 0, ModeHmi = 1, ModeChart = 2, ModeListing = 3, ModeNone = 4 };
