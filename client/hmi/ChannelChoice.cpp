/*
 * Builds the logger and channel lines of the property dialogs from one of two sources. Run mode 0
 * reads the data-centre device list and the type definitions; other modes read the address book
 * and the channel-name book. A channel letter is mapped to a base slot in the first case and to a
 * name list in the second. An unknown logger, type or letter gives an empty list and no error.
 */
#include "client/hmi/ChannelChoice.h"

#include "client/book/AddressBook.h"
#include "client/hmi/ElementText.h"
#include "client/records/ClientGlobals.h"

namespace {

// The result points into `names` and is valid only as long as that object lives; an unknown letter
// gives null.
const std::string* NamesOfLetter(const DeviceChannelNames& names, char letter) {
    switch (letter) {
    case 'A':
        return &names.AnalogNames;
    case 'D':
        return &names.DigitalNames;
    case 'P':
        return &names.PulseNames;
    case 'O':
        return &names.RelayNames;
    default:
        return nullptr;
    }
}

// The base is the slot just before the letter's first channel, because callers add a number
// counted from 1. An unknown letter gives -1.
int TypeBaseOfLetter(char letter) {
    switch (letter) {
    case 'A':
        return DeviceTypeDef::AnalogBase;
    case 'D':
        return DeviceTypeDef::DigitalBase;
    case 'P':
        return DeviceTypeDef::PulseBase;
    case 'O':
        return DeviceTypeDef::RelayBase;
    default:
        return -1;
    }
}

// Points at the entry inside g_DeviceTypes, or is null when the logger's type has no definition
// there.
const DeviceTypeDef* TypeOf(const std::string& deviceId) {
    auto it = g_DeviceTypes.find(CentreDeviceType(deviceId));
    return it == g_DeviceTypes.end() ? nullptr : &it->second;
}

} // namespace

std::vector<ChoiceLine> DeviceChoices(int runMode) {
    std::vector<ChoiceLine> lines;
    if (runMode == 0) {
        for (const DeviceInfo& info : g_NetDeviceList)
            if (!info.GSM_ID.empty())
                lines.push_back({info.GSM_ID, info.GSM_NAME});
        return lines;
    }
    const DeviceBook book = CopyDeviceBook();
    // The name list may be shorter than the ID list; a logger beyond its end is listed with an
    // empty name.
    for (std::size_t i = 0; i < book.Count(); ++i)
        if (!book.Id[i].empty())
            lines.push_back({book.Id[i], i < book.Name.size() ? book.Name[i] : std::string()});
    return lines;
}

std::vector<ChoiceLine> ChannelChoices(int runMode, const std::string& deviceId, char letter, int count) {
    std::vector<ChoiceLine> lines;
    // Both an empty ID and the word "NULL" stand for no logger.
    if (deviceId.empty() || deviceId == "NULL")
        return lines;
    if (runMode == 0) {
        const DeviceTypeDef* type = TypeOf(deviceId);
        const int base = TypeBaseOfLetter(letter);
        if (!type || base < 0)
            return lines;
        // The second condition keeps the slot inside the type's tables even when `count` reaches
        // past their end.
        for (int n = 1; n <= count && base + n < DeviceTypeDef::ChannelCount; ++n) {
            const auto slot = static_cast<std::size_t>(base + n);
            if (type->m_enable[slot])
                lines.push_back({FormatText("%c%02d", letter, n), type->m_names[slot]});
        }
        return lines;
    }
    // The selection is state outside this function, so it is made right before the names are
    // fetched.
    SelectChannelBookEntry(deviceId);
    const DeviceChannelNames names = GetSelectedChannelNames();
    // The selection stays on the previous logger when this one has no entry.
    if (names.DeviceId != deviceId)
        return lines;
    const std::string* list = NamesOfLetter(names, letter);
    if (!list)
        return lines;
    for (int n = 1; n <= count; ++n) {
        // In "P01:Rain;P02:Flow;" the key "P02:" is found at 9, the name runs from 13 up to the
        // semicolon at 17, and the line becomes P02 with Flow. An entry without a closing
        // semicolon is left out.
        const std::string key = FormatText("%c%02d:", letter, n);
        const std::size_t at = list->find(key);
        if (at == std::string::npos)
            continue;
        const std::size_t from = at + key.size();
        const std::size_t end = list->find(';', from);
        if (end == std::string::npos)
            continue;
        lines.push_back({key.substr(0, 3), list->substr(from, end - from)});
    }
    return lines;
}

std::vector<ChoiceLine> AcInputChoices() {
    return {{"U00", "AC1"}, {"U01", "AC2"}, {"U02", "AC3"}};
}

std::string CentreDeviceType(const std::string& deviceId) {
    std::string type;
    // Runs on after a match, so with a repeated ID the last entry decides.
    for (const DeviceInfo& info : g_NetDeviceList)
        if (info.GSM_ID == deviceId)
            type = info.GSM_TYPE;
    return type;
}

bool CentreTypeDefined(const std::string& deviceId) {
    return TypeOf(deviceId) != nullptr;
}

int FindChoice(const std::vector<ChoiceLine>& lines, const std::string& code) {
    int found = -1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].code == code)
            found = static_cast<int>(i);
    return found;
}
