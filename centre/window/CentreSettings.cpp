/*
 * Reads the centre's settings out of an INI file through the profile functions and turns the
 * stored password into its opened form, sealing a plain one back into the same file on the way.
 * Read leaves an unset value empty; LogFolderInForce puts the default in place only when asked, so
 * an empty logFolder still shows that nothing was set.
 */
#include "centre/window/CentreSettings.h"

#include "platform/system/System.h"

#include <filesystem>

namespace centre {

namespace {
constexpr const char* kCentre = "Centre";
constexpr const char* kStore = "Store";

std::string Value(const std::string& section, const std::string& key, const std::string& file) {
    return plat::GetPrivateProfileString(section, key, std::string(), file, 4096);
}
} // namespace

std::string CentreSettings::DefaultPath() {
    return plat::JoinPath(plat::GetExeFolder(), "Tollmere.ini");
}

CentreSettings CentreSettings::Read(const std::string& path) {
    CentreSettings s;
    std::error_code error;
    // A bare name such as "Tollmere.ini" has an empty parent path, so the path is made absolute
    // first. The error_code form reports a failure without throwing, and the program folder then
    // stands in.
    const std::filesystem::path file = std::filesystem::absolute(path, error);
    s.folder = error ? plat::GetExeFolder() : file.parent_path().string();
    s.port = Value(kCentre, "Port", path);
    s.dataPort = Value(kCentre, "DataPort", path);
    s.logFolder = Value(kCentre, "LogFolder", path);
    s.database = Value(kStore, "Database", path);
    s.sourceName = Value(kStore, "Source", path);
    const std::string stored = Value(kStore, "Password", path);
    s.password = plat::OpenStoredSecret(stored);
    if (!stored.empty() && !plat::IsSealed(stored)) {
        // A password typed into the file stays there in the clear no longer than this.
        const std::string sealed = plat::StoredSecret(s.password);
        // An empty sealing result must not be written, as it would wipe the only copy of the
        // password in the file.
        if (!sealed.empty())
            plat::WritePrivateProfileString(kStore, "Password", sealed, path);
    }
    if (plat::IsUnopenedSecret(s.password))
        s.password.clear(); // sealed by another user or machine: never sent
    return s;
}

std::string CentreSettings::LogFolderInForce() const {
    return logFolder.empty() ? plat::JoinPath(plat::GetExeFolder(), "DataLog") : logFolder;
}

} // namespace centre
