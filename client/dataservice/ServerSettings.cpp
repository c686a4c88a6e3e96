/*
 * Keeps one guarded settings record and moves it between memory and the INI file. Readers get a
 * copy and writers replace the whole record, so no caller sees it half changed. Reading the file
 * also goes through SetCentreSettings, which keeps the host flag in step with the host.
 */
#include "client/dataservice/ServerSettings.h"

#include "platform/system/System.h"
#include "shared/util/Guarded.h"

#include <arpa/inet.h>

namespace {

const char* const kFile = "ServerPara.ini";
const char* const kSection = "Server_Para";

Guarded<ServerSettings> g_ServerSettings;

} // namespace

ServerSettings GetCentreSettings() {
    return g_ServerSettings.With([](ServerSettings& s) { return s; });
}

void SetCentreSettings(const ServerSettings& settings) {
    ServerSettings copy = settings;
    // Whatever flag the caller passed is overwritten. An empty host counts as not a name.
    copy.hostIsName = copy.host.empty() || IsDottedAddress(copy.host) ? 0 : 1;
    g_ServerSettings.With([&copy](ServerSettings& s) { s = copy; });
}

bool IsDottedAddress(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

int CentrePortNumber(const std::string& port) {
    // Five digits at most keep the value far from int overflow. "00080" gives 80, while "70000"
    // fails the range test below and gives 0.
    if (port.empty() || port.size() > 5)
        return 0;
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535 ? value : 0;
}

std::string MissingCentreSetting(const ServerSettings& settings) {
    if (settings.host.empty())
        return "Data service host is empty.";
    if (CentrePortNumber(settings.port) == 0)
        return "Data service port must be 1 to 65535.";
    if (settings.userName.empty())
        return "User name is empty.";
    // A password still in its sealed form counts as missing, so a log-in is not reported as ready
    // with it.
    if (settings.password.empty() || plat::IsUnopenedSecret(settings.password))
        return "Password is empty.";
    return {};
}

void ReadCentreSettings(const std::string& folder) {
    const std::string path = plat::JoinPath(folder, kFile);
    ServerSettings read;
    if (plat::IsRegularFile(path)) {
        // Room for a long sealed password.
        auto get = [&path](const char* key) {
            return plat::GetPrivateProfileString(kSection, key, "", path, 4096);
        };
        read.host = get("Host");
        read.port = get("Port");
        read.userName = get("User");
        // An older plain value is taken and sealed at the next write; a sealed one this user's
        // key cannot open stays the sealed text and is never sent.
        read.password = plat::OpenStoredSecret(get("PW"));
    }
    // Runs without a file too, which replaces any earlier record with an empty one.
    SetCentreSettings(read);
}

bool WriteCentreSettings(const std::string& folder) {
    const ServerSettings s = GetCentreSettings();
    const std::string sealed = s.password.empty() ? std::string() : plat::StoredSecret(s.password);
    // A password that is set but yields no sealed text means sealing failed; nothing is written
    // then, and the existing file stays as it is.
    if (!s.password.empty() && sealed.empty())
        return false; // never in the clear
    return plat::WritePrivateProfileStrings(
        kSection, {{"Host", s.host}, {"Port", s.port}, {"User", s.userName}, {"PW", sealed}},
        plat::JoinPath(folder, kFile));
}
