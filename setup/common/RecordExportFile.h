// The text file a range download writes: one line per record frame, "<line number>:<frame>",
// each ended by CR LF.
#pragma once

#include <string>

class RecordExportFile {
public:
    // "<id>_<yymmdd>.txt" for one day, "<id>_<start>_<end>.txt" for several.
    static std::string ProposedName(const std::string& deviceId, const std::string& start,
                                    const std::string& end);
    // Appends the line; `truncate` empties the file first. False when it was not written whole.
    static bool AppendLine(const std::string& path, int number, const std::string& frame,
                           bool truncate = false);
};
