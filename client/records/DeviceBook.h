// The address book in memory: seven parallel columns, row i from the i-th Records element of
// addressbook.xml (newest logger first). Passwords are held in the clear here, sealed on disk.
#pragma once

#include <string>
#include <vector>

struct DeviceBook {
    std::vector<std::string> Id;
    std::vector<std::string> Name;
    std::vector<std::string> DataType;
    std::vector<std::string> SetupPassword;
    std::vector<std::string> EnquiryPassword;
    std::vector<std::string> DeviceIp;
    std::vector<std::string> DevicePort;

    std::size_t Count() const { return Id.size(); }
};
