/*
 * Cuts the station ID, model and passwords out of a reply by searching for their markers, then
 * judges whether the ID and passwords are complete.
 */
#include "setup/common/IdentityReply.h"

#include <cctype>

bool IsCredential(const std::string& text) {
    if (text.size() != 6)
        return false;
    for (unsigned char c : text)
        if (!std::isalnum(c))
            return false;
    return true;
}

bool ReadIdentityReply(const std::string& reply, LoggerIdentity& identity) {
    // Old values are cleared first, so nothing from an earlier reply survives, even on false.
    identity = LoggerIdentity{};
    if (reply.find("#STC1:") == std::string::npos)
        return false;
    const std::size_t colon = reply.find(':');
    // In "#STC1:AB12CD;" the colon is at 5, the ID fills 6 to 11 and idEnd is 12, the place of the
    // closing mark.
    const std::size_t idEnd = colon + 7;
    if (idEnd <= reply.size())
        identity.deviceId = reply.substr(colon + 1, 6);
    const std::size_t dc = reply.find("DC:");
    identity.hasModelKey = dc != std::string::npos;
    if (identity.hasModelKey && dc + 3 < reply.size() && reply[dc + 3] != ';')
        identity.modelCode = reply[dc + 3];
    const std::size_t ps = reply.find("PS:");
    if (ps != std::string::npos) {
        const std::size_t comma = reply.find(',', ps + 3);
        if (comma != std::string::npos) {
            identity.enquiryPassword = reply.substr(ps + 3, comma - ps - 3);
            const std::size_t semi = reply.find(';', comma + 1);
            if (semi != std::string::npos)
                identity.setupPassword = reply.substr(comma + 1, semi - comma - 1);
        }
    }
    // A reply that ends right after the ID still yields deviceId but is not whole; the size test
    // must come before reply[idEnd] is read.
    identity.whole = IsCredential(identity.deviceId) && idEnd < reply.size() &&
                     (reply[idEnd] == ',' || reply[idEnd] == ';') && IsCredential(identity.enquiryPassword) &&
                     IsCredential(identity.setupPassword);
    return true;
}
