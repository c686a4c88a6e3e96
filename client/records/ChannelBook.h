// The channel names of the address book's loggers: five parallel columns, row i from the i-th
// Records element of devicDataInfo.xml. Each list is a run of "code:name;" entries.
#pragma once

#include <string>
#include <vector>

struct ChannelBook {
    std::vector<std::string> Id;
    std::vector<std::string> AnalogNames;
    std::vector<std::string> DigitalNames;
    std::vector<std::string> PulseNames;
    std::vector<std::string> RelayNames;
    // The file loaded with its root: an empty table of a file that could not be read says
    // nothing about which loggers have names.
    bool read = false;

    std::size_t Count() const { return Id.size(); }
};
