// The client's shared records and flags. Containers that worker threads touch while the UI
// thread does are Guarded; the others are filled on the UI thread before the thread that reads
// them starts. Flags are atomic.
#pragma once

#include "client/records/ChannelCofactor.h"
#include "client/records/DeviceEntry.h"
#include "client/records/DeviceInfo.h"
#include "client/records/DeviceTypeDef.h"
#include "client/records/RecvMsgStruct.h"
#include "client/records/RelayCommand.h"
#include "shared/util/Guarded.h"

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Device ID -> queued relay command. Its lock also serves the command list's delete, so there
// is no separate relay command mutex.
extern Guarded<std::map<std::string, RelayCommand>> RelayCommandMap;
// Loggers that answered the current Live Check.
extern Guarded<std::set<std::string>> g_AnsweredDevices;
// Device ID -> a poll of that logger is in progress.
extern Guarded<std::map<std::string, bool>> g_PollBusy;
// Alarm texts waiting to be mailed, oldest first.
extern Guarded<std::deque<std::string>> AlarmMailQueue;

extern std::map<std::string, DeviceEntry> g_HistoryQueryDevices;
extern std::map<std::string, DeviceEntry> g_LiveCheckDevices;
extern std::vector<DeviceInfo> g_NetDeviceList;
extern std::map<std::string, DeviceTypeDef> g_DeviceTypes;
extern std::map<std::string, ChannelCofactor> ChannelCofactorMap;
// One per history profile; the record download appends from its thread, so every access takes
// g_RecvMsgListsMutex.
extern std::array<std::vector<RecvMsgStruct>, 10> g_RecvMsgLists;
extern std::mutex g_RecvMsgListsMutex;

extern std::atomic<bool> g_LinkStopped; // true at start
extern std::atomic<bool> g_PassiveLinkRunning;
extern std::atomic<bool> g_ActiveLinkRunning;
extern std::atomic<bool> g_LiveCheckRunning;
extern std::atomic<bool> g_RelaySenderIdle;    // true at start
extern std::atomic<bool> HistoryDownloadIdle;  // true at start: no record download runs
extern std::atomic<bool> LiveFramesBlocked;    // the parser drops live frames while set
extern std::atomic<int> CurrentHistoryProfile; // 0..9
// 0 panes, 1 chart, 2 list; of the data service: 3 chart, 4 list, 5 panes.
extern std::atomic<int> HistoryQueryKind;
// The data service admits this program: its last log-in was accepted and no log-out followed.
extern std::atomic<bool> g_CentreLoggedIn;

// The live view's listing rows show channel values with their cofactor applied while set.
extern std::atomic<bool> ListCofactorEnabled;

// Takes the oldest alarm text and removes it in one step, so of the threads that mail alarm
// texts exactly one gets each; false when the queue is empty.
bool TakeAlarmMail(std::string& text);

// The data-centre type of the first logger of g_NetDeviceList with this (non-empty) ID; null
// when the logger or its type is not known.
const DeviceTypeDef* FindCentreDeviceType(const std::string& deviceId);

// The name of an analog channel A00..A14 in the data-centre type of the logger; empty when the
// logger, its type or an enabled channel of that code is not known.
std::string GetCentreAnalogName(const std::string& deviceId, const std::string& channelCode);
