// The live view's display modes: showing a profile in its mode, the toolbar of each mode,
// resetting and rebuilding the profiles from their files, and emptying a profile's data.
#include "client/live/CLiveDataDlg.h"

#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/ChartGraphicsFiles.h"
#include "client/charts/DefaultLineColours.h"
#include "client/charts/ReadChartIni.h"
#include "client/charts/TrendSeries.h"
#include "client/records/ChartSeries.h"
#include "client/records/ChartSlot.h"
#include "client/records/PointLists.h"
#include "client/records/TextNumbers.h"
#include "client/records/ViewState.h"
#include "client/settings/CIniFile.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"

#include <QTableWidget>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Moves the ten profiles through their display modes and fills or empties what each mode shows.
// RebuildProfiles resets the state of the four modes, loads the HMI and listing profiles from
// their files and leaves profile 0 current; ShowProfile then draws a single profile.
// ProfileDisplayModes has to be filled beforehand, because these methods pick their work by it.
// Chart settings are held twice, in the chart and in its legend, and are written in pairs. Pane
// and chart data are emptied under LiveDataMutex.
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

// Draws the profile but does not make it the current one. ReloadChartGraphics reads
// CurrentLiveProfile, so the caller has to set that to the same profile first.
void CLiveDataDlg::ShowProfile(int profile) {
    UpdateProfileButtons(profile);
    switch (ProfileDisplayModes[static_cast<std::size_t>(profile)]) {
    case ModeSplit:
        ReloadPanes();
        break;
    case ModeHmi:
        RedrawNow();
        m_hmiEditor.ShowHmiElements(profile, true);
        m_hmiEditor.RefreshHmiElements();
        break;
    case ModeChart:
        m_chart->m_currentProfile = profile;
        m_legend->m_shownProfile = profile;
        ShowItem(IDC_CHART, true);
        PlaceChart(m_chart->m_fillsPage[static_cast<std::size_t>(profile)] == 1);
        ReloadChartGraphics();
        InvalidateWindow(m_chart);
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
        // Entry k of the list takes slot k, so Live Check in front moves the others on by one: in
        // split mode the alarm voice button goes from slot 0 to slot 1. A mode without a list gets
        // no Live Check, and ModeNone keeps its single button in either link mode.
        buttons = ToolbarOf(mode);
        if (!buttons.empty() && g_Settings.LinkMode == 1)
            buttons.insert(buttons.begin(), IDC_LIVE_CHECK);
    }
    // Buttons beyond the last slot stay hidden, since HideToolbarButtons has hidden the whole set
    // before.
    for (std::size_t k = 0; k < buttons.size() && k < m_toolbarSlots.size(); ++k) {
        MoveItem(buttons[k], m_toolbarSlots[k].ToQRect());
        ShowItem(buttons[k], true);
    }
}

// Resets a mode's state as a whole, for whichever profiles use it, and does not look at the mode a
// profile has now.
void CLiveDataDlg::ResetModeState(int mode) {
    switch (mode) {
    case ModeSplit: {
        // Counting down leaves CurrentLiveProfile at 0. It is set on each pass because
        // ReadPageStyle is given no profile. The nine panes are shared by the ten profiles, so
        // each pass reads over the one before and profile 0 comes last.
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
                // The value "-1" is the one LedTipText shows as a blank alarm type.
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
        // Both sizes must be exceeded, so 800 x 600 and also 1024 x 600 count as small. Only
        // styles above 2 are changed: "3" becomes "2", while "1", or a text that atoi reads as 0,
        // stays.
        if (!(m_screenWidth > 800 && m_screenHeight > 600)) {
            // A small screen has no room for nine panes.
            m_defaultPageStyle = "2";
            for (std::string& style : SplitStyleTable)
                if (std::atoi(style.c_str()) > 2)
                    style = m_defaultPageStyle;
        }
        break;
    }
    case ModeHmi:
        m_hmiEditor.ResetHmiState();
        break;
    case ModeChart:
        m_chart->m_fillsPage.fill(0);
        break;
    case ModeListing:
        ResetListingSelection();
        RemoveListingColumns();
        break;
    default:
        break;
    }
}

