/*
 * Builds and interprets the texts that the command batches carry. The profile table is the common
 * base: RecogniseProfile looks up a reply's four channel codes in it and ProfileChannelCommands
 * writes the same codes out, so a changed row alters both reading and writing. The functions keep
 * no state between calls and take the setup code from CSetupCodes.
 */
#include "setup/fenwit/FenwitCommands.h"

#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/fenwit/FenwitGlobals.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

bool ReplyFailed(const std::string& reply) {
    if (reply.empty() || reply == "Password is error!")
        return true;
    // Searched in a lower-cased copy, so "FAIL" and "Failed" both count, wherever they stand in
    // the reply. The unsigned char matters: tolower is undefined for negative values.
    std::string lower = reply;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("fail") != std::string::npos;
}

const std::vector<std::string>& ProfileChannelCodes(int profile) {
    static const std::vector<std::vector<std::string>> codes = {
        {"01", "02", "04", "03"}, {"01", "02", "04", "05"}, {"01", "04", "05", "03"},
        {"01", "04", "05", "06"}, {"04", "05", "06", "03"}, {"04", "05", "06", "07"}};
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<std::string> none;
    return profile >= 0 && profile < static_cast<int>(codes.size()) ? codes[static_cast<std::size_t>(profile)]
                                                                    : none;
}

int RecogniseProfile(const std::string& reply) {
    std::vector<std::string> found;
    for (int n = 1; n <= 4; ++n) {
        char key[8];
        // The key is five characters long, so the code starts at + 5 and a comma must follow
        // exactly two characters later: "AD03:05,0" gives "05", "AD03:5,0" is refused. One missing
        // or malformed channel makes the whole reply invalid.
        std::snprintf(key, sizeof key, "AD%02d:", n);
        const std::size_t at = reply.find(key);
        if (at == std::string::npos)
            return ProfileInvalid;
        const std::size_t from = at + 5;
        const std::size_t comma = reply.find(',', from);
        if (comma == std::string::npos || comma - from != 2)
            return ProfileInvalid;
        const std::string code = reply.substr(from, 2);
        if (!std::isdigit(static_cast<unsigned char>(code[0])) ||
            !std::isdigit(static_cast<unsigned char>(code[1])))
            return ProfileInvalid;
        found.push_back(code);
    }
    // The order of the codes counts: 01, 04, 05, 03 is profile 2, while 01, 03, 04, 05 matches
    // none.
    for (int profile = 0; profile < 6; ++profile)
        if (ProfileChannelCodes(profile) == found)
            return profile;
    return ProfileInvalid;
}

std::vector<BatchCommand> ProfileChannelCommands(int profile) {
    std::vector<BatchCommand> commands;
    const std::vector<std::string>& codes = ProfileChannelCodes(profile);
    for (std::size_t n = 1; n <= codes.size(); ++n) {
        char text[96];
        // For profile 0 and n = 4 the part after the setup code is
        // "#AD04:03,0,20.00,0.000,0002,10.00,5.000#".
        std::snprintf(text, sizeof text, "%s#AD%02d:%s,%d,%s,%s,%s,%s,%s#", CSetupCodes::SetupCode().c_str(),
                      static_cast<int>(n), codes[n - 1].c_str(), 0, "20.00", "0.000", "0002", "10.00",
                      "5.000");
        commands.push_back({12000 + static_cast<int>(n), text});
    }
    return commands;
}

std::string ProfileText(int profile) {
    // Shown one higher than stored: 0 reads "Profile 1".
    if (profile >= 0 && profile <= 5)
        return "Profile " + std::to_string(profile + 1);
    if (profile == ProfileBeingRead)
        return "Checking...";
    if (profile == ProfileInvalid)
        return "Invalid Profile";
    return std::string();
}

// The order matters: the link and the two escape steps come before the first AT command.
std::vector<BatchCommand> WifiReadCommands() {
    return {{CMD_LINK_MODULE, "#TOWIF#"}, {CMD_WIFI_ESCAPE, "+++"},
            {CMD_WIFI_CONFIRM, "a"},      {CMD_WIFI_WORK_MODE, "AT+WMODE=STA\r\n"},
            {6016, "AT+WSSSID\r\n"},      {6018, "AT+WSKEY\r\n"},
            {6020, "AT+WANN\r\n"},        {6023, "AT+NETP\r\n"},
            {6025, "AT+TCPTO\r\n"}};
}
