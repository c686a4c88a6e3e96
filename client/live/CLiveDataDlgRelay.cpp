// The live view's relay commands: queuing a command from a relay LED row, and the relay
// results that come back from the sender.
#include "client/live/CLiveDataDlg.h"

#include "client/book/AddressBook.h"
#include "client/link/RelayCommandSender.h"
#include "client/live/CCmdManagerDlg.h"
#include "client/live/CRelayOctrlMgDlg.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "platform/ui/Prompt.h"

#include <cstdlib>

namespace {

// The relay whose state a reply reports: the number in the code's last two characters.
int RelayNumber(const std::string& code) {
    // "O12" is cut to "12" and gives 12. Text that does not begin with a number gives 0, which the
    // state lookup in OnRelayResult turns into an empty state.
    return std::atoi(code.size() > 2 ? code.substr(code.size() - 2).c_str() : code.c_str());
}

} // namespace

// Pending means an entry exists in the map under this device ID, whatever its m_status says.
// QueueRelayCommand relies on this to hold a device to one command at a time.
bool CLiveDataDlg::HasPendingRelayCommand(const std::string& deviceId) const {
    return RelayCommandMap.With(
        [&](const std::map<std::string, RelayCommand>& map) { return map.count(deviceId) != 0; });
}

// Takes the row's settings by value before the modal dialog opens, so the command goes to the
// relay the user picked even if the table or the current profile changes while the dialog is up.
void CLiveDataDlg::RelayCommandOnLedRow(int row) {
    const LedCellConfig led =
        LedCellTable[static_cast<std::size_t>(CurrentLiveProfile)][static_cast<std::size_t>(row)];
    CRelayOctrlMgDlg dialog(this);
    if (dialog.DoModal() != plat::IDOK)
        return;
    if (dialog.m_choice == CRelayOctrlMgDlg::Manage) {
        CCmdManagerDlg manager(this);
        manager.DoModal();
        return;
    }
    // Past this test the choice is On or Off, which is why the call below can send 0 for whatever
    // is not On.
    if (dialog.m_choice != CRelayOctrlMgDlg::On && dialog.m_choice != CRelayOctrlMgDlg::Off)
        return;
    // Tested after the dialog, so the command manager can still be opened while the link is
    // stopped.
    if (g_LinkStopped.load()) {
        plat::MessageBox(this, "Click \"Connect\" to start receiving data.");
        return;
    }
    QueueRelayCommand(led.m_deviceId, led.m_channelId, dialog.m_choice == CRelayOctrlMgDlg::On ? 1 : 0);
}

// Returns true only when a command was put in RelayCommandMap; both refusals show a message first.
// Nothing is sent from here, the entry just waits in the map with status Wait.
bool CLiveDataDlg::QueueRelayCommand(const std::string& deviceId, const std::string& channelCode,
                                     int command) {
    if (HasPendingRelayCommand(deviceId)) {
        plat::MessageBox(
            this, "Another Command is running. Only one command is supported for any device ID at a time.");
        return false;
    }
    RelayCommand entry;
    bool found = false;
    {
        // The inner block drops the hold on the book before the message box below can wait for the
        // user.
        auto book = g_DeviceBook.Lock();
        for (std::size_t i = 0; i < book->Count(); ++i)
            if (book->Id[i] == deviceId) {
                entry.m_setupPassword = book->SetupPassword[i];
                entry.m_deviceIp = book->DeviceIp[i];
                entry.m_devicePort = book->DevicePort[i];
                entry.m_dataType = book->DataType[i];
                found = true;
                break;
            }
    }
    if (!found) {
        plat::MessageBox(this, "Please configuration this device in device manager page.");
        return false;
    }
    entry.m_deviceId = deviceId;
    entry.m_channelCode = channelCode;
    // The relay is the last character of the channel code. The empty test matters because size() -
    // 1 would wrap around and substr would throw. Code "O02" with command 1 gives the password
    // followed by "#O2:1#".
    const std::string relay =
        channelCode.empty() ? std::string() : channelCode.substr(channelCode.size() - 1);
    entry.m_commandText = entry.m_setupPassword + "#O" + relay + ":" + std::to_string(command) + "#";
    entry.m_status = RelayCommand::Wait;
    entry.m_command = command;
    // The entry is filled in completely before it is copied into the map, so nobody reading the
    // map finds a half-built command. The device ID is the key, so a second entry for the same
    // device would replace the first.
    RelayCommandMap.With([&](std::map<std::string, RelayCommand>& map) { map[deviceId] = entry; });
    return true;
}

