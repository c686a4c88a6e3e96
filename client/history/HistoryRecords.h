// The record lines of Tmp_Query.txt and of .log files as the history view reads them, and the
// cells of one record line under each of the data list's two column sets (ListingColumns.h).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

// The lines of a text file, each without its line end: a line of the query file is a record
// reply exactly as received, followed by CR CR LF. `opened` tells whether the file could be
// read at all.
std::vector<std::string> ReadRecordLines(const std::string& path, bool* opened = nullptr);

// The local time of a record line's "TM:" value, in any form a download carries (10, 12, 16 or
// 19 characters); nullopt without "TM:" or with a value that cannot be read.
std::optional<std::time_t> RecordLineTime(const std::string& line);
bool HasRecordTime(const std::string& line);

// The cells of a record line under the direct run mode's 39 columns and under the server run
// mode's 55, each cell under the column that names it ("NULL" where the line has no value).
std::vector<std::string> DirectListRow(const std::string& line);
std::vector<std::string> ServerListRow(const std::string& line);
