/*
 * Keeps the access codes and passwords in one static Codes object, which holds built-in values
 * until Load replaces them from the setting file. The getters return references into that object,
 * so a reference kept by a caller shows the new value after a later Load.
 */
#include "setup/common/CSetupCodes.h"

#include "platform/system/System.h"

#include <cctype>
#include <mutex>

namespace {
struct Codes {
    std::string enquiry = "HKLNVE";
    std::string setup = "QWBTRF";
    std::string factoryEnquiry = "471302";
    std::string factorySetup = "520617";
    std::string moduleKey = "323739353830";
};

Codes& Held() {
    static Codes codes;
    return codes;
}

void LoadOne(const std::string& ini, const char* key, std::string& value, bool (*valid)(const std::string&)) {
    // On entry the value holds the built-in default. A missing or empty entry gets that default
    // written to the file; an entry that fails the check is replaced in memory only and stays in
    // the file as it is.
    const std::string standard = value;
    const std::string read = plat::GetPrivateProfileString("Access", key, std::string(), ini);
    if (read.empty()) {
        plat::WritePrivateProfileString("Access", key, standard, ini);
        return;
    }
    value = valid(read) ? read : standard;
}
} // namespace

void CSetupCodes::Load(const std::string& iniPath) {
    // Loading starts from the defaults, not from the values held so far, so a key removed from the
    // file falls back to its default.
    Codes fresh;
    LoadOne(iniPath, "Enquiry_Code", fresh.enquiry, &CSetupCodes::IsValidCode);
    LoadOne(iniPath, "Setup_Code", fresh.setup, &CSetupCodes::IsValidCode);
    LoadOne(iniPath, "Factory_Enquiry_PWD", fresh.factoryEnquiry, &CSetupCodes::IsValidCode);
    LoadOne(iniPath, "Factory_Setup_PWD", fresh.factorySetup, &CSetupCodes::IsValidCode);
    LoadOne(iniPath, "Module_Key", fresh.moduleKey, &CSetupCodes::IsValidModuleKey);
    Held() = fresh;
}

const std::string& CSetupCodes::EnquiryCode() {
    return Held().enquiry;
}
const std::string& CSetupCodes::SetupCode() {
    return Held().setup;
}
const std::string& CSetupCodes::FactoryEnquiryPassword() {
    return Held().factoryEnquiry;
}
const std::string& CSetupCodes::FactorySetupPassword() {
    return Held().factorySetup;
}
const std::string& CSetupCodes::ModuleKey() {
    return Held().moduleKey;
}

bool CSetupCodes::IsValidCode(const std::string& code) {
    if (code.size() != 6)
        return false;
    for (unsigned char c : code)
        if (c <= 0x20 || c >= 0x7f || c == '#' || c == ';' || c == ',')
            return false;
    return true;
}

bool CSetupCodes::IsValidModuleKey(const std::string& key) {
    if (key.size() != 12)
        return false;
    // The cast is needed because isxdigit is undefined for negative char values.
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}
