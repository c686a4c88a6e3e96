// The history view's loading: the record list of a pane query into the panes' point lists,
// the preparation of the nine panes for the current profile, record lines and data-service
// records into the trend chart's series, a profile's chart settings, and the chart's refresh.
#include "client/history/CHistoryDataDlg.h"

#include "client/book/AddressBook.h"
#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/ChartGraphicsFiles.h"
#include "client/charts/DefaultLineColours.h"
#include "client/charts/ReadChartIni.h"
#include "client/charts/TrendSeries.h"
#include "client/history/HistoryGlobals.h"
#include "client/history/HistoryRecords.h"
#include "client/link/FrameText.h"
#include "client/link/RecordDownload.h"
#include "client/records/ClientGlobals.h"
#include "client/records/TextNumbers.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "shared/xml/XmlDocument.h"

#include <cstdlib>
#include <mutex>

namespace {

constexpr const char* kNull = "NULL";

// The number in the last two characters of a channel code ("A03" is 3); 0 when they are not
// a number.
int ChannelNumber(const std::string& channel) {
    // A code of one character or none is used whole, since size() - 2 would wrap round to a huge
    // start and substr would throw. "A12" gives "12" and so 12; in "B1" atoi meets the letter
    // first and gives 0.
    const std::string tail = channel.size() >= 2 ? channel.substr(channel.size() - 2) : channel;
    return std::atoi(tail.c_str());
}

bool AllAnalogMissing(const RecvMsgStruct& record) {
    // "99999" marks a missing reading. The first analog slot holding anything else, even an empty
    // text, ends the search with false, so a record is given up only when its whole analog part
    // carries the marker.
    for (const RecvMsgStruct::Slot& slot : record.m_analog)
        if (slot.m_value != "99999")
            return false;
    return true;
}

// The slot of the record that a pane's channel shows, or null when it takes nothing.
const RecvMsgStruct::Slot* PaneSlot(const RecvMsgStruct& record, const std::string& channel) {
    // The number comes from a setting's text, so both ends are tested before the cast: "A-1" gives
    // -1, which as std::size_t would index far beyond the slots.
    const int n = ChannelNumber(channel);
    if (!channel.empty() && channel[0] == 'A') {
        if (n < 0 || n >= static_cast<int>(record.m_analog.size()))
            return nullptr;
        const RecvMsgStruct::Slot& slot = record.m_analog[static_cast<std::size_t>(n)];
        // The pointer leads into the caller's record and is valid only as long as that record is;
        // LoadPaneRecords copies the value out before it goes on to the next one.
        return slot.m_present ? &slot : nullptr;
    }
    if (n < 0 || n >= static_cast<int>(record.m_ac.size()))
        return nullptr;
    const RecvMsgStruct::Slot& slot = record.m_ac[static_cast<std::size_t>(n)];
    // Here an empty value also counts as nothing to show, a test the analog branch above does not
    // make.
    return slot.m_present && !slot.m_value.empty() ? &slot : nullptr;
}

// A same-channel chart reads the chart's channel from a record: analog channels and the first
// three of any other letter; other channels give an empty reading.
bool ChannelHasReading(const std::string& channel) {
    return (!channel.empty() && channel[0] == 'A') || ChannelNumber(channel) < 3;
}

} // namespace

