// Times of the loggers' stored records (yymmddHHMM, optionally with seconds) are civil times:
// they are reckoned as if they were UTC, so that no summer-time change shifts a record.
#pragma once

#include <ctime>
#include <string>

// False unless the text starts with ten digits of a real date and time (31 February is none);
// two more digits, when present, are the seconds.
bool ParseRecordTime(const std::string& text, std::time_t& out);
std::string FormatRecordTime(std::time_t t, const char* format);
// The record interval of a frame's ";D:" code: 1 = 300 s, 2 = 900 s, 3 = 1800 s, 4 = 3600 s,
// 5 = 60 s; 0 for any other code.
int RecordIntervalSeconds(int code);
