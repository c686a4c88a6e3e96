// The history view's loading: the record list of a pane query into the panes' point lists,
// and the preparation of the nine panes for the current profile.
#include "client/history/CHistoryDataDlg.h"

#include "client/book/AddressBook.h"
#include "client/charts/ReadChartIni.h"
#include "client/history/HistoryGlobals.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"

#include <cstdlib>
#include <mutex>

namespace {

constexpr const char* kNull = "NULL";

// The number in the last two characters of a channel code ("A03" is 3); 0 when they are not
// a number.
int ChannelNumber(const std::string& channel) {
    const std::string tail = channel.size() >= 2 ? channel.substr(channel.size() - 2) : channel;
    return std::atoi(tail.c_str());
}

bool AllAnalogMissing(const RecvMsgStruct& record) {
    for (const RecvMsgStruct::Slot& slot : record.m_analog)
        if (slot.m_value != "99999")
            return false;
    return true;
}

// The slot of the record that a pane's channel shows, or null when it takes nothing.
const RecvMsgStruct::Slot* PaneSlot(const RecvMsgStruct& record, const std::string& channel) {
    const int n = ChannelNumber(channel);
    if (!channel.empty() && channel[0] == 'A') {
        if (n < 0 || n >= static_cast<int>(record.m_analog.size()))
            return nullptr;
        const RecvMsgStruct::Slot& slot = record.m_analog[static_cast<std::size_t>(n)];
        return slot.m_present ? &slot : nullptr;
    }
    if (n < 0 || n >= static_cast<int>(record.m_ac.size()))
        return nullptr;
    const RecvMsgStruct::Slot& slot = record.m_ac[static_cast<std::size_t>(n)];
    return slot.m_present && !slot.m_value.empty() ? &slot : nullptr;
}

} // namespace

void CHistoryDataDlg::LoadPaneRecords() {
    const auto p = static_cast<std::size_t>(CurrentHistoryProfile.load());
    std::vector<RecvMsgStruct> records;
    {
        std::lock_guard lock(g_RecvMsgListsMutex);
        records = g_RecvMsgLists[p];
    }
    std::lock_guard lock(LiveDataMutex);
    for (std::size_t i = 0; i < PanesPerProfile; ++i) {
        TimeDataList& list = HistoryPaneData[p][i];
        list.clear();
        const ChartPaneSetting& setting = m_panes[i].m_setting;
        if (setting.m_deviceId.empty() || setting.m_chartStyle == 0)
            continue;
        for (const RecvMsgStruct& record : records) {
            // A record without any reading is passed over; the records after it still count.
            if (AllAnalogMissing(record) || record.m_deviceId != setting.m_deviceId)
                continue;
            const RecvMsgStruct::Slot* slot = PaneSlot(record, setting.m_channelId);
            if (!slot)
                continue;
            TimeData point;
            point.m_value = slot->m_value;
            point.m_deviceId = record.m_deviceId;
            point.m_time = record.m_uploadTime;
            point.m_date = record.m_uploadDate;
            list.push_back(std::move(point));
        }
    }
}

void CHistoryDataDlg::PreparePanes() {
    const int p = CurrentHistoryProfile;
    const auto pi = static_cast<std::size_t>(p);
    SetProfileButtonImages(p);
    const bool direct = g_Settings.RunMode == 1;
    for (int i = 0; i < 9; ++i) {
        ChartWindow& pane = m_panes[static_cast<std::size_t>(i)];
        ReadChartIni(pane, p, i);
        pane.m_showStatistics = direct && SplitStyleTable[pi] != "1" ? 0 : HistoryDataAnalysis[pi];
        const bool twoChannels = pane.m_setting.m_secondChannelId != kNull;
        bool gprs = false;
        if (direct) {
            const std::string type = pane.m_setting.m_deviceId == kNull
                                         ? std::string()
                                         : GetDeviceBookType(pane.m_setting.m_deviceId);
            gprs = type == "GPRS";
        }
        pane.m_setting.m_gprsDevice = gprs ? 1 : 0;
        m_paneStyleOfPane[static_cast<std::size_t>(i)] = gprs || twoChannels ? 0 : m_paneStyle[pi];
        pane.m_setting.m_historyPane = 1;
        pane.LoadHistoryPoints(i);
    }
    RedrawNow();
}
