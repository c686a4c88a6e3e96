/*
 * Shows logger records and status answers as rows of text. SetupColumns fixes the column layout
 * and keeps it in m_shape; AddRecordRow and AddStatusRow use that shape to pull the values out of
 * their frame and pass them to AddRow, which fills the cells from left to right. The column order
 * in SetupColumns and the cell order in AddRow must match, since only the position ties a value to
 * its title.
 */
#include "setup/common/CRecordList.h"

#include "setup/common/RecordFrame.h"
#include "setup/common/StatusFrame.h"

#include <cstdio>

namespace {
std::string Name(char letter, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d", letter, n);
    return buf;
}

std::string OrNull(const std::string& value) {
    return value.empty() ? "null" : value;
}

// The state text holds one character per channel. If it is shorter than the shape, the rest show
// "null": "10" with four relays gives 1, 0, null, null.
std::string CharAt(const std::string& entry, int k) {
    return k < static_cast<int>(entry.size()) ? std::string(1, entry[static_cast<std::size_t>(k)]) : "null";
}
} // namespace

CRecordList::CRecordList(QWidget* parent) : CListCtrl(parent) {
    setAlternatingRowColors(true);
    QPalette colours = palette();
    colours.setColor(QPalette::AlternateBase, QColor(230, 235, 235));
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
}

void CRecordList::SetupColumns(const Shape& shape, double scale) {
    // Once columns exist, a later call changes neither them nor m_shape.
    if (GetHeaderItemCount() > 0)
        return;
    m_shape = shape;
    std::vector<std::pair<std::string, int>> columns = {
        {"Count", 50}, {"Header", 60}, {shape.stationTitle, 70}, {"Date", 80}, {"Time", 80}};
    for (int n = 1; n <= shape.analog; ++n)
        columns.push_back({Name('A', n), 50});
    for (int n = 1; n <= shape.pulse; ++n)
        columns.push_back({Name('P', n), 80});
    for (int n = 1; n <= shape.inputs; ++n)
        columns.push_back({Name(shape.inputLetter, n), 40});
    for (int n = 1; n <= shape.relays; ++n)
        columns.push_back({Name('O', n), 40});
    // The cast drops the fraction: a width of 50 at scale 1.25 becomes 62.
    for (std::size_t c = 0; c < columns.size(); ++c)
        InsertColumn(static_cast<int>(c), columns[c].first, static_cast<int>(columns[c].second * scale));
}

// The analog and pulse vectors must hold exactly m_shape.analog and m_shape.pulse entries; any
// other length would shift the later cells under the wrong titles.
int CRecordList::AddRow(int row, int number, const std::string& header, const std::string& station,
                        const std::string& date, const std::string& time,
                        const std::vector<std::string>& analog, const std::vector<std::string>& pulse,
                        const std::string& inputs, const std::string& relays) {
    char no[16];
    std::snprintf(no, sizeof no, "%02d", number);
    // The later cells use the row InsertItem returns, not the one asked for, and the caller gets
    // it back.
    row = InsertItem(row, no);
    int column = 1;
    for (const std::string* text : {&header, &station, &date, &time})
        SetItemText(row, column++, *text);
    for (const std::string& value : analog)
        SetItemText(row, column++, OrNull(value));
    for (const std::string& value : pulse)
        SetItemText(row, column++, OrNull(value));
    for (int k = 0; k < m_shape.inputs; ++k)
        SetItemText(row, column++, CharAt(inputs, k));
    for (int k = 0; k < m_shape.relays; ++k)
        SetItemText(row, column++, CharAt(relays, k));
    return row;
}

int CRecordList::AddRecordRow(int row, int number, const RecordFrame& frame, int record,
                              const std::string& date, const std::string& time) {
    std::vector<std::string> analog, pulse;
    for (int n = 1; n <= m_shape.analog; ++n)
        analog.push_back(frame.Analog(n, record));
    for (int n = 1; n <= m_shape.pulse; ++n)
        pulse.push_back(frame.Pulse(n, record));
    return AddRow(row, number, frame.header, frame.stationId, date, time, analog, pulse, frame.Inputs(record),
                  frame.Relays(record));
}

// The date comes from the caller, the time from the status answer itself; "STA" fills the Header
// column.
int CRecordList::AddStatusRow(int row, int number, const StatusFrame& status, const std::string& date) {
    std::vector<std::string> analog, pulse;
    for (int n = 1; n <= m_shape.analog; ++n)
        analog.push_back(status.Analog(n));
    for (int n = 1; n <= m_shape.pulse; ++n)
        pulse.push_back(status.Pulse(n));
    return AddRow(row, number, "STA", status.stationId, date, status.Time(), analog, pulse, status.inputs,
                  status.relays);
}
