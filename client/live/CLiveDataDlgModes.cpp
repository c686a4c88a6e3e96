// The live view's display modes: showing a profile in its mode, the toolbar of each mode,
// resetting and rebuilding the profiles from their files, and emptying a profile's data.
#include "client/live/CLiveDataDlg.h"

#include "client/charts/ReadChartIni.h"
#include "client/records/ChartSlot.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "platform/ui/ImageButton.h"

#include <QTableWidget>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

const int kToolbarButtons[] = {CLiveDataDlg::IDC_ALARM_VOICE, CLiveDataDlg::IDC_RESET,
                               CLiveDataDlg::IDC_LIVE_CHECK,  CLiveDataDlg::IDC_CELL_SETTINGS,
                               CLiveDataDlg::IDC_SNAPSHOT,    CLiveDataDlg::IDC_HMI_BACKGROUND,
                               CLiveDataDlg::IDC_HMI_ADD,     CLiveDataDlg::IDC_HMI_MOVE,
                               CLiveDataDlg::IDC_SPLIT_STYLE, CLiveDataDlg::IDC_DISPLAY_MODE};

// The toolbar of a display mode from the right edge, without the Live Check button that the
// active link mode puts in front.
std::vector<int> ToolbarOf(int mode) {
    using D = CLiveDataDlg;
    switch (mode) {
    case ModeSplit:
        return {D::IDC_ALARM_VOICE,   D::IDC_RESET,       D::IDC_SNAPSHOT,
                D::IDC_CELL_SETTINGS, D::IDC_SPLIT_STYLE, D::IDC_DISPLAY_MODE};
    case ModeHmi:
        return {D::IDC_ALARM_VOICE, D::IDC_RESET,          D::IDC_SNAPSHOT,    D::IDC_HMI_MOVE,
                D::IDC_HMI_ADD,     D::IDC_HMI_BACKGROUND, D::IDC_DISPLAY_MODE};
    case ModeChart:
    case ModeListing:
        return {D::IDC_ALARM_VOICE, D::IDC_RESET, D::IDC_SNAPSHOT, D::IDC_DISPLAY_MODE};
    default:
        return {};
    }
}

} // namespace

void CLiveDataDlg::ShowProfile(int profile) {
    UpdateProfileButtons(profile);
    switch (ProfileDisplayModes[static_cast<std::size_t>(profile)]) {
    case ModeSplit:
        ReloadPanes();
        break;
    case ModeHmi:
        RedrawNow();
        break;
    case ModeChart:
        ReloadChartGraphics();
        RedrawNow();
        break;
    case ModeListing:
        RedrawNow();
        ShowListingControls(true);
        break;
    case ModeNone:
        RedrawNow();
        break;
    default:
        break;
    }
}

void CLiveDataDlg::HideToolbarButtons() {
    for (int id : kToolbarButtons)
        ShowItem(id, false);
}

void CLiveDataDlg::HideEditorButtons() {
    for (int id : {IDC_HMI_ADD, IDC_HMI_BACKGROUND, IDC_HMI_MOVE, IDC_LIVE_CHECK})
        ShowItem(id, false);
}

void CLiveDataDlg::LayoutProfileToolbar(int profile) {
    HideToolbarButtons();
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(profile)];
    std::vector<int> buttons;
    if (mode == ModeNone) {
        buttons = {IDC_DISPLAY_MODE};
    } else {
        buttons = ToolbarOf(mode);
        if (!buttons.empty() && g_Settings.LinkMode == 1)
            buttons.insert(buttons.begin(), IDC_LIVE_CHECK);
    }
    for (std::size_t k = 0; k < buttons.size() && k < m_toolbarSlots.size(); ++k) {
        MoveItem(buttons[k], m_toolbarSlots[k].ToQRect());
        ShowItem(buttons[k], true);
    }
}

