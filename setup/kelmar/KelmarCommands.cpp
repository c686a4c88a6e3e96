/*
 * Answers the command engine's questions about a command id or result code: which line to show,
 * whether a raw send may go out, whether the chain count stays and whether a sent text is
 * remembered. The functions keep no state, so the answer depends on the arguments alone.
 */
#include "setup/kelmar/KelmarCommands.h"

std::string ResultText(int resultCode, int currentId, bool runGoesOn) {
    switch (resultCode) {
    case RESULT_SUCCESS:
        return "Command Success";
    case RESULT_FAIL:
        return runGoesOn && (currentId == CMD_RECORD_QUERY || currentId == CMD_RECORD_RANGE)
                   ? "Command Progress..."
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
        // RESULT_NONE and unknown codes end here and give an empty line.
        return std::string();
    }
}

bool IsWifiCommandId(int id) {
    return (id >= 6009 && id <= 6021) || (id >= 6023 && id <= 6035);
}

// 6036 lies outside the Wi-Fi ranges, so a raw send drops it just like 6022.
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
    // The second range runs to 6036 here, one id further than in IsWifiCommandId.
    if (id == CMD_LINK_LOGGER || id == CMD_LINK_MODULE || (id >= 6009 && id <= 6021) ||
        (id >= 6023 && id <= 6036) || id == CMD_BATCH || id == 12058)
        return false;
    return true;
}
