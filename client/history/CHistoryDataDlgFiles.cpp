// The history view's files: export of the downloaded records to a .log file, import of such a
// file into the chart or the data list, and the snapshot of the view.
//
// A .log file: its name is a prefix by the mode ("CS_" chart of one logger, "CM_" chart of one
// channel, "L_" data listing), "Data_logs_", the query's start "~" end, ".log"; its first line a
// header naming the chart's title and lines or the listing's loggers; then the query file's
// record lines. Every line ends with CR CR LF, as in the query file.
#include "client/history/CHistoryDataDlg.h"

#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/TrendSeries.h"
#include "client/history/CImportDialog.h"
#include "client/history/HistoryGlobals.h"
#include "client/history/HistoryRecords.h"
#include "client/link/FrameText.h"
#include "client/link/RecordDownload.h"
#include "client/records/ClientGlobals.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "client/widgets/ViewSnapshot.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

#include <algorithm>

namespace {

constexpr const char* kLineEnd = "\r\r\n";
constexpr const char* kWrongFile = "File format is error!";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The header an export of the kind writes: "ID: <id>;" per logger ("L"), "ID:<id>;CH:...;"
// ("CS"), "CH:<code>;ID:...;" ("CM").
bool IsLogHeader(const std::string& kind, const std::string& header) {
    if (kind == "L") {
        std::size_t at = 0;
        while (at < header.size()) {
            const std::size_t end = header.find(';', at);
            if (end == std::string::npos || header.compare(at, 4, "ID: ") != 0)
                return false;
            at = end + 1;
        }
        return true;
    }
    const bool sameId = kind == "CS";
    return StartsWith(header, sameId ? "ID:" : "CH:") &&
           header.find(sameId ? ";CH:" : ";ID:") != std::string::npos;
}

// A record line of a log: a record reply as the download took it.
bool IsLogRecord(const std::string& line) {
    return line.empty() || (StartsWith(line, "#ST") && line.back() == '#');
}

} // namespace

void CHistoryDataDlg::OnExport() {
    if (!CheckHistoryIdle())
        return;
    const std::string queryFile = QueryFilePath();
    if (!plat::FileExists(queryFile))
        return;
    const int p = CurrentHistoryProfile;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    const ChartProfileBlock& block = m_chart->Block(p);
    std::string prefix, header;
    if (mode == ModeChart) {
        const bool sameId = block.m_grouping == 0;
        prefix = sameId ? "CS_" : "CM_";
        header = std::string(sameId ? "ID:" : "CH:") + block.m_title + ";" + (sameId ? "CH:" : "ID:");
        for (const std::string& id : block.m_lineIds)
            if (!id.empty())
                header += id + "|";
        header += ";";
    } else if (mode == ModeListing) {
        prefix = "L_";
        for (const auto& [key, id] : HistoryQueryIds)
            header += "ID: " + id + ";";
    }
    const auto folder = plat::Prompts().BrowseFolder(this, "Select TXT Save Folder", std::string());
    if (!folder)
        return;
    const std::string path =
        plat::JoinPath(*folder, prefix + "Data_logs_" + HistoryQueryStart + "~" + HistoryQueryEnd + ".log");
    if (plat::MessageBox(this, "File Save Path is :   " + path + "    ", std::string(),
                         plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    // The downloaded records leave the query file only once the log file holds every byte.
    std::string records;
    if (!plat::ReadFile(queryFile, records)) {
        plat::MessageBox(this, "Export data fail. " + queryFile + " cannot be read.");
        return;
    }
    if (!plat::WriteFileAtomic(path, header + kLineEnd + records)) {
        plat::MessageBox(this, "Export data fail. " + path + " cannot be written.");
        return;
    }
    plat::DeleteFile(queryFile);
    if (mode == ModeChart) {
        ClearChartSeries(p);
        RefreshChart();
        InvalidateWindow(m_chart);
    } else if (mode == ModeListing) {
        DeleteAllListRows();
    }
}

void CHistoryDataDlg::OnImport() {
    if (!CheckHistoryIdle())
        return;
    CImportDialog dialog(this);
    if (dialog.DoModal() != plat::IDOK)
        return;
    const int p = CurrentHistoryProfile;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    const bool sameId = m_chart->Block(p).m_grouping == 0;
    const char* wanted = mode == ModeChart ? (sameId ? "CS" : "CM") : mode == ModeListing ? "L" : "";
    if (!StartsWith(dialog.m_fileName, wanted)) {
        plat::MessageBox(this, kWrongFile);
        return;
    }
    bool opened = false;
    std::vector<std::string> lines = ReadRecordLines(dialog.m_path, &opened);
    if (!opened) {
        plat::MessageBox(this, "Import data fail. " + dialog.m_path + " cannot be read.");
        return;
    }
    // Without even a header line the file is no log file.
    if (lines.empty()) {
        plat::MessageBox(this, kWrongFile);
        return;
    }
    const std::string header = lines.front();
    lines.erase(lines.begin());
    // Another file under a log's name would fill the chart or the list with garbage.
    if (!IsLogHeader(wanted, header) || !std::all_of(lines.begin(), lines.end(), IsLogRecord)) {
        plat::MessageBox(this, kWrongFile);
        return;
    }
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    if (mode == ModeChart) {
        ClearChartSeries(p);
        // Same ID: the logger and its channels; same channel: the channel and its loggers.
        const std::string title = ExtractKeyValue(header, sameId ? "ID:" : "CH:");
        std::string items = ExtractKeyValue(header, sameId ? "CH:" : "ID:");
        if (!items.empty())
            items.pop_back();
        std::vector<std::string> lineIds;
        SplitString(lineIds, items, '|');
        ImportedChartKey = title;
        m_chart->SetTitle(p, title);
        m_legend->SetTitle(p, title);
        for (std::size_t i = 0; i < lineIds.size() && i < ChartLineCount; ++i) {
            m_chart->SetItemText(p, static_cast<int>(i), lineIds[i]);
            m_legend->SetItemText(p, static_cast<int>(i), lineIds[i]);
        }
        FillChartFromRecords(lines);
        RefreshChart();
        InvalidateWindow(m_chart);
        m_legend->Redraw();
        HistoryChartImported[static_cast<std::size_t>(p)] = 1;
    } else if (mode == ModeListing && !lines.empty()) {
        DeleteAllListRows();
        FillListFromRecords(lines);
    }
}

void CHistoryDataDlg::OnSnapshot() {
    if (!CheckHistoryIdle())
        return;
    SaveViewSnapshot(this, "History_data.jpeg");
}