void CLiveDataDlg::RebuildProfiles(int runMode) {
    // A page is loaded from the folder it is saved to, in the run mode in use.
    (void)runMode;
    for (int mode = ModeSplit; mode <= ModeListing; ++mode)
        ResetModeState(mode);
    // The rows are cleared before the set-up, because InitListingColumns adds the empty first row,
    // which a later clear would remove. The set-up is needed here at all because ResetModeState
    // has just taken the columns away.
    ClearListingRows();
    InitListingColumns();
    for (int p = 0; p < 10; ++p) {
        const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
        if (mode == ModeHmi) {
            CurrentLiveProfile = p;
            m_hmiEditor.LoadHmiPage(p);
        } else if (mode == ModeListing) {
            // The list has to be filled first: LoadListingSelection ticks a device by finding its
            // ID among the rows.
            FillListingDeviceList();
            LoadListingSelection(p);
            ++ListingProfileCount();
        }
    }
    CurrentLiveProfile = 0;
    m_hmiEditor.HideAllHmiElements();
}

void CLiveDataDlg::ReloadDisplayModes() {
    for (int p = 0; p < 10; ++p)
        ProfileDisplayModes[static_cast<std::size_t>(p)] = ReadChartMode(p);
}

// ---------------------------------------------------------------- clearing

void CLiveDataDlg::ClearPaneData(int profile) {
    for (int k = 0; k < 9; ++k) {
        // The lock is taken anew for each pane, so another thread can get in between two panes. A
        // thread that holds the lock still finds the live and the history points of a pane emptied
        // together.
        std::lock_guard lock(LiveDataMutex);
        LivePaneData[static_cast<std::size_t>(profile)][static_cast<std::size_t>(k)].clear();
        HistoryPaneData[static_cast<std::size_t>(profile)][static_cast<std::size_t>(k)].clear();
    }
}

void CLiveDataDlg::ClearChartSamples(int profile) {
    std::lock_guard lock(LiveDataMutex);
    LiveChartSeries[static_cast<std::size_t>(profile)].clear();
    HistoryChartSeries[static_cast<std::size_t>(profile)].clear();
}

void CLiveDataDlg::ClearChartChannels(int profile) {
    std::lock_guard lock(LiveDataMutex);
    ClearLiveChannelSeries(profile);
    ClearHistoryChannelSeries(profile);
}

