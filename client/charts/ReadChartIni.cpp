/*
 * Fills one chart pane's settings from its own ini file, or from fixed defaults where that file
 * does not exist. The values go first into the pane's setting, then its names, limits, style and
 * alarm time are copied into the shared ChartSlotConfig entry, and last the cofactor may rescale
 * the pane's limits and ranges. That order matters: the shared entry keeps the unscaled limits
 * while the pane holds scaled ones. Colours are stored as nine-digit texts that ParseColourText
 * takes apart.
 */
#include "client/charts/ReadChartIni.h"

#include "client/book/AddressBook.h"
#include "client/charts/ChartWindow.h"
#include "client/charts/Cofactor.h"
#include "client/records/ChartSlot.h"
#include "client/records/TextNumbers.h"
#include "client/records/ViewState.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"

#include <cstdio>

namespace {

// The fallback stands in for a key or section the file lacks, so a caller can parse it just like a
// stored value.
std::string Read(const char* section, const char* key, const char* fallback, const std::string& file) {
    return plat::GetPrivateProfileString(section, key, fallback, file, 260);
}

} // namespace

std::string ChartFolderPath(int profile) {
    return plat::JoinPath(ProfilePath(g_Settings.RunMode, ProfileDisplayModes[PageProfileEntry]),
                          "ChartFolder" + std::to_string(profile));
}

// Example: "051107225" is sliced at 0, 3 and 6 into 051, 107 and 225, giving RGB(51, 107, 225).
// The remainder keeps a part such as 300 within a byte, as 44.
plat::COLORREF ParseColourText(const std::string& text) {
    auto part = [&](std::size_t from) { return TextToInt(TextSlice(text, from, 3)) % 256; };
    return plat::RGB(part(0), part(3), part(6));
}

void ReadChartIni(ChartWindow& pane, int profile, int paneIndex) {
    // Both indexes select an entry of ChartSlotConfig below, so a value out of range leaves pane
    // and slot untouched.
    if (profile < 0 || profile >= ChartProfileCount || paneIndex < 0 || paneIndex >= PanesPerProfile)
        return;
    ChartPaneSetting& s = pane.m_setting;
    const std::string folder = ChartFolderPath(profile);
    const std::string file = plat::JoinPath(folder, "Chart" + std::to_string(paneIndex) + ".ini");
    ChartSlot& slot = ChartSlotConfig[static_cast<std::size_t>(profile)][static_cast<std::size_t>(paneIndex)];
    if (!plat::FileExists(file)) {
        s.m_deviceId = s.m_deviceName = s.m_deviceType = "NULL";
        s.m_channelId = s.m_channelName = s.m_secondChannelId = s.m_secondChannelName = "NULL";
        s.m_chartStyle = 0;
        s.m_alarmTime = 20;
        s.m_maxRange = 120;
        s.m_minRange = 0;
        s.m_maxRangeEx = 3600;
        s.m_minRangeEx = 0;
        s.m_highLimit = 100;
        s.m_lowLimit = 20;
        s.m_highAlarmColour = plat::RGB(250, 0, 0);
        s.m_lowAlarmColour = plat::RGB(51, 107, 225);
        s.m_lineColour = plat::RGB(50, 205, 50);
        s.m_backColour = plat::RGB(255, 255, 255);
    } else {
        s.m_deviceId = Read("Device", "ID", "NULL", file);
        s.m_deviceName = Read("Device", "Name", "NULL", file);
        s.m_deviceType = Read("Device", "Type", "0", file);
        s.m_channelId = Read("Channel", "ID", "NULL", file);
        s.m_channelName = Read("Channel", "Name", "NULL", file);
        s.m_secondChannelId = Read("ChannelEx", "IDEX", "NULL", file);
        s.m_secondChannelName = Read("ChannelEx", "NameEX", "NULL", file);
        // NULL means no stored back colour and is tested before parsing, because it is not a
        // nine-digit text; white is used then, as with no file.
        const std::string back = Read("Color", "BackColor", "NULL", file);
        s.m_backColour = back == "NULL" ? plat::RGB(255, 255, 255) : ParseColourText(back);
        s.m_lineColour = ParseColourText(Read("Color", "ChannelColor", "050205050", file));
        s.m_highAlarmColour = ParseColourText(Read("Color", "H-AlarmColor", "2500000000", file));
        s.m_lowAlarmColour = ParseColourText(Read("Color", "L-AlarmColor", "051107225", file));
        s.m_maxRange = TextToDouble(Read("Y-Rangle", "MaxRange", "120.0", file));
        s.m_minRange = TextToDouble(Read("Y-Rangle", "MinRange", "0.000", file));
        s.m_maxRangeEx = TextToDouble(Read("Y-Rangle", "MaxRangeEx", "NULL", file));
        s.m_minRangeEx = TextToDouble(Read("Y-Rangle", "MinRangeEx", "NULL", file));
        s.m_highLimit = TextToDouble(Read("Alarm-Limit", "Hight", "100.0", file));
        s.m_lowLimit = TextToDouble(Read("Alarm-Limit", "Low", "20.00", file));
        s.m_chartStyle = TextToInt(Read("Chart-Style", "Style", "0", file));
        s.m_alarmTime = TextToInt(Read("Alarm-Time", "Time", "20", file));

        // The names just read from the file are replaced by a lookup on the stored IDs, and a
        // non-empty name in WindowName.ini then replaces the first channel's name only.
        s.m_deviceName = GetDeviceBookName(s.m_deviceId);
        s.m_channelName = GetChannelName(s.m_deviceId, s.m_channelId);
        s.m_secondChannelName = GetChannelName(s.m_deviceId, s.m_secondChannelId);
        const std::string names = plat::JoinPath(folder, "WindowName.ini");
        if (plat::FileExists(names)) {
            char section[32];
            // Section numbers have at least two digits, so pane 3 reads WindowNo03.
            std::snprintf(section, sizeof section, "WindowNo%02d", paneIndex);
            const std::string name = plat::GetPrivateProfileString(section, "Name", "", names, 260);
            if (!name.empty())
                s.m_channelName = name;
        }
    }

    slot.m_chartStyle = s.m_chartStyle;
    slot.m_highLimit = s.m_highLimit;
    slot.m_lowLimit = s.m_lowLimit;
    slot.m_channelId = s.m_channelId;
    slot.m_channelName = s.m_channelName;
    slot.m_secondChannelId = s.m_secondChannelId;
    slot.m_secondChannelName = s.m_secondChannelName;
    slot.m_deviceId = s.m_deviceId;
    slot.m_deviceName = s.m_deviceName;
    slot.m_alarmTime = s.m_alarmTime;

    // Apply works on values set afresh above in every call, so reading a pane again does not scale
    // its limits twice. The Ex ranges are left as they are.
    if (CofactorDisplayEnabled) {
        const Cofactor cofactor = AnalogCofactor(s.m_deviceId, s.m_channelId);
        s.m_highLimit = cofactor.Apply(s.m_highLimit);
        s.m_lowLimit = cofactor.Apply(s.m_lowLimit);
        s.m_minRange = cofactor.Apply(s.m_minRange);
        s.m_maxRange = cofactor.Apply(s.m_maxRange);
    }
}
