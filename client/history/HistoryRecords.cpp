/*
 * Turns record files into lines and a record line into the text cells of one list row.
 * ReadRecordLines splits the file; DirectListRow and ServerListRow each build a row from one line,
 * starting with the same four leading cells. Cells go under columns by position alone, so adding
 * or dropping one shifts all the later cells of that row under the wrong headings.
 */
#include "client/history/HistoryRecords.h"

#include "client/book/AddressBook.h"
#include "client/link/DeviceFrame.h"
#include "client/link/FrameText.h"
#include "client/link/RecordDownload.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"

#include <cstdio>

namespace {

constexpr const char* kNull = "NULL";

// Pads the number to two digits to match the keys in the line: 'A' and 3 give "A03".
std::string Code(char letter, int n) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%02d", letter, n);
    return code;
}

std::string OrNull(std::string value) {
    return value.empty() ? std::string(kNull) : value;
}

// The value of "<code>:" in the line, "NULL" when empty.
std::string KeyCell(const std::string& line, const std::string& code) {
    return OrNull(ExtractKeyValue(line, code + ":"));
}

// Character n (from 1) of a value that holds one state per character, "NULL" beyond its end.
std::string StateCell(const std::string& states, int n) {
    return n >= 1 && static_cast<std::size_t>(n) <= states.size()
               ? states.substr(static_cast<std::size_t>(n - 1), 1)
               : std::string(kNull);
}

// The first cells of both column sets: header, client code, device ID, device name.
void LeadingCells(const std::string& line, std::vector<std::string>& cells) {
    // Skips the first character and takes up to three after it. The size test keeps substr from
    // throwing on an empty line.
    cells.push_back(line.size() > 1 ? line.substr(1, 3) : std::string());
    cells.push_back(DeviceDisplayCode(ExtractBetween(line, ",", ";")));
    const std::string id = ExtractFrameId(line);
    cells.push_back(id);
    cells.push_back(OrNull(GetDeviceBookName(id)));
}

// Unlike the value cells, a missing or unreadable time gives an empty cell, not "NULL".
std::string UploadTimeCell(const std::string& line) {
    const std::optional<std::time_t> at = RecordLineTime(line);
    return at ? plat::FormatLocalTime("%d-%m-%Y %H:%M:%S", *at) : std::string();
}

} // namespace

std::vector<std::string> ReadRecordLines(const std::string& path, bool* opened) {
    std::vector<std::string> lines;
    std::string bytes;
    const bool read = plat::IsRegularFile(path) && plat::ReadFile(path, bytes);
    if (opened)
        *opened = read;
    std::size_t pos = 0;
    // A last line without a line end is still returned, and a line end at the very end of the file
    // adds no empty line after it. Empty lines in between are kept as empty strings.
    while (read && pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::size_t cut = end;
        // Drops every CR before the LF, so "abc" CR CR LF gives "abc"; stopping at pos keeps the
        // cut inside the current line.
        while (cut > pos && bytes[cut - 1] == '\r')
            --cut;
        lines.push_back(bytes.substr(pos, cut - pos));
        pos = end + 1;
    }
    return lines;
}

bool HasRecordTime(const std::string& line) {
    return line.find("TM:") != std::string::npos;
}

std::optional<std::time_t> RecordLineTime(const std::string& line) {
    if (!HasRecordTime(line))
        return std::nullopt;
    return RecordLocalTime(ExtractKeyValue(line, "TM:"));
}

// The cells add up to the column count: 4 leading, 1 time, 11 A values, 8 P values, 11 digital and
// 4 relay states make 39.
std::vector<std::string> DirectListRow(const std::string& line) {
    std::vector<std::string> cells;
    LeadingCells(line, cells);
    cells.push_back(UploadTimeCell(line));
    for (int n = 1; n <= 11; ++n)
        cells.push_back(KeyCell(line, Code('A', n)));
    for (int n = 1; n <= 8; ++n)
        cells.push_back(KeyCell(line, Code('P', n)));
    const std::string digital = ExtractKeyValue(line, "K01:");
    for (int n = 1; n <= 11; ++n)
        cells.push_back(StateCell(digital, n));
    const std::string relays = ExtractKeyValue(line, "O01:");
    for (int n = 1; n <= 4; ++n)
        cells.push_back(StateCell(relays, n));
    return cells;
}

// The count must stay at 55: 4 leading, 4 around the upload time, 15 A values, 7 P values, 17
// digital states, 5 relay states and 3 closing cells.
std::vector<std::string> ServerListRow(const std::string& line) {
    std::vector<std::string> cells;
    LeadingCells(line, cells);
    // A record reply carries no device type, voltage, arrival time or AC values.
    cells.push_back(kNull);
    cells.push_back(kNull);
    cells.push_back(UploadTimeCell(line));
    cells.push_back(kNull);
    for (int n = 0; n <= 14; ++n)
        cells.push_back(KeyCell(line, Code('A', n)));
    for (int n = 0; n <= 6; ++n)
        cells.push_back(KeyCell(line, Code('P', n)));
    // The digital and relay states come as one character per channel from channel 1 on.
    const std::string digital = ExtractKeyValue(line, "K01:");
    // Channel 0 has no character in the value, so StateCell gives "NULL" for it. With "101",
    // channels 1 to 3 show 1, 0 and 1, and 4 to 16 show "NULL".
    for (int n = 0; n <= 16; ++n)
        cells.push_back(StateCell(digital, n));
    const std::string relays = ExtractKeyValue(line, "O01:");
    for (int n = 0; n <= 4; ++n)
        cells.push_back(StateCell(relays, n));
    for (int n = 0; n < 3; ++n)
        cells.push_back(kNull);
    return cells;
}
