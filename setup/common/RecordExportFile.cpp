/*
 * Names and writes the export text file; AppendLine opens and closes it on each call, so no handle
 * stays open between lines.
 */
#include "setup/common/RecordExportFile.h"

#include <fstream>

std::string RecordExportFile::ProposedName(const std::string& deviceId, const std::string& start,
                                           const std::string& end) {
    return start == end ? deviceId + "_" + start + ".txt" : deviceId + "_" + start + "_" + end + ".txt";
}

bool RecordExportFile::AppendLine(const std::string& path, int number, const std::string& frame,
                                  bool truncate) {
    std::ofstream file(path, std::ios::binary | (truncate ? std::ios::trunc : std::ios::app));
    file << number << ':' << frame << "\r\n";
    // Flushed before the test because a full disk may show only when the buffer is written; a
    // failed open also ends up false here.
    return static_cast<bool>(file.flush());
}