void CLiveDataDlg::ClearAllProfileData() {
    for (int p = 0; p < 10; ++p) {
        switch (ProfileDisplayModes[static_cast<std::size_t>(p)]) {
        case ModeSplit:
            ClearPaneData(p);
            break;
        case ModeHmi:
            ClearElementData(p);
            m_hmiEditor.DeleteHmiElements(p);
            break;
        case ModeChart:
            // A grouping of 0 uses the sample series and any other value the channel series, so
            // only the store that the profile draws from is emptied.
            if (m_chart->Block(p).m_grouping == 0)
                ClearChartSamples(p);
            else
                ClearChartChannels(p);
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

void CLiveDataDlg::PlaceChart(bool fillsPage) {
    MoveItem(IDC_CHART, (fillsPage ? m_chartFullRect : m_chartRect).ToQRect());
    ShowItem(IDC_LEGEND, !fillsPage);
}

void CLiveDataDlg::ReloadChartGraphics() {
    const int p = CurrentLiveProfile;
    const ChartProfileBlock& block = m_chart->Block(p);
    if (block.m_grouping == 0) {
        if (block.m_drawStyle == 1)
            m_chart->CountSeries();
        m_chart->LoadLiveSeries(p);
        return;
    }
    if (block.m_drawStyle < 0 || block.m_drawStyle > 2)
        return;
    // These calls take no arguments and pass their results on through the chart's own state, so
    // their order has to stay: latest time, window start, value range, and the series last.
    m_chart->FindLatestTime();
    if (block.m_drawStyle == 1)
        m_chart->SetWindowStartByWidth();
    else
        m_chart->SetWindowStart();
    m_chart->ComputeValueRange();
    m_chart->LoadChannelSeries();
}

// Chart and legend hold separate copies of the kind, title, text colour, line IDs and line
// colours. A value changed on one side only would make the legend disagree with the drawn lines.
void CLiveDataDlg::ResetChartGraphicsBlock(int profile) {
    const auto p = static_cast<std::size_t>(profile);
    ChartProfileBlock& block = m_chart->Block(profile);
    block.m_grouping = 0;
    block.m_drawStyle = 0;
    block.m_title.clear();
    block.m_systemColour = plat::RGB(255, 255, 255);
    block.m_interval = 20;
    block.m_lineIds.fill(std::string());
    block.m_lineColours = DefaultLineColours;
    m_legend->m_legendKinds[p] = 0;
    m_legend->m_titles[p].clear();
    m_legend->m_textColours[p] = plat::RGB(255, 255, 255);
    m_legend->m_items[p].fill(std::string());
    m_legend->m_colours[p] = DefaultLineColours;
}

void CLiveDataDlg::LoadChartGraphicsSettings(int profile) {
    if (!plat::DirectoryExists(GraphicsFolderPath(profile))) {
        ResetChartGraphicsBlock(profile);
        return;
    }
    const auto p = static_cast<std::size_t>(profile);
    ChartProfileBlock& block = m_chart->Block(profile);
    // The block is not reset before this, so what the files leave out keeps its earlier value: a
    // missing colour or interval, and the lines as well when the subject file cannot be read.
    const ChartGraphicsConfig config = ReadChartGraphicsConfig(profile);
    block.m_grouping = config.grouping;
    m_legend->m_legendKinds[p] = config.grouping;
    block.m_drawStyle = config.drawStyle;
    block.m_title = config.subject;
    m_legend->m_titles[p] = config.subject;
    // A title that is not a plain file name names no settings file.
    ChartSubjectFile file;
    if (!ReadChartSubjectFile(profile, config.subject, file))
        return;
    if (!file.system.empty()) {
        block.m_systemColour = ParseColourText(file.system);
        m_legend->m_textColours[p] = block.m_systemColour;
    }
    if (!file.interval.empty())
        block.m_interval = TextToInt(file.interval);
    // All eight lines are written, used or not, so a line taken out of the file vanishes from
    // chart and legend. With the first three lines stored, entries 3 to 7 get an empty ID and
    // their default colour.
    for (std::size_t n = 0; n < 8; ++n) {
        const bool used = !file.lines[n].empty();
        block.m_lineIds[n] = file.lines[n];
        block.m_lineColours[n] = used ? ParseColourText(file.colours[n]) : DefaultLineColours[n];
        m_legend->m_items[p][n] = block.m_lineIds[n];
        m_legend->m_colours[p][n] = block.m_lineColours[n];
    }
}

void CLiveDataDlg::ReloadChartGraphicsSettings() {
    for (int p = 0; p < 10; ++p)
        if (ProfileDisplayModes[static_cast<std::size_t>(p)] == ModeChart)
            LoadChartGraphicsSettings(p);
}

void CLiveDataDlg::ResetChartGraphicsBlocks() {
    for (int p = 0; p < 10; ++p)
        if (ProfileDisplayModes[static_cast<std::size_t>(p)] == ModeChart)
            ResetChartGraphicsBlock(p);
}

void CLiveDataDlg::DeleteChartGraphicsFiles(const std::string& name) {
    // An empty path or a missing subject file ends the method before ChartConfig.ini is touched.
    // That file is emptied, not deleted, and its folder stays, so LoadChartGraphicsSettings still
    // reads from it and does not go to the defaults.
    const std::string file = SubjectFilePath(CurrentLiveProfile, name);
    if (file.empty() || !plat::FileExists(file))
        return;
    plat::DeleteFile(file);
    const std::string config = plat::JoinPath(GraphicsFolderPath(CurrentLiveProfile), "ChartConfig.ini");
    if (plat::FileExists(config)) {
        CIniFile ini;
        ini.SetPath(config);
        ini.DeleteAllSections();
    }
}
