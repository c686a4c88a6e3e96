/*
 * Defines the variables that KelmarGlobals.h declares extern, one instance for the whole program.
 * The two atomic ones can be read and written from several threads without a lock.
 */
#include "setup/kelmar/KelmarGlobals.h"

std::atomic<int> g_CurrentCommandId{0};
LastCommandMap g_LastCommandMap;
int g_ChainedCommandCount = 0;
std::atomic<bool> g_BatchProgressShown{false};
std::map<int, std::string> g_WifiReadQueue;
std::string g_WifiReplyBuffer;
std::map<std::string, AddressBookRecord> g_AddressBook;
std::string g_SelectedDeviceId;
std::map<std::string, std::string> g_EnquiryCache;
double g_DisplayScale = 1.0;
int g_ScreenDpi = 96;
std::map<std::string, NetDeviceRecord> g_ModuleList;
BatchQueue g_BatchQueue;
ManualEvent g_BatchEvent;
std::map<std::string, int> g_DownloadedRecordTimes;
