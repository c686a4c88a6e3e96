/*
 * Cuts channel names out of texts such as "D03:Door;D04:Fan;" and fetches a logger's texts by
 * selecting it in the channel-name book.
 */
#include "client/live/ChannelEntries.h"

#include "client/book/AddressBook.h"

#include <cstdio>

std::vector<ChannelEntry> ChannelEntries(const std::string& names, char letter, int first, int last) {
    std::vector<ChannelEntry> entries;
    char tag[16];
    for (int n = first; n <= last; ++n) {
        std::snprintf(tag, sizeof tag, "%c%02d:", letter, n);
        const std::size_t at = names.find(tag);
        if (at == std::string::npos)
            continue;
        // Skips the four characters of a tag such as "D03:", which holds for numbers 0 to 99.
        // "D03:;" still gives an entry, with an empty name.
        const std::size_t start = at + 4;
        const std::size_t end = names.find(';', start);
        if (end == std::string::npos)
            continue;
        entries.push_back({std::string(tag, 3), names.substr(start, end - start)});
    }
    return entries;
}

DeviceChannelNames ChannelNamesOf(const std::string& deviceId) {
    SelectChannelBookEntry(deviceId);
    DeviceChannelNames names = GetSelectedChannelNames();
    // A different id means the selection is not the logger asked for, so its names are dropped for
    // empty ones under the requested id.
    if (names.DeviceId != deviceId) {
        names = DeviceChannelNames();
        names.DeviceId = deviceId;
    }
    return names;
}

std::string ListLine(const std::string& code, const std::string& name) {
    return code + "-" + name;
}
