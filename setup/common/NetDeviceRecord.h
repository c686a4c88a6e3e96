// One network module found on the local network, with the logger behind it as far as it is known.
// The work mode is kept as the module reported it (0 "UDP Client", 1 "TCP Client", 2 "UDP Server",
// 3 "TCP Server").
#pragma once

#include <string>

struct NetDeviceRecord {
    std::string moduleByte;
    std::string mac;
    std::string moduleAddress;
    std::string modulePort;
    std::string secondAddress;
    std::string secondPort;
    std::string thirdAddress;
    std::string fourthAddress;
    std::string workModeText;
    int workModeNumber = 0;
    std::string serialFormat;
    std::string baudRate;
    std::string deviceId;
    std::string enquiryPassword;
    std::string setupPassword;
    int profile = -1; // 0 to 5; -1 being read, -2 invalid
};
