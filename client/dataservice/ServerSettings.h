// The data-service settings a log-in copies into the client: the program's one record, read
// from ServerPara.ini in the program folder at start and written when the user applies new
// ones on the setup page. The password is sealed in the file as the program's other passwords
// are; one this user's key cannot open is held as it stands and never sent (see
// CentreSettingsComplete).
//
// ServerPara.ini:
//   [Server_Para]
//   Host=<dotted IPv4 address or host name>
//   Port=<decimal TCP port>
//   User=<user name>
//   PW=<sealed password>
#pragma once

#include <string>

struct ServerSettings {
    std::string port;
    std::string spare1; // not used by the protocol
    std::string host;
    std::string userName;
    std::string password; // in the clear in memory only
    int hostIsName = 0;   // 1: the host is looked up by name before each connection
    std::string spare2;   // not used
};

// A copy of the program's settings record.
ServerSettings GetCentreSettings();
// Replaces the record (the host-is-a-name flag follows the host).
void SetCentreSettings(const ServerSettings& settings);

// Reads ServerPara.ini in the folder into the record; a missing file leaves it empty.
void ReadCentreSettings(const std::string& folder);
// Writes the record to ServerPara.ini in the folder; false when it could not be written or the
// password could not be sealed.
bool WriteCentreSettings(const std::string& folder);

// True for a dotted IPv4 address ("127.0.0.1"); anything else is a host name.
bool IsDottedAddress(const std::string& host);
// The port as a number 1 to 65535; 0 for anything else.
int CentrePortNumber(const std::string& port);
// The first field a log-in lacks, as the setup page names it; empty when a log-in can go.
std::string MissingCentreSetting(const ServerSettings& settings);
