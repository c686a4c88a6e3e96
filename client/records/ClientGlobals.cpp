/*
 * Defines the client's shared records and flags in their starting state, with three lookups over
 * them. An analog name is found in two steps: the device list gives the logger's type name, and
 * that name selects the definition in g_DeviceTypes. These two steps take no lock, so the tables
 * must not change meanwhile.
 */
#include "client/records/ClientGlobals.h"

#include <cstdio>

Guarded<std::map<std::string, RelayCommand>> RelayCommandMap;
Guarded<std::set<std::string>> g_AnsweredDevices;
Guarded<std::map<std::string, bool>> g_PollBusy;
Guarded<std::deque<std::string>> AlarmMailQueue;

std::map<std::string, DeviceEntry> g_HistoryQueryDevices;
std::map<std::string, DeviceEntry> g_LiveCheckDevices;
std::vector<DeviceInfo> g_NetDeviceList;
std::map<std::string, DeviceTypeDef> g_DeviceTypes;
std::map<std::string, ChannelCofactor> ChannelCofactorMap;
std::array<std::vector<RecvMsgStruct>, 10> g_RecvMsgLists;
std::mutex g_RecvMsgListsMutex;

std::atomic<bool> g_LinkStopped{true};
std::atomic<bool> g_PassiveLinkRunning{false};
std::atomic<bool> g_ActiveLinkRunning{false};
std::atomic<bool> g_LiveCheckRunning{false};
std::atomic<bool> g_RelaySenderIdle{true};
std::atomic<bool> HistoryDownloadIdle{true};
std::atomic<bool> LiveFramesBlocked{false};
std::atomic<bool> g_CentreLoggedIn{false};
std::atomic<int> CurrentHistoryProfile{0};
std::atomic<int> HistoryQueryKind{0};
std::atomic<bool> ListCofactorEnabled{false};

bool TakeAlarmMail(std::string& text) {
    // With an empty queue, text keeps its old value. Otherwise the string is moved out before
    // pop_front destroys its slot.
    return AlarmMailQueue.With([&](std::deque<std::string>& queue) {
        if (queue.empty())
            return false;
        text = std::move(queue.front());
        queue.pop_front();
        return true;
    });
}

const DeviceTypeDef* FindCentreDeviceType(const std::string& deviceId) {
    std::string type;
    for (const DeviceInfo& info : g_NetDeviceList) {
        if (!info.GSM_ID.empty() && info.GSM_ID == deviceId) {
            type = info.GSM_TYPE;
            break;
        }
    }
    auto it = g_DeviceTypes.find(type);
    // The pointer leads into g_DeviceTypes itself: adding other types leaves it valid, erasing
    // this one or clearing the map does not.
    return it == g_DeviceTypes.end() ? nullptr : &it->second;
}

std::string GetCentreAnalogName(const std::string& deviceId, const std::string& channelCode) {
    const DeviceTypeDef* type = FindCentreDeviceType(deviceId);
    if (!type)
        return {};
    const DeviceTypeDef& def = *type;
    // Only A00..A14 are named, although a type holds 29 analog names.
    for (int n = 0; n <= 14; ++n) {
        if (def.m_enable[DeviceTypeDef::AnalogBase + n] == 0)
            continue;
        char code[8];
        // 3 gives "A03", and the match is exact, so a caller asking for "A3" gets an empty name.
        std::snprintf(code, sizeof code, "A%02d", n);
        if (channelCode == code)
            return def.m_names[DeviceTypeDef::AnalogBase + n];
    }
    return {};
}
