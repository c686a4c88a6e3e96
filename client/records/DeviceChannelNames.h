// One logger's channel names: its device ID and four lists of "code:name;" entries.
#pragma once

#include <string>

struct DeviceChannelNames {
    std::string DeviceId;
    std::string AnalogNames;
    std::string DigitalNames;
    std::string PulseNames;
    std::string RelayNames;
};
