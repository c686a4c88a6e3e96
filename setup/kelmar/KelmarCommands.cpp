#include "setup/kelmar/KelmarCommands.h"

#include "setup/common/CSetupCodes.h"

std::string ResultText(int resultCode, int currentId) {
    switch (resultCode) {
    case RESULT_SUCCESS:
        return "Command Success";
    case RESULT_FAIL:
        return currentId == CMD_RECORD_QUERY || currentId == CMD_RECORD_RANGE ? "Command Progress..."
                                                                              : "Command Fail ";
    case RESULT_TIME_OUT:
        return "Command Time Out";
    case RESULT_PASSWORD:
        return "Password Error";
    case RESULT_COMMUNICATION:
        return "Communication Error";
    case RESULT_DATA:
        return "Data Error";
    case RESULT_SIM:
        return "SIM Error";
    default:
        return std::string();
    }
}

bool IsWifiCommandId(int id) {
    return (id >= 6009 && id <= 6021) || (id >= 6023 && id <= 6035);
}

bool IsRawSendId(int id) {
    return id == CMD_LINK_LOGGER || id == CMD_LINK_MODULE || IsWifiCommandId(id) || id == CMD_FIRST_ENQUIRY;
}

bool KeepsChainCount(int id) {
    return id == CMD_GROUP1 || id == CMD_GROUP2 || id == CMD_GROUP3 || id == CMD_GROUP5 || id == CMD_GROUP8 ||
           id == CMD_GROUP0;
}

bool IsRememberedCommand(int id, const std::string& text) {
    for (const char* word : {"CHEACK", "REDEEM", "STATUS", "#VAR#", "EMS:", "#DSP#", "#RESET#", "#DC:"})
        if (text.find(word) != std::string::npos)
            return false;
    if (id == CMD_LINK_LOGGER || id == CMD_LINK_MODULE || (id >= 6009 && id <= 6021) ||
        (id >= 6023 && id <= 6036) || id == CMD_BATCH || id == 12058)
        return false;
    return true;
}

namespace {
bool StartsWith(const std::string& text, const std::string& head) {
    return !head.empty() && text.compare(0, head.size(), head) == 0;
}

// Masks the third comma field after `head` up to the line end: the key of "+ok=WPA2PSK,AES,key"
// and of "AT+WSKEY=WPA2PSK,AES,key".
void MaskKeyAfter(std::string& text, const std::string& head) {
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        std::size_t pos = at + head.size();
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        int commas = 0;
        while (pos < stop && commas < 2)
            if (text[pos++] == ',')
                ++commas;
        if (commas == 2)
            for (; pos < stop; ++pos)
                text[pos] = '*';
    }
}
} // namespace

std::string MaskedSecret(const std::string& secret) {
    return std::string(secret.size(), '*');
}

bool SentLogText(const std::string& text, std::string& shown) {
    if (text.find("#PS:") != std::string::npos)
        return false;
    shown = text;
    if (shown.size() >= 6 && StartsWith(shown, CSetupCodes::EnquiryCode()))
        shown.erase(0, 6);
    if (StartsWith(shown, CSetupCodes::SetupCode()))
        shown.erase(0, 6);
    MaskKeyAfter(shown, "AT+WSKEY=");
    return true;
}

std::string ReceivedLogText(const std::string& reply, int commandId) {
    std::string shown = reply;
    // "PS:" opens a field only after ";" (the group-1 passwords); keys such as "DPS1:" differ.
    for (std::size_t at = shown.find(";PS:"); at != std::string::npos; at = shown.find(";PS:", at + 1)) {
        const std::size_t end = shown.find_first_of(";#", at + 4);
        for (std::size_t i = at + 4; i < (end == std::string::npos ? shown.size() : end); ++i)
            if (shown[i] != ',')
                shown[i] = '*';
    }
    MaskKeyAfter(shown, "AT+WSKEY=");
    // The module's answer to the key read and write: "+ok=WPA2PSK,AES,key".
    if (commandId == CMD_WIFI_KEY_READ || commandId == CMD_WIFI_KEY_WRITE)
        MaskKeyAfter(shown, "+ok=");
    return shown;
}
