// What the main window asks of the Wi-Fi module page and the device pages. The pages register
// these when they are built; a missing one does nothing (the defaults below).
#pragma once

#include <functional>
#include <string>

namespace plat {
class Window;
}

struct KelmarPageHooks {
    // The module page's reply parser: -1 for a reply it cannot read.
    std::function<int(int commandId, const std::string& reply)> parseModuleReply;
    std::function<void()> clearWifiPage;
    // After the work mode was accepted: first work status, parameters on, first Wi-Fi mode.
    std::function<void()> resetWifiModeControls;
    // Empties every device page (a fresh logger behind the link).
    std::function<void()> clearDevicePages;
    // The device pages' current tab (0 general, 2 sensor input, 3 digital and pulse, ...).
    std::function<int()> currentTab;
    // The connected logger's id and model, for the pages that show or depend on them.
    std::function<void(const std::string& deviceId)> setDeviceId;
    std::function<void(const std::string& modelName)> setModelName;
    // The main window's held Check, Clear and Ver buttons: the current device page's enquiry,
    // emptying the current device page, the batch list or the record page, and the first tab.
    std::function<void()> enquireCurrentPage;
    std::function<void()> clearCurrentDevicePage;
    std::function<void()> clearBatchList;
    std::function<void()> clearRecordPage;
    std::function<void()> showFirstTab;
    // The batch page's judgement of a row's reply.
    std::function<void(const std::string& reply)> onBatchReply;
    // The serial link went away: whatever waits for a reply gets none.
    std::function<void()> onLinkLost;
    // The command under `commandId` got no answer in time (a batch row after its own limit).
    std::function<void(int commandId)> onNoAnswer;
    // "Stop" ended the command under `commandId` (a batch at once, any other at the next tick):
    // whoever waits for its answer waits no more.
    std::function<void(int commandId)> onStopped;
    // The command id of the run that holds the link (a record download or query, a batch), 0
    // when none: no other command may go out meanwhile.
    std::function<int()> runningCommand;
    // The container of the device pages receives WM_PAGE_REPLY, the record page WM_RECORD_REPLY.
    plat::Window* pageContainer = nullptr;
    plat::Window* recordPage = nullptr;
};
