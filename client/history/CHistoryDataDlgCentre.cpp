// The history view's query in server run mode: the loggers the profile names, GPRS loggers as
// any other, are asked of the data service for the chosen range (one values request, kind 18),
// and the reply loads the panes, the trend chart or the data list as a download does.
#include "client/history/CHistoryDataDlg.h"

#include "client/charts/CDrawChartEx.h"
#include "client/history/CHistorySetupDlg.h"
#include "client/history/HistoryGlobals.h"
#include "client/records/ClientGlobals.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "platform/ui/Prompt.h"
#include "shared/protocol/CentreRequests.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

// The request kind of the history view's values.
constexpr int kHistoryValuesKind = 18;

bool NamesLogger(const std::string& id) {
    return !id.empty() && id != "NULL";
}

} // namespace

std::string CHistoryDataDlg::CentreFieldMask(const std::vector<std::string>& codes) {
    // The six record fields, then A00-A28, P00-P16, K00-K28, O00-O08.
    std::string mask = std::string(6, '1') + std::string(84, '0');
    for (const std::string& code : codes) {
        if (code.size() != 3 || code[1] < '0' || code[1] > '9' || code[2] < '0' || code[2] > '9')
            continue;
        const int n = (code[1] - '0') * 10 + (code[2] - '0');
        const struct {
            char letter;
            int first, count;
        } groups[] = {{'A', 6, 29}, {'P', 35, 17}, {'K', 52, 29}, {'O', 81, 9}};
        for (const auto& g : groups)
            if (code[0] == g.letter && n < g.count)
                mask[static_cast<std::size_t>(g.first + n)] = '1';
    }
    return mask;
}

std::string CHistoryDataDlg::CentreValuesText(const std::vector<std::string>& ids,
                                              const std::vector<std::string>& codes, const std::string& start,
                                              const std::string& end, int protocol) {
    std::string joined;
    for (const std::string& id : ids) {
        // A text holding the request's own separators is no logger ID and would shift its fields.
        if (id.find_first_of(",|$") != std::string::npos)
            continue;
        joined += (joined.empty() ? "" : "|") + id;
    }
    return centreproto::HistoryValuesText(protocol, joined, CentreFieldMask(codes), start, end);
}

void CHistoryDataDlg::QueryCentre(int mode) {
    const int p = CurrentHistoryProfile;
    const auto pi = static_cast<std::size_t>(p);
    if (!g_CentreLoggedIn.load()) {
        plat::MessageBox(this, "Please login to access the operation.");
        return;
    }
    if (!CheckHistoryIdle())
        return;

    // The loggers and the channels the profile shows.
    std::vector<std::string> ids, codes;
    auto addId = [&ids](const std::string& id) {
        if (NamesLogger(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    std::map<int, std::string> queryIds;
    const int count = mode == ModeSplit ? PaneCountToQuery() : 0;
    if (mode == ModeSplit) {
        for (int i = 0; i < count; ++i) {
            const ChartPaneSetting& setting = m_panes[static_cast<std::size_t>(i)].m_setting;
            if (setting.m_secondChannelId != "NULL" || !NamesLogger(setting.m_deviceId))
                continue;
            addId(setting.m_deviceId);
            codes.push_back(setting.m_channelId);
        }
    } else if (CollectQueryIds(mode, queryIds)) {
        for (const auto& [key, id] : queryIds)
            addId(id);
        const ChartProfileBlock& block = m_chart->Block(p);
        if (mode == ModeListing) {
            // The columns the list shows.
            for (const auto& [letter, n] : {std::pair{'A', 15}, {'P', 7}, {'K', 17}, {'O', 5}})
                for (int k = 0; k < n; ++k)
                    codes.push_back(std::string(1, letter) + (k < 10 ? "0" : "") + std::to_string(k));
        } else if (block.m_grouping == 0) {
            codes.assign(block.m_lineIds.begin(), block.m_lineIds.end());
        } else {
            codes.push_back(block.m_title);
        }
    }
    if (ids.empty()) {
        plat::MessageBox(this, "Device ID must be configured first.");
        return;
    }

    CHistorySetupDlg dialog(this);
    SetUpQueryDialog(dialog, mode);
    if (dialog.DoModal() != plat::IDOK)
        return;

    HistoryQueryStart = dialog.m_startText;
    HistoryQueryEnd = dialog.m_endText;
    if (mode == ModeSplit) {
        std::vector<PaneAsk> asks;
        for (int i = 0; i < count; ++i) {
            const ChartPaneSetting& setting = m_panes[static_cast<std::size_t>(i)].m_setting;
            asks.push_back(setting.m_secondChannelId != "NULL" ? PaneAsk::Unsupported
                           : NamesLogger(setting.m_deviceId)   ? PaneAsk::Logger
                                                               : PaneAsk::Nothing);
        }
        ApplyPaneQuery(dialog, asks);
        HistoryQueryKind = 5;
    } else if (mode == ModeChart) {
        HistoryQueryIds = queryIds;
        m_chartDrawStyle[pi] = dialog.m_style;
        HistoryChartImported[pi] = 0;
        ClearChartSeries(p);
        HistoryQueryKind = 3;
    } else {
        HistoryQueryIds = queryIds;
        DeleteAllListRows();
        HistoryQueryKind = 4;
    }

    // Until the reply has been loaded the view takes no other query or profile.
    HistoryDownloadIdle = false;
    const std::string text =
        CentreValuesText(ids, codes, dialog.m_startText, dialog.m_endText, dialog.m_protocol == 1 ? 1 : 0);
    const bool sent = m_mainWindow && m_mainWindow->SendMessage(WM_CENTRE_REQUEST, kHistoryValuesKind,
                                                                reinterpret_cast<plat::LPARAM>(&text)) != 0;
    if (!sent) {
        HistoryDownloadIdle = true;
        plat::MessageBox(this, "Retrieving data in progress\u2026");
    }
}
