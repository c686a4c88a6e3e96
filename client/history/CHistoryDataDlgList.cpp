// The history view's data list: its columns for the run mode, and its rows from the query
// file's record lines and from the data service's record file.
#include "client/history/CHistoryDataDlg.h"

#include "client/history/HistoryRecords.h"
#include "client/link/RecordDownload.h"
#include "client/records/ClientGlobals.h"
#include "client/records/tagListstruct.h"
#include "client/settings/Settings.h"
#include "client/widgets/ListingColumns.h"
#include "platform/system/System.h"
#include "shared/xml/XmlDocument.h"

#include <QHeaderView>
#include <QTableWidget>

#include <cstdio>
#include <functional>

namespace {

constexpr const char* kNull = "NULL";

// An empty value is shown as the text NULL, so a blank cell never stands for a missing reading.
std::string OrNull(const std::string& value) {
    return value.empty() ? std::string(kNull) : value;
}

// "yyyy-mm-dd hh:mm:ss" as "dd-mm-yyyy hh:mm:ss".
std::string DayFirst(const std::string& stamp) {
    // substr throws when its start lies beyond the end, so a short stamp yields empty parts
    // instead. "2024-03-05 10:20:30" becomes "05-03-2024 10:20:30", and an empty stamp leaves just
    // the separators "-- ".
    auto part = [&stamp](std::size_t from, std::size_t count) {
        return from < stamp.size() ? stamp.substr(from, count) : std::string();
    };
    return part(8, 2) + "-" + part(5, 2) + "-" + part(0, 4) + " " + part(11, std::string::npos);
}

// The list's width is divided by this number, so a larger divisor makes a narrower column: at a
// width of 1200, "Client Code" gets 120 and "K00" gets 48.
int ServerColumnDivisor(const std::string& name) {
    if (name == "Device Name")
        return 15;
    if (name == "Client Code")
        return 10;
    if (name == "Upload Time" || name == "Arrival Time")
        return 12;
    if (!name.empty() && (name[0] == 'O' || name[0] == 'K'))
        return 25;
    return 20; // also "Header" and "Device ID"
}

// Fixed widths that do not depend on the list's size. The exact names are tested first; after
// them, a capital P anywhere in the name is enough for 80.
int DirectColumnWidth(const std::string& name) {
    if (name == "Client Code")
        return 110;
    if (name == "Device Name")
        return 100;
    if (name == "Device ID")
        return 70;
    if (name == "Upload Time")
        return 130;
    if (name.find('P') != std::string::npos)
        return 80;
    return 60;
}

// Existing rows move down by one, so the row inserted last stands on top. Cells are matched to
// columns by position, and those beyond the last column are dropped. The table takes ownership of
// the items.
void InsertRowOnTop(QTableWidget* list, const std::vector<std::string>& cells) {
    list->insertRow(0);
    const int columns = list->columnCount();
    for (std::size_t c = 0; c < cells.size() && static_cast<int>(c) < columns; ++c)
        list->setItem(0, static_cast<int>(c), new QTableWidgetItem(QString::fromStdString(cells[c])));
}

} // namespace

void CHistoryDataDlg::DeleteAllListRows() {
    m_list->setRowCount(0);
}

// InsertListColumns appends to the columns already there, so this has to run before a rebuild;
// otherwise the new set lands to the right of the old one.
void CHistoryDataDlg::ClearListColumns() {
    m_list->setColumnCount(0);
}

// RowOfRecord makes the same test on RunMode. When the mode changes, the columns must be rebuilt
// before rows are added, or values stand under the wrong headings.
void CHistoryDataDlg::BuildListColumns() {
    if (g_Settings.RunMode == 1)
        BuildDirectListColumns();
    else
        BuildServerListColumns();
}

void CHistoryDataDlg::BuildDirectListColumns() {
    InsertListColumns(DirectListingColumns(), DirectColumnWidth);
}

void CHistoryDataDlg::BuildServerListColumns() {
    // The width is read once per build; the columns keep the resulting sizes until something else
    // changes them.
    const int width = m_list->contentsRect().width();
    InsertListColumns(ServerListingColumns(),
                      [width](const std::string& name) { return width / ServerColumnDivisor(name); });
}

