// One logger type of the data-centre type definitions. The three tables run over the channels
// A00..A28, P00..P16, K00..K28, O00..O08 in that order.
#pragma once

#include <array>
#include <string>

struct DeviceTypeDef {
    static constexpr int AnalogBase = 0;
    static constexpr int PulseBase = 29;
    static constexpr int DigitalBase = 46;
    static constexpr int RelayBase = 75;
    static constexpr int ChannelCount = 84;

    std::string m_typeName;                   // key of g_DeviceTypes
    std::array<int, ChannelCount> m_enable{}; // nonzero: the type has the channel
    std::array<int, ChannelCount> m_modify{};
    std::array<std::string, ChannelCount> m_names;
};
