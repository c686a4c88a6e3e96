// Names of loggers and channels in server run mode, from the data service's device list and
// device types instead of the address book. Empty texts when a step finds nothing.
#pragma once

#include <string>

// The name of the first logger of the device list with this ID.
std::string GetCentreDeviceName(const std::string& deviceId);
// The names of the AC channels: "AC1", "AC2", "AC3" for "U00", "U01", "U02", empty for any other.
std::string AcChannelName(const std::string& code);
// The name the logger's device type gives the channel ("A03", "K01", "P02", "O04"); only
// enabled channels A00-A28, K00-K20, P00-P16 and O00-O08 are named.
std::string GetCentreChannelName(const std::string& deviceId, const std::string& channelCode);
