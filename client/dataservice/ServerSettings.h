// The data-service settings a log-in copies into the client. The program holds one record and
// nothing fills it, so every field is empty or 0.
#pragma once

#include <string>

struct ServerSettings {
    std::string port;
    std::string spare1; // not used by the protocol
    std::string host;
    std::string userName;
    std::string password;
    int hostIsName = 0;
    std::string spare2; // not used
};

ServerSettings GetCentreSettings();
