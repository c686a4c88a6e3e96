// Reading the daily log back, as the store does: its records one by one, each a header line
// "-->YYYY-MM-DD hh:mm:ss" and forty "-", then the text line of the frame (source, ":", the
// frame escaped) or the lines of a hex dump, every line ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace centre {

// Takes each whole record: its time of receipt ("YYYY-MM-DD hh:mm:ss") and its first text line.
using LogRecordTaker = std::function<void(std::string_view arrival, std::string_view text)>;

// Reads the records of `bytes`, which starts at a line of a day file, and returns how many bytes
// were read: up to the end of the last whole record or line. A header whose text line has not
// come whole yet ends the reading before it; lines that belong to no record (the rest of a hex
// dump) are passed over.
std::size_t ReadLogRecords(std::string_view bytes, const LogRecordTaker& take);

// The "YYYY-MM-DD hh:mm:ss" of a header line, or empty for any other line.
std::string_view HeaderTime(std::string_view line);
// That time as local time; -1 when it is none.
std::time_t HeaderTimeValue(std::string_view arrival);
// The time of the first record of the day file at `path`; 0 when it has none (yet).
int64_t FirstRecordTime(const std::string& path);
// The frame of a record's text line: what follows its source ("address  (port):"); empty for a
// text that holds no frame (a hex dump).
std::string_view LoggedFrame(std::string_view text);

} // namespace centre
