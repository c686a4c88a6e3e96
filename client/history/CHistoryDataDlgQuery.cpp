// The history view's query: which loggers the current profile names, the time range, and the
// request to the main window to download their records. A query that cannot run says so before
// anything of the previous results, the range or the named loggers is changed.
#include "client/history/CHistoryDataDlg.h"

#include "client/book/AddressBook.h"
#include "client/charts/CDrawChartEx.h"
#include "client/history/CHistorySetupDlg.h"
#include "client/history/HistoryGlobals.h"
#include "client/link/RecordDownload.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ViewState.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

#include <QTableWidget>

#include <mutex>
#include <optional>

namespace {

constexpr const char* kNull = "NULL";
constexpr const char* kGprsRefused = "GPRS data is not supported in historical view!";
constexpr const char* kNoDeviceId = "Device ID must be configured first.";
constexpr const char* kNoEthernetDevice = "No devices are connected over Ethernet!";

// The address book's row of a logger, as the download needs it.
std::optional<DeviceEntry> BookEntry(const std::string& id, const std::string& start,
                                     const std::string& end) {
    // The lock is held for the whole scan, so rows cannot shift between the match and the copy;
    // the columns are parallel and must be read at the same index. The first row with the id wins,
    // and an unknown id gives nullopt, which the callers leave out of the download.
    auto book = g_DeviceBook.Lock();
    for (std::size_t i = 0; i < book->Count(); ++i) {
        if (book->Id[i] != id)
            continue;
        DeviceEntry entry;
        entry.m_dataType = book->DataType[i];
        entry.m_deviceId = book->Id[i];
        entry.m_enquiryPassword = book->EnquiryPassword[i];
        entry.m_deviceIp = book->DeviceIp[i];
        entry.m_devicePort = book->DevicePort[i];
        entry.m_startTime = start;
        entry.m_endTime = end;
        return entry;
    }
    return std::nullopt;
}

bool NamesDevice(const std::string& id) {
    // Empty text and "NULL" both mean that no logger is set.
    return !id.empty() && id != kNull;
}

} // namespace

int CHistoryDataDlg::PaneCountToQuery() const {
    const std::string& style = SplitStyleTable[static_cast<std::size_t>(CurrentHistoryProfile.load())];
    // Split style "1" asks for one pane and "2" for four; any other text, an empty one included,
    // asks for all nine.
    return style == "1" ? 1 : style == "2" ? 4 : 9;
}

bool CHistoryDataDlg::QueryCanStart() {
    if (g_LinkStopped.load()) {
        plat::MessageBox(this, "Click \"Connect\" to start receiving data.");
        return false;
    }
    // The idle check comes second, so with a stopped link the user gets only the connect message.
    return CheckHistoryIdle();
}

bool CHistoryDataDlg::SendDownload() {
    if (!m_mainWindow)
        return false;
    // Raised before the message goes out, so that it already holds when the main window starts on
    // the download. Without a main window the function returns earlier and the flag is not
    // touched, as no download would follow.
    LiveFramesBlocked = true;
    m_mainWindow->SendMessage(WM_HISTORY_DOWNLOAD, 0, 1);
    return true;
}

void CHistoryDataDlg::OnQuery() {
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentHistoryProfile.load())];
    // Run mode 0 hands the three queryable modes to QueryCentre; every other run mode takes the
    // direct path below. A display mode outside these three does nothing in either case.
    if (g_Settings.RunMode == 0) {
        if (mode == ModeSplit || mode == ModeChart || mode == ModeListing)
            QueryCentre(mode);
        return;
    }
    switch (ProfileDisplayModes[static_cast<std::size_t>(CurrentHistoryProfile.load())]) {
    case ModeSplit:
        QuerySplitScreen();
        break;
    case ModeChart:
    case ModeListing:
        QueryDevices(ProfileDisplayModes[static_cast<std::size_t>(CurrentHistoryProfile.load())]);
        break;
    default:
        break;
    }
}

