// State that the main window, the dispatcher and the pages of KelmarTool share.
#pragma once

#include "setup/common/AddressBookRecord.h"
#include "setup/common/LastCommandMap.h"
#include "setup/common/ManualEvent.h"
#include "setup/common/NetDeviceRecord.h"
#include "setup/kelmar/BatchQueue.h"

#include <atomic>
#include <map>
#include <string>

// Set by every sender before it hands a text to the main window (the batch worker included).
extern std::atomic<int> g_CurrentCommandId;
extern LastCommandMap g_LastCommandMap;
// While non-zero the progress timer keeps waiting (UI thread only).
extern int g_ChainedCommandCount;
// The batch shows one progress for all its rows.
extern std::atomic<bool> g_BatchProgressShown;
// Module reads still to be sent, lowest id first (UI thread only).
extern std::map<int, std::string> g_WifiReadQueue;
extern std::string g_WifiReplyBuffer;
// The address book by device ID (UI thread only).
extern std::map<std::string, AddressBookRecord> g_AddressBook;
extern std::string g_SelectedDeviceId;
// The tab enquiries already sent since the last connection: the enquiry text and the tab index
// as key, the enquiry text as value.
extern std::map<std::string, std::string> g_EnquiryCache;
// The main window's width at creation / 1024; list pages scale their columns by it.
extern double g_DisplayScale;
extern int g_ScreenDpi;
// Network modules to configure over the datagram path; nothing in the tool fills it.
extern std::map<std::string, NetDeviceRecord> g_ModuleList;
// The batch run's commands still to send, and the event that lets its worker send the next.
extern BatchQueue g_BatchQueue;
extern ManualEvent g_BatchEvent;
// The records written in the current range download: record time to line number (UI thread).
extern std::map<std::string, int> g_DownloadedRecordTimes;
