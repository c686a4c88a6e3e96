// One logger of the data-centre device list; the names are the list file's attribute names.
#pragma once

#include <string>

struct DeviceInfo {
    std::string GSM_ID;
    std::string GSM_NAME;
    std::string GSM_TYPE;
};