void CHistoryDataDlg::InsertListColumns(const std::vector<std::string>& names,
                                        const std::function<int(const std::string&)>& widthOf) {
    DeleteAllListRows();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->horizontalHeader()->setSectionsMovable(true);
    const int first = m_list->columnCount();
    m_list->setColumnCount(first + static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int column = first + static_cast<int>(i);
        auto* header = new QTableWidgetItem(QString::fromStdString(names[i]));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_list->setHorizontalHeaderItem(column, header);
        // A very narrow list gives no width; the column then keeps the smallest one.
        const int width = widthOf(names[i]);
        if (width > 0)
            m_list->setColumnWidth(column, width);
    }
    // Rows filled in later go in above this empty row, so it stays at the bottom until
    // DeleteAllListRows removes it.
    m_list->insertRow(0);
}

std::vector<std::string> CHistoryDataDlg::RowOfRecord(const std::string& line) const {
    // Under the server run mode's columns each value stands under the column that names it.
    return g_Settings.RunMode == 1 ? DirectListRow(line) : ServerListRow(line);
}

// Lines a, b, c end up as rows c, b, a. Rows already in the list stay below the new ones; a caller
// that wants only these records deletes the old rows first.
void CHistoryDataDlg::FillListFromRecords(std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        InsertRowOnTop(m_list, RowOfRecord(line));
    lines.clear();
}

void CHistoryDataDlg::LoadListFromQueryFile() {
    const std::string path = QueryFilePath();
    if (!plat::FileExists(path))
        return;
    std::vector<std::string> lines = ReadRecordLines(path);
    FillListFromRecords(lines);
}

void CHistoryDataDlg::LoadListFromDataFile() {
    CXmlDocument doc;
    if (!doc.LoadFile(plat::JoinPath(plat::GetExeFolder(), "dataqs.xml")) || !doc.FindElement("GSM_DATA") ||
        !doc.EnterElement())
        return;
    // numbered("A%02d", 3) reads the attribute "A03".
    auto numbered = [&doc](const char* format, int n) {
        char code[16];
        std::snprintf(code, sizeof code, format, n);
        return doc.GetAttribute(code);
    };
    // The enclosing element and the records share the name GSM_DATA, so the outer one has to be
    // entered before this loop searches for records.
    while (doc.FindElement("GSM_DATA")) {
        tagListstruct record;
        record.m_header = doc.GetAttribute("HEADER");
        record.m_clientCode = doc.GetAttribute("CLIENTCODE");
        record.m_deviceId = doc.GetAttribute("GSM_ID");
        record.m_voltage = doc.GetAttribute("VOLTAGE");
        record.m_uploadTime = doc.GetAttribute("UPLOADTIME");
        record.m_arrivalTime = doc.GetAttribute("ARRIVALTIME");
        // The record carries only the logger's ID; name and type come from the first device with
        // that ID. Without a match both stay empty and show as NULL.
        for (const DeviceInfo& info : g_NetDeviceList)
            if (info.GSM_ID == record.m_deviceId) {
                record.m_deviceName = info.GSM_NAME;
                record.m_deviceType = info.GSM_TYPE;
                break;
            }
        // Position alone decides the column, so a cell added or moved here shifts the ones after
        // it. The 47 readings appended below follow these eight, 55 cells in all.
        std::vector<std::string> cells = {record.m_header,
                                          record.m_clientCode,
                                          record.m_deviceId,
                                          OrNull(record.m_deviceName),
                                          OrNull(record.m_deviceType),
                                          OrNull(record.m_voltage),
                                          DayFirst(record.m_uploadTime),
                                          DayFirst(record.m_arrivalTime)};
        // Analog readings count when they are not "99999"; the other kinds whenever they are there.
        struct Kind {
            const char* format;
            // The highest channel number, itself included: 14 stands for the fifteen channels A00
            // to A14.
            int last;
            bool analog;
            bool digital;
        };
        static constexpr Kind kinds[] = {{"A%02d", 14, true, false},
                                         {"P%02d", 6, false, false},
                                         {"K%02d", 16, false, true},
                                         {"O%02d", 4, false, false},
                                         {"U%02d", 2, false, false}};
        bool hasData = false;
        for (const Kind& kind : kinds) {
            for (int n = 0; n <= kind.last; ++n) {
                const std::string value = numbered(kind.format, n);
                // One counting reading is enough to keep the record. An analog "99999" does not
                // count, yet it is still written to its cell.
                hasData = hasData || (!value.empty() && !(kind.analog && value == "99999"));
                // A digital value is its first character; ";" holds none.
                cells.push_back(OrNull(!kind.digital  ? value
                                       : value == ";" ? std::string()
                                                      : value.substr(0, 1)));
            }
        }
        // A record without any reading gives no row.
        if (hasData)
            InsertRowOnTop(m_list, cells);
    }
    doc.LeaveElement();
}