void CLiveDataDlg::ResetModeState(int mode) {
    switch (mode) {
    case ModeSplit: {
        for (int p = 9; p >= 0; --p) {
            CurrentLiveProfile = p;
            for (int n = 8; n >= 0; --n) {
                ChartSlotConfig[static_cast<std::size_t>(p)][static_cast<std::size_t>(n)].m_alarmState = 0;
                ReadChartIni(m_chartPanes[static_cast<std::size_t>(n)], p, n);
                LedCellConfig& led = LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(n)];
                led.m_deviceId.clear();
                led.m_deviceName.clear();
                led.m_channelId.clear();
                led.m_value.clear();
                led.m_channelAlarm = "-1";
                led.m_lampState = LedCellConfig::Reset;
                ReadLedCellSettings(p, n);
            }
            ReadPageStyle();
            LiveZoomFlags[static_cast<std::size_t>(p)] = -1;
        }
        m_paneFollow.fill(1);
        for (int k = 0; k < 9; ++k)
            ReadChartIni(m_chartPanes[static_cast<std::size_t>(k)], 0, k);
        if (!(m_screenWidth > 800 && m_screenHeight > 600)) {
            // A small screen has no room for nine panes.
            m_defaultPageStyle = "2";
            for (std::string& style : SplitStyleTable)
                if (std::atoi(style.c_str()) > 2)
                    style = m_defaultPageStyle;
        }
        break;
    }
    case ModeListing:
        ResetListingSelection();
        RemoveListingColumns();
        break;
    default:
        break;
    }
}

void CLiveDataDlg::RebuildProfiles(int runMode) {
    (void)runMode;
    for (int mode = ModeSplit; mode <= ModeListing; ++mode)
        ResetModeState(mode);
    ClearListingRows();
    InitListingColumns();
    for (int p = 0; p < 10; ++p) {
        if (ProfileDisplayModes[static_cast<std::size_t>(p)] == ModeListing) {
            FillListingDeviceList();
            LoadListingSelection(p);
            ++ListingProfileCount();
        }
    }
    CurrentLiveProfile = 0;
}

void CLiveDataDlg::ReloadDisplayModes() {
    for (int p = 0; p < 10; ++p)
        ProfileDisplayModes[static_cast<std::size_t>(p)] = ReadChartMode(p);
}

void CLiveDataDlg::RefreshHmiElementNames(int source) {
    (void)source;
}

// ---------------------------------------------------------------- clearing

void CLiveDataDlg::ClearPaneData(int profile) {
    for (int k = 0; k < 9; ++k) {
        std::lock_guard lock(LiveDataMutex);
        LivePaneData[static_cast<std::size_t>(profile)][static_cast<std::size_t>(k)].clear();
        HistoryPaneData[static_cast<std::size_t>(profile)][static_cast<std::size_t>(k)].clear();
    }
}

void CLiveDataDlg::ClearElementData(int profile) {
    (void)profile;
}

void CLiveDataDlg::ClearChartSamples(int profile) {
    (void)profile;
}

void CLiveDataDlg::ClearChartChannels(int profile) {
    (void)profile;
}

void CLiveDataDlg::ClearAllProfileData() {
    for (int p = 0; p < 10; ++p) {
        switch (ProfileDisplayModes[static_cast<std::size_t>(p)]) {
        case ModeSplit:
            ClearPaneData(p);
            break;
        case ModeHmi:
            ClearElementData(p);
            break;
        case ModeListing:
            ResetListingSelection();
            ClearListingRows();
            break;
        default:
            break;
        }
    }
}

void CLiveDataDlg::ReloadChartGraphics() {}

void CLiveDataDlg::LoadChartGraphicsSettings(int profile) {
    (void)profile;
}

void CLiveDataDlg::ReloadChartGraphicsSettings() {
    for (int p = 0; p < 10; ++p)
        if (ProfileDisplayModes[static_cast<std::size_t>(p)] == ModeChart)
            LoadChartGraphicsSettings(p);
}

void CLiveDataDlg::ResetChartGraphicsBlocks() {}

void CLiveDataDlg::DeleteChartGraphicsFiles(const std::string& name) {
    (void)name;
}
