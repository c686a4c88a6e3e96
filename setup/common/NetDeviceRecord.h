// One network module found on the local network (what the tools know of a module), with the
// logger behind it as far as the query learnt it.
#pragma once

#include "setup/common/ModuleConfigPacket.h"

#include <string>

struct NetDeviceRecord : ModuleRecord {
    std::string deviceId;
    std::string enquiryPassword;
    std::string setupPassword;
    int profile = -1; // 0 to 5; -1 being read, -2 invalid
};
