// The live view's toolbar commands: snapshot, reset, Live Check, split style, clear list,
// display mode, alarm voice and the cell settings overview.
#include "client/live/CLiveDataDlg.h"

#include "client/book/AddressBook.h"
#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/TrendSeries.h"
#include "client/hmi/CDrawElement.h"
#include "client/live/CLiveSetupKDlg.h"
#include "client/live/CSelectChartStyleDlg.h"
#include "client/live/CSelectPatternDlg.h"
#include "client/records/ChartSeries.h"
#include "client/records/ChartSlot.h"
#include "client/records/ClientGlobals.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "client/widgets/CDeleteSetup.h"
#include "client/widgets/ViewSnapshot.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QTableWidget>

#include <mutex>

namespace {} // namespace

void CLiveDataDlg::OnSnapshot() {
    SaveViewSnapshot(this, "Live_data.jpeg");
}

// Clears the current profile, and only what its display mode uses. Profile and mode are read
// before the confirmation box, so the reset applies to the page the user was asked about.
void CLiveDataDlg::OnReset() {
    const int p = CurrentLiveProfile;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    // This range test depends on ModeSplit being the lowest and ModeListing the highest of the
    // resettable modes. A mode added outside that range would return here without asking.
    if (mode < ModeSplit || mode > ModeListing)
        return;
    CDeleteSetup notice(this);
    if (notice.DoModal() != plat::IDOK)
        return;
    switch (mode) {
    case ModeSplit: {
        // The files must go before ReloadPanes runs at the end of this case, or it would read the
        // old chart settings back in.
        DeleteCellSetupFiles();
        for (int k = 0; k < 9; ++k) {
            {
                // The lock is taken anew for each pane and covers both the live and the history
                // points, so other users of the data can get in between panes.
                std::lock_guard lock(LiveDataMutex);
                LivePaneData[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)].clear();
                HistoryPaneData[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)].clear();
            }
            LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)] = LedCellConfig();
        }
        {
            std::lock_guard lock(g_RecvMsgListsMutex);
            g_RecvMsgLists[static_cast<std::size_t>(p)].clear();
        }
        SplitStyleTable[static_cast<std::size_t>(p)] = m_defaultPageStyle;
        // Comes last because it redraws the page, which by then has cleared data and the default
        // style.
        ReloadPanes();
        break;
    }
    case ModeHmi:
        m_hmiEditor.ClearHmiBackground();
        m_hmiEditor.ClearHmiPage();
        ClearElementData(p);
        break;
    case ModeChart: {
        // The title names the files to delete and the grouping decides which series are cleared,
        // so both are used before ResetCurrentProfile runs.
        DeleteChartGraphicsFiles(m_chart->Block(p).m_title);
        if (m_chart->Block(p).m_grouping == 0) {
            std::lock_guard lock(LiveDataMutex);
            LiveChartSeries[static_cast<std::size_t>(p)].clear();
        } else {
            ClearLiveChannelSeries(p);
        }
        m_chart->ResetCurrentProfile();
        m_legend->ResetCurrentProfile();
        m_legend->Redraw();
        break;
    }
    case ModeListing:
        SetChecked(IDC_SELECT_ALL, false);
        DeselectAllListingDevices();
        ClearListingRows();
        break;
    default:
        break;
    }
}

void CLiveDataDlg::OnLiveCheck() {
    if (g_Settings.LinkMode != 1) {
        plat::MessageBox(this, "Not allowed in passive mode!");
        return;
    }
    if (!g_ActiveLinkRunning.load()) {
        plat::MessageBox(this, "Click \"Connect\" to start receiving data.");
        return;
    }
    // StartLiveCheck begins by emptying g_LiveCheckDevices, so a second start is refused while a
    // check is still using that list.
    if (g_LiveCheckRunning.load()) {
        plat::MessageBox(this, "Check [STATUS] is Running.");
        return;
    }
    StartLiveCheck();
}

