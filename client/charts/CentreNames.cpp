/*
 * Looks names up by walking short lists from the front, where the first match wins, and gives an
 * empty text when a step fails. The lookups do not depend on each other; the channel lookup alone
 * goes through the logger's device type.
 */
#include "client/charts/CentreNames.h"

#include "client/records/ClientGlobals.h"

#include <cstdio>

std::string GetCentreDeviceName(const std::string& deviceId) {
    for (const DeviceInfo& info : g_NetDeviceList)
        if (info.GSM_ID == deviceId)
            return info.GSM_NAME;
    return {};
}

std::string AcChannelName(const std::string& code) {
    if (code == "U00")
        return "AC1";
    if (code == "U01")
        return "AC2";
    if (code == "U02")
        return "AC3";
    return {};
}

std::string GetCentreChannelName(const std::string& deviceId, const std::string& channelCode) {
    const DeviceTypeDef* type = FindCentreDeviceType(deviceId);
    if (!type || channelCode.empty())
        return {};
    struct Kind {
        char letter;
        int count;
        int base;
    };
    static const Kind kinds[] = {{'A', 29, DeviceTypeDef::AnalogBase},
                                 {'K', 21, DeviceTypeDef::DigitalBase},
                                 {'P', 17, DeviceTypeDef::PulseBase},
                                 {'O', 9, DeviceTypeDef::RelayBase}};
    const DeviceTypeDef& def = *type;
    for (const Kind& kind : kinds) {
        if (channelCode[0] != kind.letter)
            continue;
        for (int n = 0; n < kind.count; ++n) {
            // A type's enable flags and names share one index, the kind's base plus the channel
            // number: "K05" is read at DigitalBase + 5.
            const auto at = static_cast<std::size_t>(kind.base + n);
            if (def.m_enable[at] == 0)
                continue;
            char code[16];
            // Comparing whole generated codes keeps the match exact: channel 3 is spelled "A03",
            // so "A3" and "A003" find nothing.
            std::snprintf(code, sizeof code, "%c%02d", kind.letter, n);
            if (channelCode == code)
                return def.m_names[at];
        }
    }
    return {};
}
