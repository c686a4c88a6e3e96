#include "client/settings/Settings.h"

#include "client/settings/CIniFile.h"
#include "platform/system/System.h"

#include <climits>
#include <cstdlib>
#include <mutex>

SystemSettings g_Settings;
Guarded<MailSettings> g_MailSettings;

namespace {

const char* const SystemFile = "SystemPara.ini";
const char* const MailFile = "EmailPara.ini";

// Decimal conversion as the runtime's atoi: a text that is no number gives 0.
int ToInt(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int IntOr(const std::string& text, int fallback) {
    return text.empty() ? fallback : ToInt(text);
}

std::string TextOr(const std::string& text, const char* fallback) {
    return text.empty() ? std::string(fallback) : text;
}

// Two writers of the mail file would otherwise mix their keys.
std::mutex g_MailFileMutex;

} // namespace

std::string GetExeFolder() {
    return plat::GetExeFolder();
}

void ReadSystemSettings(const std::string& folder) {
    CIniFile ini;
    if (!ini.SetPath(plat::JoinPath(folder, SystemFile))) {
        g_Settings = SystemSettings(); // the defaults of a first start, ServerIP empty
        WriteSystemSettings(folder);
        return;
    }
    // A missing key in an existing file has defaults of its own (LinkMode and PageProfile 1).
    g_Settings.RunMode = IntOr(ini.GetString("Run_Mode", "cMode"), 1);
    g_Settings.PageProfile = IntOr(ini.GetString("Page_Mode", "PageNo"), 1);
    g_Settings.LinkMode = IntOr(ini.GetString("Select_Mode", "cMode"), 1);
    g_Settings.AutoLogin = IntOr(ini.GetString("Select_Mode", "AutoLogin"), 0);
    g_Settings.ServerProtocol = IntOr(ini.GetString("Select_Mode", "S_Protocal"), 0);
    g_Settings.ServerPort = TextOr(ini.GetString("Select_Mode", "S_Port"), "6001");
    g_Settings.ClientProtocol = IntOr(ini.GetString("Select_Mode", "C_Protocal"), 1);
    g_Settings.UploadInterval = TextOr(ini.GetString("Select_Mode", "C_UploadInterval"), "00");
}

void WriteSystemSettings(const std::string& folder) {
    CIniFile ini;
    ini.SetPath(plat::JoinPath(folder, SystemFile));
    ini.WriteString("Run_Mode", "cMode", std::to_string(g_Settings.RunMode));
    ini.WriteString("Page_Mode", "PageNo", std::to_string(g_Settings.PageProfile));
    ini.WriteString("Select_Mode", "cMode", std::to_string(g_Settings.LinkMode));
    ini.WriteString("Select_Mode", "AutoLogin", std::to_string(g_Settings.AutoLogin));
    ini.WriteString("Select_Mode", "S_Protocal", std::to_string(g_Settings.ServerProtocol));
    ini.WriteString("Select_Mode", "S_Port", g_Settings.ServerPort);
    ini.WriteString("Select_Mode", "C_Protocal", std::to_string(g_Settings.ClientProtocol));
    ini.WriteString("Select_Mode", "C_UploadInterval", g_Settings.UploadInterval);
}

void ReadMailSettings(const std::string& folder) {
    CIniFile ini;
    if (!ini.SetPath(plat::JoinPath(folder, MailFile))) {
        g_MailSettings.With([](MailSettings& m) { m = MailSettings(); });
        WriteMailSettings(folder);
        return;
    }
    MailSettings read;
    read.Address = ini.GetString("O_Email_Para", "Address");
    read.Server = ini.GetString("O_Email_Para", "Server");
    read.Port = TextOr(ini.GetString("O_Email_Para", "Port"), "25");
    // A value without the sealed prefix is an older plain one, sealed at the next write; a
    // sealed one that this user's key cannot open stays the sealed text (MailPasswordUnopened),
    // written back as it stands until a new password is typed.
    read.PW = plat::OpenStoredSecret(ini.GetString("O_Email_Para", "PW"));
    read.AUTH = TextOr(ini.GetString("O_Email_Para", "AUTH"), "Authentication Login");
    read.Adress1 = ini.GetString("REV_Email_Para", "Adress1");
    read.Adress2 = ini.GetString("REV_Email_Para", "Adress2");
    read.Adress3 = ini.GetString("REV_Email_Para", "Adress3");
    read.Adress1Enable = IntOr(ini.GetString("REV_Email_Para", "Adress1Enable"), 0);
    read.Adress2Enable = IntOr(ini.GetString("REV_Email_Para", "Adress2Enable"), 0);
    read.Adress3Enable = IntOr(ini.GetString("REV_Email_Para", "Adress3Enable"), 0);
    // A missing, non-numeric or non-positive value keeps the default.
    const int timeout = IntOr(ini.GetString("O_Email_Para", "Timeout"), 0);
    if (timeout > 0)
        read.Timeout = timeout;
    g_MailSettings.With([&read](MailSettings& m) { m = read; });
}

void WriteMailSettings(const std::string& folder) {
    const MailSettings m = g_MailSettings.With([](MailSettings& s) { return s; });
    std::lock_guard<std::mutex> lock(g_MailFileMutex);
    CIniFile ini;
    ini.SetPath(plat::JoinPath(folder, MailFile));
    ini.WriteString("O_Email_Para", "Address", m.Address);
    ini.WriteString("O_Email_Para", "Server", m.Server);
    ini.WriteString("O_Email_Para", "Port", m.Port);
    // Never in the clear: when sealing fails the file gets no password at all. A password that
    // could not be opened goes back untouched.
    ini.WriteString("O_Email_Para", "PW", m.PW.empty() ? std::string() : plat::StoredSecret(m.PW));
    ini.WriteString("O_Email_Para", "AUTH", m.AUTH);
    ini.WriteString("REV_Email_Para", "Adress1", m.Adress1);
    ini.WriteString("REV_Email_Para", "Adress2", m.Adress2);
    ini.WriteString("REV_Email_Para", "Adress3", m.Adress3);
    ini.WriteString("REV_Email_Para", "Adress1Enable", std::to_string(m.Adress1Enable));
    ini.WriteString("REV_Email_Para", "Adress2Enable", std::to_string(m.Adress2Enable));
    ini.WriteString("REV_Email_Para", "Adress3Enable", std::to_string(m.Adress3Enable));
}

bool MailPasswordUnopened(const MailSettings& settings) {
    return plat::IsUnopenedSecret(settings.PW);
}
