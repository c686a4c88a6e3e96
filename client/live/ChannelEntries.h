// The channel lines of the cell setup dialogs, taken from a logger's channel-name lists.
#pragma once

#include "client/records/DeviceChannelNames.h"

#include <string>
#include <vector>

struct ChannelEntry {
    std::string m_code; // "D03"
    std::string m_name;
};

// For n = first..last in order, each "<letter>NN:" of the list that a ";" follows, with the
// text between them as its name.
std::vector<ChannelEntry> ChannelEntries(const std::string& names, char letter, int first, int last);
// The channel-name lists of the logger; all empty when the channel-name book does not list it
// (the selection of another logger is never taken for it).
DeviceChannelNames ChannelNamesOf(const std::string& deviceId);
// "code-name", as the dialogs' lists show a device or a channel.
std::string ListLine(const std::string& code, const std::string& name);