// Works in two phases. First the panes are sorted into asks and the loggers collected in local
// variables; the shared state is written only once at least one logger can be downloaded, so each
// early return leaves the previous results in place.
void CHistoryDataDlg::QuerySplitScreen() {
    if (!QueryCanStart())
        return;
    CHistorySetupDlg dialog(this);
    SetUpQueryDialog(dialog, ModeSplit);
    if (dialog.DoModal() != plat::IDOK)
        return;

    // What each counted pane asks for, from its settings as last read.
    using Ask = PaneAsk;
    const int count = PaneCountToQuery();
    std::vector<Ask> asks(static_cast<std::size_t>(count), Ask::Nothing);
    std::map<std::string, DeviceEntry> devices;
    bool anyDeviceId = false;
    for (int i = 0; i < count; ++i) {
        const ChartPaneSetting& setting = m_panes[static_cast<std::size_t>(i)].m_setting;
        if (NamesDevice(setting.m_deviceId))
            anyDeviceId = true;
        // Tested before the logger, so a pane with a second channel counts as unsupported even
        // when it names no logger.
        if (setting.m_secondChannelId != kNull) {
            asks[static_cast<std::size_t>(i)] = Ask::Unsupported;
            continue;
        }
        if (!NamesDevice(setting.m_deviceId))
            continue;
        std::optional<DeviceEntry> entry =
            BookEntry(setting.m_deviceId, dialog.m_startText, dialog.m_endText);
        // A logger that is not in the address book leaves the pane at Nothing, and ApplyPaneQuery
        // then keeps its style.
        if (!entry)
            continue;
        if (entry->m_dataType == "GPRS") {
            asks[static_cast<std::size_t>(i)] = Ask::Unsupported;
            continue;
        }
        asks[static_cast<std::size_t>(i)] = Ask::Logger;
        // emplace ignores an id already present, so a logger shared by panes is downloaded once.
        // If panes 0 and 1 name the same logger, pane 2 a GPRS one and pane 3 "NULL", the asks are
        // Logger, Logger, Unsupported, Nothing and the map has one entry.
        devices.emplace(setting.m_deviceId, *entry);
    }
    if (devices.empty()) {
        plat::MessageBox(this, anyDeviceId ? kGprsRefused : kNoDeviceId);
        return;
    }

    ApplyPaneQuery(dialog, asks);
    // The loggers and the query kind are in place before SendDownload, because the message itself
    // carries neither. The kinds set in these handlers are 0 for panes, 1 for the chart and 2 for
    // the listing.
    g_HistoryQueryDevices = std::move(devices);
    HistoryQueryKind = 0;
    SendDownload();
}

// Must be called before DoModal, since the dialog's OnInitDialog lays itself out and fills its
// controls from these fields.
void CHistoryDataDlg::SetUpQueryDialog(CHistorySetupDlg& dialog, int mode) const {
    const int p = CurrentHistoryProfile;
    const auto pi = static_cast<std::size_t>(p);
    dialog.m_startText = HistoryQueryStart;
    dialog.m_endText = HistoryQueryEnd;
    if (mode == ModeSplit) {
        dialog.m_queryKind = 0;
        dialog.m_dataAnalysis = HistoryDataAnalysis[pi];
        dialog.m_style = m_paneStyle[pi];
        // Layout 4 moves the time fields up over the place of the data analysis box, so the box
        // has to be hidden with it; layout 7 keeps the full height and the box.
        if (SplitStyleTable[pi] != "1") {
            dialog.m_showDataAnalysis = 0;
            dialog.m_layoutMode = 4;
        } else {
            dialog.m_layoutMode = 7;
        }
        return;
    }
    // Layout 6 drops the style buttons. The chart still hands over its draw style, so the dialog
    // returns it unchanged when no button can alter it.
    dialog.m_showDataAnalysis = 0;
    dialog.m_layoutMode = 6;
    if (mode == ModeChart) {
        dialog.m_queryKind = 2;
        dialog.m_chartGrouping = m_chart->Block(p).m_grouping;
        dialog.m_style = m_chartDrawStyle[pi];
    }
}

// Takes over the accepted dialog and empties the old results, so that stale points do not stand
// beside the new range. The asks cover only the counted panes: with split style "2" panes 0 to 3
// are handled and the rest keep their lists and styles.
void CHistoryDataDlg::ApplyPaneQuery(const CHistorySetupDlg& dialog, const std::vector<PaneAsk>& asks) {
    const auto pi = static_cast<std::size_t>(CurrentHistoryProfile.load());
    HistoryDataAnalysis[pi] = dialog.m_dataAnalysis;
    HistoryQueryStart = dialog.m_startText;
    HistoryQueryEnd = dialog.m_endText;
    m_paneStyle[pi] = dialog.m_style;
    m_panes[0].m_showStatistics = HistoryDataAnalysis[pi];
    {
        // Each list is cleared under its own mutex in its own scope, as in LoadPaneRecords, so the
        // two locks are not nested.
        std::lock_guard lock(g_RecvMsgListsMutex);
        g_RecvMsgLists[pi].clear();
    }
    {
        std::lock_guard lock(LiveDataMutex);
        for (std::size_t i = 0; i < asks.size(); ++i)
            HistoryPaneData[pi][i].clear();
    }
    for (std::size_t i = 0; i < asks.size(); ++i) {
        ChartWindow& pane = m_panes[i];
        // Style 0 makes LoadPaneRecords pass the pane over. A pane with a logger takes the style
        // just picked, without which its records would be judged by the old one.
        if (asks[i] == PaneAsk::Unsupported) {
            m_paneStyleOfPane[i] = 0;
            pane.m_setting.m_chartStyle = 0;
        } else if (asks[i] == PaneAsk::Logger) {
            pane.m_setting.m_chartStyle = m_paneStyle[pi];
        }
    }
}