// Rebuilds the point lists of the current profile: a pane takes the records of its own logger, and
// PaneSlot picks the reading of its channel. The lists are cleared first, so a second run does not
// double the points, and the points keep the order of the record list.
void CHistoryDataDlg::LoadPaneRecords() {
    const auto p = static_cast<std::size_t>(CurrentHistoryProfile.load());
    std::vector<RecvMsgStruct> records;
    {
        // The records are copied under their own lock, which is released before LiveDataMutex is
        // taken. The two mutexes are thus not held together here, and the record list is not
        // blocked while the panes are filled.
        std::lock_guard lock(g_RecvMsgListsMutex);
        records = g_RecvMsgLists[p];
    }
    std::lock_guard lock(LiveDataMutex);
    for (std::size_t i = 0; i < PanesPerProfile; ++i) {
        TimeDataList& list = HistoryPaneData[p][i];
        list.clear();
        const ChartPaneSetting& setting = m_panes[i].m_setting;
        // The list is emptied before this test, so a pane without a logger or with style 0 ends up
        // empty instead of keeping the points of an earlier query.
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

// Must run before the records are loaded, as LoadPaneRecords skips panes whose style is 0. With a
// profile style of 101, a pane whose second channel is "A02" gets 0, while a neighbour with "NULL"
// there and no GPRS logger gets 101.
void CHistoryDataDlg::DecidePaneStyles() {
    const int p = CurrentHistoryProfile;
    const auto pi = static_cast<std::size_t>(p);
    const bool direct = g_Settings.RunMode == 1;
    for (int i = 0; i < 9; ++i) {
        ChartWindow& pane = m_panes[static_cast<std::size_t>(i)];
        ReadChartIni(pane, p, i);
        // The && binds before the ?:, so the statistics are forced off only in run mode 1 with a
        // split style other than "1"; otherwise the profile's own switch decides.
        pane.m_showStatistics = direct && SplitStyleTable[pi] != "1" ? 0 : HistoryDataAnalysis[pi];
        const bool twoChannels = pane.m_setting.m_secondChannelId != kNull;
        bool gprs = false;
        if (direct) {
            // "NULL" is not looked up in the address book; the empty type leaves gprs false. In
            // the other run modes the type is not asked for at all, so a GPRS logger does not lose
            // its style there.
            const std::string type = pane.m_setting.m_deviceId == kNull
                                         ? std::string()
                                         : GetDeviceBookType(pane.m_setting.m_deviceId);
            gprs = type == "GPRS";
        }
        pane.m_setting.m_gprsDevice = gprs ? 1 : 0;
        m_paneStyleOfPane[static_cast<std::size_t>(i)] = gprs || twoChannels ? 0 : m_paneStyle[pi];
        // What every paint sets: the record loading judges the pane by the style it is drawn with.
        pane.m_setting.m_chartStyle = m_paneStyleOfPane[static_cast<std::size_t>(i)];
        pane.m_setting.m_historyPane = 1;
    }
}

// The order matters: settings and styles are decided before the panes load their points, and the
// redraw comes last so that it shows the new state.
void CHistoryDataDlg::PreparePanes() {
    SetProfileButtonImages(CurrentHistoryProfile);
    DecidePaneStyles();
    for (int i = 0; i < 9; ++i)
        m_panes[static_cast<std::size_t>(i)].LoadHistoryPoints(i);
    RedrawNow();
}

// Samples are stored in one of two places by this same m_grouping test, so clearing has to follow
// it. Only the store of the grouping now in force is emptied.
void CHistoryDataDlg::ClearChartSeries(int profile) {
    if (m_chart->Block(profile).m_grouping == 0)
        ClearHistoryChartSeries(profile);
    else
        ClearHistoryChannelSeries(profile);
}

void CHistoryDataDlg::LoadChartFromQueryFile() {
    const std::string path = QueryFilePath();
    if (plat::FileExists(path))
        FillChartFromRecords(ReadRecordLines(path));
}

// With m_grouping 0 the chart shows one logger and the m_lineIds entries are channel codes;
// otherwise m_title is the channel and the entries are logger ids. The same record line is
// therefore matched by its keys in one case and by its sender in the other.
void CHistoryDataDlg::FillChartFromRecords(const std::vector<std::string>& lines) {
    const ChartProfileBlock& block = m_chart->Block(CurrentHistoryProfile);
    const bool sameChannel = block.m_grouping != 0;
    // A line without "TM:" takes the time of the line before; a line whose time cannot be read,
    // or that comes before any time, has no place on the time axis and is passed over.
    std::string timeText, dateText;
    for (const std::string& line : lines) {
        if (HasRecordTime(line)) {
            const std::optional<std::time_t> at = RecordLineTime(line);
            if (!at) {
                // Clearing the time makes the following lines without "TM:" drop out too, instead
                // of taking the time of an older record; the next readable time ends the gap.
                timeText.clear();
                continue;
            }
            dateText = plat::FormatLocalTime("%d-%m-%Y", *at);
            // The two groupings get different date orders: 5 March 2024, 08:30 becomes "2024-03-05
            // 08:30:00" for the same-channel chart and "05-03-2024 08:30:00" for the other, while
            // dateText is day first in both.
            timeText = plat::FormatLocalTime(sameChannel ? "%Y-%m-%d %H:%M:%S" : "%d-%m-%Y %H:%M:%S", *at);
        }
        if (timeText.empty())
            continue;
        if (sameChannel) {
            const std::string device = ExtractFrameId(line);
            for (int k = 0; k < ChartLineCount; ++k) {
                if (block.m_lineIds[static_cast<std::size_t>(k)] != device)
                    continue;
                const std::string& channel = block.m_title;
                const std::string value =
                    ChannelHasReading(channel) ? ExtractKeyValue(line, channel + ":") : std::string();
                // Only the missing marker is held back; an empty value is still passed on, unlike
                // in the one-logger case below.
                if (value != "99999")
                    AddHistoryChannelSample(k, value, timeText, dateText);
                // The search ends at the first chart line naming the logger, so a logger entered
                // on two lines feeds only the first.
                break;
            }
            continue;
        }
        std::vector<std::string> positions, values;
        for (int k = 0; k < ChartLineCount; ++k) {
            const std::string& id = block.m_lineIds[static_cast<std::size_t>(k)];
            if (id.empty())
                continue;
            const std::string value = ExtractKeyValue(line, id + ":");
            if (value.empty() || value == "99999")
                continue;
            positions.push_back(std::to_string(k));
            values.push_back(value);
        }
        if (!positions.empty())
            AddHistoryChartSample(*m_chart, positions, values, timeText, dateText);
    }
}

// The records are GSM_DATA elements inside an outer element of the same name, so the first match
// is entered and the loop walks its children. A file that cannot be loaded or lacks the outer
// element leaves the series untouched.
void CHistoryDataDlg::LoadChartFromDataFile() {
    CXmlDocument doc;
    if (!doc.LoadFile(plat::JoinPath(plat::GetExeFolder(), "dataqs.xml")) || !doc.FindElement("GSM_DATA") ||
        !doc.EnterElement())
        return;
    const ChartProfileBlock& block = m_chart->Block(CurrentHistoryProfile);
    while (doc.FindElement("GSM_DATA")) {
        const std::string uploadTime = doc.GetAttribute("UPLOADTIME");
        // Counting from position 0 keeps substr from throwing: a short or empty UPLOADTIME just
        // gives a shorter date.
        const std::string date = uploadTime.substr(0, 11);
        if (block.m_grouping != 0) {
            bool anyReading = false;
            for (int n = 0; n <= 14 && !anyReading; ++n) {
                char code[16];
                std::snprintf(code, sizeof code, "A%02d", n);
                anyReading = doc.GetAttribute(code) != "99999";
            }
            if (!anyReading)
                continue;
            const std::string device = doc.GetAttribute("GSM_ID");
            for (int k = 0; k < ChartLineCount; ++k) {
                if (block.m_lineIds[static_cast<std::size_t>(k)] != device)
                    continue;
                const std::string& channel = block.m_title;
                const std::string value =
                    ChannelHasReading(channel) ? doc.GetAttribute(channel) : std::string();
                AddHistoryChannelSample(k, value, uploadTime, date);
                break;
            }
            continue;
        }
        std::vector<std::string> positions, values;
        bool anyReading = false;
        for (int k = 0; k < ChartLineCount; ++k) {
            const std::string& id = block.m_lineIds[static_cast<std::size_t>(k)];
            if (id.empty())
                continue;
            const std::string value = doc.GetAttribute(id);
            anyReading = anyReading || (!value.empty() && value != "99999");
            positions.push_back(std::to_string(k));
            // Missing values stay in the lists here, one pair for each configured line; anyReading
            // only decides whether the element is added as a whole. Readings of 99999 and 40 on
            // two lines are both passed on.
            values.push_back(value);
        }
        if (anyReading)
            AddHistoryChartSample(*m_chart, positions, values, uploadTime, date);
    }
    doc.LeaveElement();
}

// The chart and the legend keep their own copies of titles, texts and colours, so each value is
// written to both; otherwise the legend would no longer match the curves. A profile out of range
// or without a graphics folder keeps its present settings.
void CHistoryDataDlg::LoadChartConfig(int profile) {
    if (profile < 0 || profile > 9 || !plat::DirectoryExists(GraphicsFolderPath(profile)))
        return;
    const auto q = static_cast<std::size_t>(profile);
    ChartProfileBlock& block = m_chart->Block(profile);
    const ChartGraphicsConfig config = ReadChartGraphicsConfig(profile);
    block.m_grouping = config.grouping;
    m_legend->m_legendKinds[q] = config.grouping;
    m_chart->SetTitle(profile, config.subject);
    m_legend->SetTitle(profile, config.subject);
    ChartSubjectFile file;
    // The subject found in the first configuration selects this second file, which fixes the order
    // of the reads. An empty system colour or interval leaves the present one in force.
    ReadChartSubjectFile(profile, config.subject, file);
    if (!file.system.empty()) {
        block.m_systemColour = ParseColourText(file.system);
        m_legend->m_textColours[q] = block.m_systemColour;
    }
    if (!file.interval.empty())
        block.m_interval = TextToInt(file.interval);
    for (std::size_t i = 0; i < ChartLineCount; ++i) {
        const int line = static_cast<int>(i);
        const std::string& id = file.lines[i];
        m_chart->SetItemText(profile, line, id);
        m_legend->SetItemText(profile, line, id);
        // A line without an id takes the default colour of its position, so a colour text is
        // parsed only for lines in use.
        const plat::COLORREF colour = id.empty() ? DefaultLineColours[i] : ParseColourText(file.colours[i]);
        block.m_lineColours[i] = colour;
        m_legend->m_colours[q][i] = colour;
    }
}

// In the same-channel grouping the steps build on each other: latest time, window start, value
// range, then the series. Draw styles 0 and 2 share one way of setting the window start, and style
// 1 sets it by width.
void CHistoryDataDlg::RefreshChart() {
    const int p = CurrentHistoryProfile;
    const ChartProfileBlock& block = m_chart->Block(p);
    if (block.m_grouping != 0) {
        if (block.m_drawStyle == 0 || block.m_drawStyle == 2) {
            m_chart->FindLatestHistoryTime();
            m_chart->SetWindowStart();
        } else if (block.m_drawStyle == 1) {
            m_chart->FindLatestHistoryTime();
            m_chart->SetWindowStartByWidth();
        } else {
            // For any other draw style nothing is recomputed or loaded.
            return;
        }
        m_chart->ComputeHistoryValueRange();
        m_chart->LoadHistoryChannelSeries();
        return;
    }
    if (block.m_drawStyle == 1)
        m_chart->CountSeries();
    m_chart->LoadHistorySeries(p);
}