void CLiveDataDlg::OnRelayResult(const RelayReplyPoint& result) {
    const RelayReplyPoint point = result;
    if (point.m_value.empty())
        return;
    // The states follow the first "O:"; a reply without one says nothing about the relays.
    const std::size_t at = point.m_value.find("O:");
    if (at == std::string::npos)
        return;
    // At most four states are taken, one character per relay, and a shorter reply gives a shorter
    // string. With "O:0100", relay 2 reads "1", while relay 5 is out of range and reads as empty.
    const std::string states = point.m_value.substr(at + 2, 4);
    auto state = [&states](int n) {
        return n >= 1 && n <= static_cast<int>(states.size())
                   ? states.substr(static_cast<std::size_t>(n - 1), 1)
                   : std::string();
    };
    // The command's own logger, not an ID read out of the reply.
    const std::string& deviceId = point.m_deviceId;
    // All ten profiles are visited, not just the one on display, so a hidden page already has the
    // new states when the user turns to it.
    for (int p = 0; p < 10; ++p) {
        if (ProfileDisplayModes[static_cast<std::size_t>(p)] == ModeHmi)
            HmiRelayResult(p, deviceId, point, states);
        if (ProfileDisplayModes[static_cast<std::size_t>(p)] != ModeSplit)
            continue;
        for (int k = 0; k < 9; ++k) {
            LedCellConfig& led = LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            // Only rows tied to this device whose channel ID starts with 'O' take a relay state;
            // the others keep their reading.
            if (led.m_deviceId != deviceId || led.m_channelId.empty() || led.m_channelId[0] != 'O')
                continue;
            // For channel "O02" and states "0100" the value becomes "1" and the lamp RelayOn. A
            // relay the reply does not cover gets an empty value and NoReading, so an old state is
            // not left standing.
            led.m_value = state(RelayNumber(led.m_channelId));
            led.m_time = point.m_time;
            led.m_date = point.m_date;
            led.m_lampState = led.m_value.empty()  ? LedCellConfig::NoReading
                              : led.m_value == "0" ? LedCellConfig::Normal
                                                   : LedCellConfig::RelayOn;
            // Only the profile on display is redrawn. The rectangle is shrunk by a pixel on each
            // side to stay well inside the row's frame.
            if (p == CurrentLiveProfile && !led.m_deviceId.empty()) {
                plat::Rect r = LedRowRect(k);
                r.Inflate(-1, -1);
                RedrawRect(r);
            }
        }
    }
}

void CLiveDataDlg::OnRelayFailed(unsigned failure, const RelayReplyPoint& point) {
    // Told without holding the sender: the box waits for the person, the sender does not.
    std::string text;
    switch (failure) {
    case RelayRefused:
        // The device's own words are shown when the reply carried some, the fixed text otherwise.
        text = "Relay command to device " + point.m_deviceId +
               " failed: " + (point.m_value.empty() ? std::string("Set fail!") : point.m_value);
        break;
    case RelayNoReply:
        text = "Relay command to device " + point.m_deviceId + ": no answer from the device.";
        break;
    case RelayNoConnection:
        text = "Relay command to device " + point.m_deviceId + ": the device cannot be reached.";
        break;
    default:
        // A failure code not listed above shows nothing, rather than an empty box.
        return;
    }
    plat::MessageBoxAsync(text);
}
