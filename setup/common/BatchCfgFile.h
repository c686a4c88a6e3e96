// The batch setup's .cfg file: under the root DATALOG_SETUP one Records element per row ("No.",
// "Command", "COM": the command text and its id), then a DateTime element. The file is meant for
// other installations, so every command is written as its plain text; a value sealed by an
// earlier version of this program is still read.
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
// The file's bytes; empty when a row does not fit the document.
std::string BatchCfgText(const std::vector<BatchCfgRow>& rows, std::time_t when);

struct BatchCfgContents {
    std::map<int, std::string> commands; // by id, a later row of the same id replacing an earlier
    int recordsRead = 0;
    int sealedUnreadable = 0; // password rows sealed for another user or altered: left out
    std::string refusal;      // why a batch file was refused as a whole; empty otherwise
};
// False when the file does not load, is not well-formed or has no DATALOG_SETUP element, and
// when a row's id is missing or no command's (a number from 1 to 99999; then `refusal` names the row and
// nothing is kept). A row's second attribute is its command and its third its id, whatever
// their names.
bool ReadBatchCfg(const std::string& path, BatchCfgContents& contents);
// The same on the file's bytes.
bool ReadBatchCfgText(const std::string& text, BatchCfgContents& contents);
