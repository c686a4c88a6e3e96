// The buffer of the timed data export: while ExportCollecting is set the live view appends
// every received record to it (WriteLiveRecordToBuffer), and at each period boundary the
// export takes what has gathered. A taken buffer stays on disk until its workbook has been
// written (ConfirmExportBuffer), so a failed export keeps its records for the next period.
//
// Files in the program folder: "<seconds>.txt" the buffer, "<seconds>.taken.txt" records taken
// and not yet exported. One line per record, 55 fields each followed by ";": client code, frame
// kind, device ID, device name, device type, voltage, upload time, arrival time, A00-A14,
// P00-P06, K00-K16, O00-O04, AC1-AC3. "%", ";" and line ends inside a field are written as
// "%25", "%3B", "%0D", "%0A", so no field can shift the others.
#pragma once

#include "shared/protocol/tagdatastruct.h"

#include <atomic>
#include <string>
#include <vector>

// The export period in seconds; it also names the buffer file.
extern std::atomic<int> ExportIntervalSeconds;
// The live view appends to the buffer while set.
extern std::atomic<bool> ExportCollecting;

std::string ExportBufferPath(int seconds);
std::string ExportBufferLine(const tagdatastruct& record);
// A line of the buffer back into a record; fields beyond 55 are ignored, missing ones empty.
tagdatastruct ParseExportBufferLine(const std::string& line);

// Appends one line for the record to the buffer of ExportIntervalSeconds, creating the file.
// False when the file cannot be written.
bool WriteLiveRecordToBuffer(const tagdatastruct& record);
// Moves what the buffer holds behind what an earlier failed export left, and reads all of it.
// Appends and takes are one at a time, so a record arriving at the boundary goes either into
// this take or into the next buffer, never nowhere.
std::vector<tagdatastruct> TakeExportBuffer(int seconds);
// The taken records have been exported: they are removed.
void ConfirmExportBuffer(int seconds);
// Deletes the buffer (a new start, or Cancel); taken records not yet exported stay.
void DeleteExportBuffer(int seconds);
