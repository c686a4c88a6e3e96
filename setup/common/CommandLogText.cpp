#include "setup/common/CommandLogText.h"

#include "setup/common/CSetupCodes.h"

namespace {
constexpr int WifiKeyReadId = 6018;
constexpr int WifiKeyWriteId = 6019;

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
    if (commandId == WifiKeyReadId || commandId == WifiKeyWriteId)
        MaskKeyAfter(shown, "+ok=");
    return shown;
}