bool CHistoryDataDlg::CollectListingQueryIds(std::map<int, std::string>& ids) {
    ids.clear();
    const std::string file =
        plat::JoinPath(ProfilePath(g_Settings.RunMode, ProfileDisplayModes[PageProfileEntry]),
                       "ListingID" + std::to_string(CurrentHistoryProfile.load()) + ".ini");
    m_iniFile.SetPath(file);
    if (!m_iniFile.SectionExists("DEVICE_ID"))
        return false;
    std::vector<std::string> keys, values;
    m_iniFile.GetSection("DEVICE_ID", keys, values);
    // The map key is the entry's place in the section, not its ini key. Empty and repeated ids are
    // kept here; QueryDevices sorts them out.
    for (std::size_t n = 0; n < values.size(); ++n)
        ids[static_cast<int>(n)] = values[n];
    return !ids.empty();
}

// The ids are collected first, so a profile that names no logger is reported before the user fills
// in a time range.
void CHistoryDataDlg::QueryDevices(int mode) {
    const int p = CurrentHistoryProfile;
    const auto pi = static_cast<std::size_t>(p);
    const bool listing = mode == ModeListing;
    std::map<int, std::string> ids;
    if (!CollectQueryIds(mode, ids)) {
        plat::MessageBox(this, kNoEthernetDevice);
        return;
    }
    if (!QueryCanStart())
        return;
    CHistorySetupDlg dialog(this);
    SetUpQueryDialog(dialog, mode);
    if (dialog.DoModal() != plat::IDOK)
        return;

    std::map<std::string, DeviceEntry> devices;
    // Reduces the ids to the distinct loggers that can be downloaded. Ids X, empty, X and a GPRS
    // logger Y give a map with X alone, while HistoryQueryIds later keeps all four under their
    // keys.
    for (const auto& [key, id] : ids) {
        if (id.empty() || devices.count(id))
            continue;
        std::optional<DeviceEntry> entry = BookEntry(id, dialog.m_startText, dialog.m_endText);
        if (entry && entry->m_dataType != "GPRS")
            devices.emplace(id, *entry);
    }
    if (devices.empty()) {
        plat::MessageBox(this, ids.empty() ? kNoDeviceId : kGprsRefused);
        return;
    }

    HistoryQueryIds = std::move(ids);
    HistoryQueryStart = dialog.m_startText;
    HistoryQueryEnd = dialog.m_endText;
    g_HistoryQueryDevices = std::move(devices);
    if (listing) {
        // The old record file and the rows go before the request is sent, so that neither can be
        // mistaken for the new result.
        const std::string path = QueryFilePath();
        if (plat::FileExists(path))
            plat::DeleteFile(path);
        DeleteAllListRows();
        HistoryQueryKind = 2;
        SendDownload();
        return;
    }
    m_chartDrawStyle[pi] = dialog.m_style;
    HistoryChartImported[pi] = 0;
    HistoryQueryKind = 1;
    // The download reports back only once this handler has returned.
    if (SendDownload())
        ClearChartSeries(p);
}

bool CHistoryDataDlg::CollectQueryIds(int mode, std::map<int, std::string>& ids) {
    return mode == ModeListing ? CollectListingQueryIds(ids) : CollectChartQueryIds(ids);
}

bool CHistoryDataDlg::CollectChartQueryIds(std::map<int, std::string>& ids) {
    ids.clear();
    const ChartProfileBlock& block = m_chart->Block(CurrentHistoryProfile);
    if (block.m_grouping == 0) {
        if (!block.m_title.empty())
            ids[0] = block.m_title;
    } else {
        for (int k = 0; k < ChartLineCount; ++k)
            if (!block.m_lineIds[static_cast<std::size_t>(k)].empty())
                ids[k] = block.m_lineIds[static_cast<std::size_t>(k)];
    }
    return !ids.empty();
}

void CHistoryDataDlg::OnDownloadReport(const std::string& text) {
    // A gap the chart or list would show silently: the user is told which logger is missing.
    plat::MessageBox(this, text, std::string(), plat::MB_ICONWARNING);
}
