// The protocol's two fixed access codes, the logger's factory passwords and the network module's
// key, held as settings of the tool (section [Access] of its setting file) rather than written
// into every command.
#pragma once

#include <string>

class CSetupCodes {
public:
    // Reads the setting file, writing the standard values for keys that are missing. A value
    // that is not six plain characters is not used: the standard value stands in for it.
    static void Load(const std::string& iniPath);

    static const std::string& EnquiryCode();
    static const std::string& SetupCode();
    static const std::string& FactoryEnquiryPassword();
    static const std::string& FactorySetupPassword();
    // The access field of the network module's configuration packet: twelve hex digits.
    static const std::string& ModuleKey();

    // A credential as the protocol takes it: six printable characters without '#', ';' or ','.
    static bool IsValidCode(const std::string& code);
    static bool IsValidModuleKey(const std::string& key);
};
