// The batch setup's .cfg file: under the root DATALOG_SETUP one Records element per row ("No.",
// "Command", "COM": the command text and its id), then a DateTime element. A command that holds a
// password (a password setting, or a logger's own password as its credential) is kept sealed for
// the user, never in clear.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

struct BatchCfgRow {
    int id = 0;
    std::string command;
};

bool WriteBatchCfg(const std::string& path, const std::vector<BatchCfgRow>& rows, std::time_t when);

struct BatchCfgContents {
    std::map<int, std::string> commands; // by id, a later row of the same id replacing an earlier
    int recordsRead = 0;
    int sealedUnreadable = 0; // password rows sealed for another user or altered: left out
};
// False when the file does not load, is not well-formed or has no DATALOG_SETUP element. A row's
// second attribute is its command and its third its id, whatever their names.
bool ReadBatchCfg(const std::string& path, BatchCfgContents& contents);
