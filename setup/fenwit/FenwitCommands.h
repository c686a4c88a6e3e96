// Command ids, batch ids and the rules of FenwitTool's command batches that do not depend on a
// window: which replies count as failures, the six input profiles, the fixed reads of the network
// module and the texts shown for a profile.
#pragma once

#include "setup/fenwit/CommandBatch.h"

#include <string>
#include <vector>

enum FenwitCommandId : int {
    CMD_LINK_LOGGER = 6000, // "#TORTU#"
    CMD_LINK_MODULE = 6001, // "#TOWIF#"
    CMD_WIFI_READ_MODE = 6009,
    CMD_WIFI_ESCAPE = 6011,  // "+++"
    CMD_WIFI_CONFIRM = 6012, // "a"
    CMD_WIFI_WORK_MODE = 6014,
    CMD_WIFI_SCAN = 6035,
    CMD_WIFI_RESTART = 6036, // RSTWIF
    CMD_VERSION = 10001,
    CMD_GROUP1 = 10002,
    CMD_GROUP2 = 10003,
    CMD_GROUP3 = 10004,
    CMD_GROUP4 = 10005,
    CMD_GROUP5 = 10006,
    CMD_BATCH_ROW = 10011,
    CMD_STATUS = 10012,
    CMD_RESET = 10013,
    CMD_RECORD = 10014,
    CMD_GROUP0 = 10016,
    CMD_SET_STATION = 11002,
    CMD_SET_PASSWORDS = 11003,
    CMD_CALIBRATION_SCALE = 12052,
    CMD_CALIBRATION_FACTOR = 12100,
    CMD_LAST_DIGITAL_RESET = 13004,
};

enum FenwitBatchId : int {
    BATCH_CONNECT = 30000,
    BATCH_PROFILE = 30001,
    BATCH_QUERY_SETUP = 30010,
    BATCH_QUERY_ANALOG = 30011,
    BATCH_QUERY_DIGITAL = 30012,
    BATCH_QUERY_RELAY = 30013,
    BATCH_MODULE = 30040,
    BATCH_VERSION = 10001,
    BATCH_STATUS = 10012,
    BATCH_INIT = 10013,
    BATCH_SETUP_ROWS = 10011,
    BATCH_RECORDS = 10014,
    BATCH_CALIBRATION = 12070,
    BATCH_RELAY_1 = 15021,
    BATCH_RELAY_2 = 15022,
    BATCH_SINGLE = 40000,
};

// A reply that reports a refusal or brings nothing: "fail" in any letter case, the credential
// refused, or no bytes at all.
bool ReplyFailed(const std::string& reply);

// The two-digit channel codes of AD01 to AD04 under profile 0 to 5.
const std::vector<std::string>& ProfileChannelCodes(int profile);
// The profile that a CHEACK3 reply's AD01 to AD04 codes match, else ProfileInvalid.
int RecogniseProfile(const std::string& reply);
// The four channel commands that write a profile's map (ids 12001 to 12004); none for a value
// outside 0 to 5.
std::vector<BatchCommand> ProfileChannelCommands(int profile);
// "Checking...", "Invalid Profile", "" or "Profile 1" to "Profile 6".
std::string ProfileText(int profile);

// The link to the module, command mode, station mode and the five reads of the module page.
std::vector<BatchCommand> WifiReadCommands();
