// A channel's cofactor as the cofactor display applies it to shown values and pane ranges: the
// operator and factor of analog channel A00..A14 in the device's ChannelCofactor record.
#pragma once

#include <string>

struct Cofactor {
    std::string m_operator; // "+" adds, "*" multiplies, anything else leaves values as they are
    double m_factor = 0;
    bool m_valid = false; // false: nothing to apply

    // The value with the cofactor applied; unchanged when there is nothing to apply.
    double Apply(double value) const;
};

// The cofactor of the analog channel whose number is the last two characters of `channelId`
// ("A03" gives 3) for the device; nothing to apply for a device without a record, a number
// outside 0..14 or a factor that is not a number. A factor "a/b" is the quotient a / b
// wherever it is read, so that ranges and values always scale alike; b = 0 is not a number.
Cofactor AnalogCofactor(const std::string& deviceId, const std::string& channelId);
