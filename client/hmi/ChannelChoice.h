// The device and channel lists of the element property dialogs. A line shows its code, "-" and
// its name; choosing it gives the code and the name as they were listed, so a device ID of any
// length is taken whole.
#pragma once

#include <string>
#include <vector>

struct ChoiceLine {
    std::string code; // device ID, or channel code such as "A01"
    std::string name;
    std::string Text() const { return code + "-" + name; }
};

// Every logger with an ID, in list order: from the address book in direct run mode (any run
// mode but 0), from the data-centre device list in server run mode (0).
std::vector<ChoiceLine> DeviceChoices(int runMode);

// The channels `letter`01 to `letter``count` of a logger ('A' analog, 'D' digital input, 'P'
// pulse counter, 'O' relay output). Direct run mode: those its channel-name list names, none
// when the channel-name book has no entry for the logger (never another logger's). Server run
// mode: those the logger's type enables, with the type's names; none for an unknown type.
std::vector<ChoiceLine> ChannelChoices(int runMode, const std::string& deviceId, char letter, int count);

// Server run mode only: the three AC inputs "U00"-"AC1" to "U02"-"AC3" that the analog and wind
// dialogs list after the analog channels.
std::vector<ChoiceLine> AcInputChoices();

// Server run mode: the type of the last data-centre entry with the ID, and whether the type
// has a definition.
std::string CentreDeviceType(const std::string& deviceId);
bool CentreTypeDefined(const std::string& deviceId);

// The index of the last line whose code equals `code`; -1 when none.
int FindChoice(const std::vector<ChoiceLine>& lines, const std::string& code);
