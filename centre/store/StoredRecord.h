// One logged frame, or one sample of a batch frame, as the store keeps it: the fields of the
// data service's records form ("HEADER" ... "O08"), each kept as the frame gave it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace centre {

struct StoredRecord {
    std::string header;     // frame kind without '#': "STA", "STH", "STG" or "STB"
    std::string clientCode; // the display code of the frame's three-digit code
    std::string deviceId;
    std::string voltage;
    std::string uploadTime;        // "YYYY-MM-DD hh:mm:ss", from the frame's TM (or its sample's)
    std::string arrivalTime;       // "YYYY-MM-DD hh:mm:ss", when the frame reached the centre
    std::array<std::string, 29> a; // A00..A28
    std::array<std::string, 17> p; // P00..P16
    std::array<std::string, 29> k; // K00..K28, one character each
    std::array<std::string, 9> o;  // O00..O08, one character each
};

// How far the store has caught up in one day file of a log folder: the end of the last record
// it holds. Day files are only ever appended to, so each has its own position; a name comes
// back each year, and the time of a file's first record tells the file apart from an earlier
// one of the same name.
struct LogPosition {
    std::string file;     // "Data_logs_MMDD.txt", or empty before the first record
    uint64_t offset = 0;  // bytes of that file that are stored
    int64_t fileTime = 0; // time_t of the file's first record
};

// A logger the store holds records of.
struct StoredDevice {
    std::string deviceId;
    int64_t records = 0;
    std::string firstUpload, lastUpload; // "YYYY-MM-DD hh:mm:ss"
};

} // namespace centre