// Collects the device IDs the current page shows, looks each one up in the address book, and
// leaves the reachable kinds in g_LiveCheckDevices for the main window to work through. Call it
// only when no check is running, as OnLiveCheck makes sure.
void CLiveDataDlg::StartLiveCheck() {
    g_LiveCheckDevices.clear();
    const int p = CurrentLiveProfile;
    std::vector<std::string> ids;
    switch (ProfileDisplayModes[static_cast<std::size_t>(p)]) {
    case ModeSplit:
        // Unassigned cells and repeated devices are gathered as they come; the loop over the IDs
        // further down sorts them out.
        for (const ChartSlot& slot : ChartSlotConfig[static_cast<std::size_t>(p)])
            ids.push_back(slot.m_deviceId);
        for (const LedCellConfig& led : LedCellTable[static_cast<std::size_t>(p)])
            ids.push_back(led.m_deviceId);
        break;
    case ModeHmi:
        for (const auto& element : m_hmiPages[static_cast<std::size_t>(p)].elements)
            ids.push_back(element->m_deviceId);
        break;
    case ModeChart: {
        const ChartProfileBlock& block = m_chart->Block(p);
        // With grouping 0 the title is itself the device ID. Otherwise the devices are those of
        // the separate lines, taken only if the chart has a title.
        if (block.m_grouping == 0)
            ids.push_back(block.m_title);
        else if (!block.m_title.empty())
            ids.insert(ids.end(), block.m_lineIds.begin(), block.m_lineIds.end());
        break;
    }
    case ModeListing:
        for (const auto& [row, id] : ListingSelection)
            ids.push_back(id);
        break;
    default:
        break;
    }
    // Searching a copy means the shared book is not held during the nested loops.
    const DeviceBook book = CopyDeviceBook();
    for (const std::string& id : ids) {
        // Drops empty cells and devices already listed, so one shown in three cells is checked
        // once.
        if (id.empty() || g_LiveCheckDevices.count(id))
            continue;
        for (std::size_t i = 0; i < book.Count(); ++i) {
            if (book.Id[i] != id)
                continue;
            // GPRS devices are left out of the check. The search stops at the first entry with
            // this ID whether or not it was added.
            if (book.DataType[i] != "GPRS") {
                DeviceEntry entry;
                entry.m_dataType = book.DataType[i];
                entry.m_deviceId = id;
                entry.m_enquiryPassword = book.EnquiryPassword[i];
                entry.m_deviceIp = book.DeviceIp[i];
                entry.m_devicePort = book.DevicePort[i];
                entry.m_answered = 0;
                g_LiveCheckDevices[id] = entry;
            }
            break;
        }
    }
    // At least one "WIFI" device is required. Devices of other types stay in the list but do not
    // start a check by themselves.
    if (!g_LiveCheckDevices.empty() && HasWifiLiveCheckDevice()) {
        // Set before the message goes out, because SendMessage runs the handler before it returns
        // and OnLiveCheck must already see a check in progress.
        g_LiveCheckRunning = true;
        if (auto* main = qobject_cast<plat::Window*>(window()); main && main != this)
            main->SendMessage(WM_LIVE_CHECK, 0, 1);
    } else {
        plat::MessageBox(this, "No devices are connected over Ethernet!");
    }
}

bool CLiveDataDlg::HasWifiLiveCheckDevice() {
    for (const auto& [id, entry] : g_LiveCheckDevices)
        if (entry.m_dataType == "WIFI")
            return true;
    return false;
}

void CLiveDataDlg::OnSelectSplitStyle() {
    CSelectChartStyleDlg dialog(this);
    dialog.m_screenWidth = m_screenWidth;
    dialog.m_screenHeight = m_screenHeight;
    // Cancelling the dialog leaves the panes and their scroll positions alone.
    if (dialog.DoModal() == plat::IDOK)
        ReloadPanes();
}

void CLiveDataDlg::OnClearList() {
    ClearListingRows();
}

void CLiveDataDlg::OnSelectDisplayMode() {
    const int p = CurrentLiveProfile;
    CSelectPatternDlg dialog(this);
    dialog.m_displayMode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    if (dialog.DoModal() != plat::IDOK)
        return;
    switch (dialog.m_displayMode) {
    case ModeSplit:
        SwitchToSplitScreen();
        break;
    case ModeHmi:
        SwitchToHmiPage();
        break;
    case ModeChart:
        SwitchToChartGraphics();
        break;
    case ModeListing:
        // Choosing Listing again on the listing page has to end here, or the page would be counted
        // as the existing listing and refused with the message below.
        if (ProfileDisplayModes[static_cast<std::size_t>(p)] == ModeListing)
            return;
        if (ListingProfileCount() > 0) {
            plat::MessageBox(this, "Data Listing profile already exists! Only one can be enabled.");
            return;
        }
        SwitchToListing();
        break;
    default:
        break;
    }
    // Runs after the switch so the toolbar is laid out for the new mode; the early returns above
    // leave it as it was.
    LayoutProfileToolbar(CurrentLiveProfile);
}

void CLiveDataDlg::OnToggleAlarmVoice() {
    auto* button = ItemAs<plat::ImageButton>(IDC_ALARM_VOICE);
    // A sounding alarm is only silenced: the count goes to 0 and the timer stops, while
    // AudioAlarmMuted keeps its value. If sound was on, it takes another press to mute later
    // alarms.
    if (AlarmSoundCount > 0) {
        SetAlarmVoicePictures(569, 201, Qt::black);
        m_alarmVoiceTip = "Enable Audio Alarm";
        AlarmSoundCount = 0;
        KillTimer(kAlarmSoundTimer);
    } else if (!AudioAlarmMuted) {
        AudioAlarmMuted = 1;
        SetAlarmVoicePictures(202, 272, Qt::black);
        m_alarmVoiceTip = "Disable Audio Alarm";
        AlarmSoundCount = 0;
    } else {
        AudioAlarmMuted = 0;
        SetAlarmVoicePictures(569, 201, Qt::black);
        m_alarmVoiceTip = "Enable Audio Alarm";
        AlarmSoundCount = 0;
    }
    // The sound stops at once, whichever way it was switched.
    CloseAlarmWave();
    if (button)
        button->SetTooltipText(QString::fromStdString(m_alarmVoiceTip));
}

void CLiveDataDlg::OnShowCellSettings() {
    CLiveSetupKDlg dialog(this);
    dialog.m_profile = CurrentLiveProfile;
    dialog.m_screenSize = QSize(m_screenWidth, m_screenHeight);
    dialog.DoModal();
}
