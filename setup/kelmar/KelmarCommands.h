// Command ids of the device command protocol, the result codes with their texts, and the rules
// by which the engine remembers and logs what it sends and receives.
#pragma once

#include "setup/common/CommandLogText.h"

#include <string>

enum KelmarCommandId : int {
    CMD_LINK_LOGGER = 6000, // "#TORTU#"
    CMD_LINK_MODULE = 6001, // "#TOWIF#"
    CMD_WIFI_FIRST = 6009,
    CMD_WIFI_ESCAPE = 6011, // "+++"
    CMD_WIFI_WORK_MODE = 6014,
    CMD_WIFI_KEY_READ = 6018,
    CMD_WIFI_KEY_WRITE = 6019,
    CMD_WIFI_UNUSED = 6022,
    CMD_WIFI_SCAN = 6035,
    CMD_WIFI_RESTART = 6036, // RSTWIF
    CMD_FIRST_ENQUIRY = 10000,
    CMD_VERSION = 10001,
    CMD_GROUP1 = 10002,
    CMD_GROUP2 = 10003,
    CMD_GROUP3 = 10004,
    CMD_GROUP4 = 10005,
    CMD_GROUP5 = 10006,
    CMD_GROUP6 = 10007,
    CMD_GROUP8 = 10008,
    CMD_GROUP8_AGAIN = 10009,
    CMD_GROUP9 = 10010,
    CMD_BATCH = 10011,
    CMD_STATUS = 10012,
    CMD_RESET = 10013,
    CMD_RECORD_QUERY = 10014,
    CMD_RECORD_RANGE = 10015,
    CMD_GROUP0 = 10016,
    CMD_RELAY_STATUS = 10017,
    CMD_CALIBRATION_STATUS = 10018,
    CMD_SENSOR_GROUP3 = 10019,
    CMD_MODEL = 10020,
    CMD_SET_STATION = 11002,
    CMD_SET_PASSWORDS = 11003,
    CMD_CALIBRATION = 12070,
    CMD_ALERT_TEXT_SET = 19046,
};

enum KelmarResult : int {
    RESULT_NONE = -1, // sent, not judged yet
    RESULT_SUCCESS = 0,
    RESULT_FAIL = 1,
    RESULT_TIME_OUT = 2,
    RESULT_PASSWORD = 3,
    RESULT_COMMUNICATION = 4,
    RESULT_DATA = 5,
    RESULT_SIM = 6,
};

// The result line for a code; "Command Progress..." stands for a failure of a record download or
// query that goes on (`runGoesOn`); one that ended there shows the failure.
std::string ResultText(int resultCode, int currentId, bool runGoesOn = true);

// Ids of the Wi-Fi module texts (6022 excepted).
bool IsWifiCommandId(int id);
// Ids that a raw send writes; any other is dropped.
bool IsRawSendId(int id);
// Enquiry chains: their sends leave the chain count as it is.
bool KeepsChainCount(int id);
// Whether a sent text is kept in g_LastCommandMap.
bool IsRememberedCommand(int id, const std::string& text);
