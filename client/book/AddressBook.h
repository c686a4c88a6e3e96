// The device address book: addressbook.xml (one Records element per logger) and
// devicDataInfo.xml (the names of each logger's channels), both in the program folder, loaded
// into global tables, with the look-ups by device ID that the whole client uses.
//
// Locking: every global below is a Guarded value with a mutex of its own. Read a table with
//     { auto book = g_DeviceBook.Lock(); for (std::size_t i = 0; i < book->Count(); ++i) ... }
// or take a copy with CopyDeviceBook(). Never call a function of this file while holding one
// of these locks (they take the locks themselves and the mutexes are not recursive). The loads
// build a new table and swap it in under the lock, so a reader never sees half a table.
#pragma once

#include "client/records/CentreUdpPeer.h"
#include "client/records/ChannelBook.h"
#include "client/records/DeviceBook.h"
#include "client/records/DeviceChannelNames.h"
#include "client/records/TextTriple.h"
#include "platform/ui/TextCodec.h"
#include "shared/util/Guarded.h"

#include <string>
#include <vector>

extern Guarded<DeviceBook> g_DeviceBook;
extern Guarded<ChannelBook> g_ChannelBook;
// The channel lists of the device last picked by SelectChannelBookEntry.
extern Guarded<DeviceChannelNames> g_SelectedChannelNames;
// Channel names of the device picked in a device selector, in code order; filled by whoever
// picks (configuration page, element dialogs).
extern Guarded<std::vector<std::string>> g_AnalogNameList;
extern Guarded<std::vector<std::string>> g_DigitalNameList;
extern Guarded<std::vector<std::string>> g_PulseNameList;
extern Guarded<std::vector<std::string>> g_RelayNameList;
// Full paths of the two files; empty until SetDeviceBookFile / SetChannelBookFile.
extern Guarded<std::string> g_DeviceBookPath;
extern Guarded<std::string> g_ChannelBookPath;

std::string GetProgramFolder();
// Write the program folder into `folder` and set the file's path to it and `fileName`.
void SetDeviceBookFile(std::string& folder, const std::string& fileName);
void SetChannelBookFile(std::string& folder, const std::string& fileName);

// Replace the table by the file's content; a missing or unreadable file gives an empty table.
void LoadDeviceBook();
void LoadChannelBook();

// Read the file afresh and look for a Records element whose first attribute equals `id`.
bool DeviceBookHasId(const std::string& id);
bool ChannelBookHasId(const std::string& id);

// The writers re-read the file, change it, write it whole (or not at all) and reload the
// table. False when nothing was written: the ID test failed (with its message), the file
// could not be read or has no root, the entry was not found, or sealing or writing failed.
bool AddDeviceBookEntry(const std::string& id, const std::string& name, const std::string& dataType,
                        const std::string& setupPassword, const std::string& enquiryPassword,
                        const std::string& ip, const std::string& port);
bool ModifyDeviceBookEntry(const std::string& id, const std::string& name, const std::string& dataType,
                           const std::string& setupPassword, const std::string& enquiryPassword,
                           const std::string& ip, const std::string& port);
// Only the ID is used.
// Why the writers leave addressbook.xml alone: its path and what kept it from being read (the
// parser's words and where it stopped, or the missing root). Empty when the file loads, or holds
// nothing yet and an Add would start it.
std::string DeviceBookReadProblem();
// A row of addressbook.xml that no logger's frames can match: an empty ID, or one holding a
// character a frame cannot carry (":", ",", "#", ";", a blank). Such rows stay in the file as
// they are; those without an ID are not in the table.
struct DeviceBookRowProblem {
    int row = 0; // 1 for the first Records element
    std::string id;
    std::string name;
    std::string why;
    bool operator==(const DeviceBookRowProblem&) const = default;
};
std::vector<DeviceBookRowProblem> DeviceBookRowProblems();
// What the person is told of them; empty when there are none.
std::string DeviceBookRowProblemText(const std::vector<DeviceBookRowProblem>& problems);
bool DeleteDeviceBookEntry(const std::string& id, const std::string& name, const std::string& dataType,
                           const std::string& setupPassword, const std::string& enquiryPassword,
                           const std::string& ip, const std::string& port);
// Adds the default lists (each channel named by its code) without looking for the ID first.
bool AddChannelBookEntry(const std::string& id);
bool ModifyChannelBookEntry(const DeviceChannelNames& names);
// True also when there was no entry to remove.
bool DeleteChannelBookEntry(const std::string& id);

// Look-ups in the tables in memory; the first row with the ID counts.
std::string GetDeviceBookName(const std::string& id);
std::string GetDeviceBookType(const std::string& id);
// Copies the device's lists into g_SelectedChannelNames; keeps the selection when the ID has
// no entry.
void SelectChannelBookEntry(const std::string& id);
DeviceChannelNames GetSelectedChannelNames();
// The name of channel `code` ("A03", "D01", "P02", "O04") of the device; empty when the device
// has no channel entry or the list has no such code.
std::string GetChannelName(const std::string& id, const std::string& code);
CentreUdpPeer GetCentreUdpAddress();

// The encoding the texts of each table are in, as its file declared it at the last load: what
// the user interface shows them by and types them in. The tables hold the file's bytes as they
// stand.
plat::TextEncoding DeviceBookEncoding();
plat::TextEncoding ChannelBookEncoding();

// A password of g_DeviceBook that this user's key could not open (the file was written by
// another user or on another machine): the table holds the sealed text as read, the writers put
// it back untouched, and no request or login may be sent with it.
bool IsUnopenedPassword(const std::string& password);

DeviceBook CopyDeviceBook();
ChannelBook CopyChannelBook();

// The lists a new logger starts with: each channel named by its code.
std::string DefaultChannelList(char letter, int count);
