/*
 * Lets the user pick a device and a period, fetches that device's stored records through the data
 * service, shows them in a table and saves them as a workbook. OnQuery checks the input on the UI
 * thread and starts a worker, which first asks for the number of records and requests the records
 * themselves only when that number is acceptable. The worker reaches the page only through
 * messages: status texts go to the tip box, and WM_RECORDS_READY makes OnRecordsReady read the
 * reply file. The busy flag, the record count and the transfers-ended count are globals shared
 * with the data service. Export writes the records kept from the last reply, so a query has to
 * come first.
 */
#include "client/dataservice/CHistorySortDataDlg.h"

#include "client/dataservice/CWorksheetFile.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/WorkbookRows.h"
#include "client/records/ClientGlobals.h"
#include "platform/system/System.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Prompt.h"
#include "shared/xml/XmlDocument.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

#include <chrono>
#include <cstdio>

namespace {

const QColor kPageColour(240, 240, 240);

// Builds both the column headings and the attribute names looked up in the reply, so the two
// always agree: Code('A', 3) gives "A03". The remainder keeps the number to two digits.
std::string Code(char letter, int n) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%02d", letter, n % 100);
    return code;
}

using workbookrows::OrNull;

// Unlike substr, which throws when the start lies past the end, this gives an empty string, so
// short or missing times from the reply can be cut up without a check.
std::string Part(const std::string& text, std::size_t from, std::size_t count = std::string::npos) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

// Selection is by whole rows and one at a time, so selectedRows() on such a list holds one entry
// at most. Dragging a heading changes only the visual order; the column numbers used by Cell and
// SetCell stay the same.
QTableWidget* MakeList(const std::vector<std::pair<std::string, int>>& columns) {
    auto* list = new QTableWidget;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionsMovable(true);
    list->setColumnCount(static_cast<int>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        list->setHorizontalHeaderItem(static_cast<int>(i),
                                      new QTableWidgetItem(QString::fromStdString(columns[i].first)));
        list->setColumnWidth(static_cast<int>(i), columns[i].second);
    }
    return list;
}

// Gives 6 + 15 + 7 + 17 + 5 = 50 columns. OnRecordsReady fills cells by position, so its order of
// header fields, A, P, K and O has to match this one; a change here needs the same change there
// and in RecordsMask.
std::vector<std::pair<std::string, int>> RecordColumns() {
    std::vector<std::pair<std::string, int>> columns = {{"Header", 60},       {"Client Code", 120},
                                                        {"Device ID", 70},    {"Voltage", 60},
                                                        {"Upload Time", 130}, {"Arrival Time", 130}};
    const std::tuple<char, int, int> groups[] = {{'A', 15, 50}, {'P', 7, 80}, {'K', 17, 50}, {'O', 5, 50}};
    for (const auto& [letter, count, width] : groups)
        for (int n = 0; n < count; ++n)
            columns.emplace_back(Code(letter, n), width);
    return columns;
}

// The table takes ownership of the new item and deletes the one it replaces.
void SetCell(QTableWidget* list, int row, int column, const std::string& text) {
    list->setItem(row, column, new QTableWidgetItem(QString::fromStdString(text)));
}

// A cell that was never set has no item, which reads as empty text.
std::string Cell(QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

} // namespace

CHistorySortDataDlg::CHistorySortDataDlg(QWidget* parent) : plat::Dialog(parent) {
    // The font comes before the controls because Dlu converts the template's units with the page's
    // current font; setting it later would leave the controls placed for another font.
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);
    SetBackground(kPageColour);
    // Black static texts on the light page, whatever the dark window that holds it gives.
    QPalette texts = palette();
    texts.setColor(QPalette::WindowText, Qt::black);
    setPalette(texts);

    AddControl(IDC_PROTOCOL_GROUP, new QGroupBox(QStringLiteral("Data Upload Protocol")), Dlu(5, 5, 180, 30));
    AddControl(IDC_NET, new QCheckBox(QStringLiteral("Net")), Dlu(15, 18, 50, 10));
    AddControl(IDC_SMS, new QCheckBox(QStringLiteral("SMS")), Dlu(80, 18, 50, 10));
    AddControl(IDC_TIME_GROUP, new QGroupBox(QStringLiteral("Query Time Setting")), Dlu(5, 40, 180, 60));
    AddControl(IDC_START_LABEL, new QLabel(QStringLiteral("Start Time :")), Dlu(12, 55, 45, 10));
    auto* startDate = AddControl(IDC_START_DATE, new QDateEdit(QDate::currentDate()), Dlu(58, 53, 65, 12));
    AddControl(IDC_START_TIME, new QTimeEdit(QTime(0, 0, 0)), Dlu(126, 53, 55, 12));
    AddControl(IDC_END_LABEL, new QLabel(QStringLiteral("End  Time :")), Dlu(12, 75, 45, 10));
    auto* endDate = AddControl(IDC_END_DATE, new QDateEdit(QDate::currentDate()), Dlu(58, 73, 65, 12));
    AddControl(IDC_END_TIME, new QTimeEdit(QTime(23, 59, 59)), Dlu(126, 73, 55, 12));
    for (QDateEdit* date : {startDate, endDate}) {
        date->setCalendarPopup(true);
        // The date shows as day/month/year again after every change.
        connect(date, &QDateEdit::dateChanged, date,
                [date] { date->setDisplayFormat(QStringLiteral("dd/MM/yyyy")); });
    }
    for (int id : {IDC_START_TIME, IDC_END_TIME})
        ItemAs<QTimeEdit>(id)->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AddControl(IDC_DEVICE_GROUP, new QGroupBox(QStringLiteral("Device ID/Name")), Dlu(5, 105, 180, 220));
    m_deviceList =
        AddControl(IDC_DEVICE_LIST, MakeList({{"Device ID", 70}, {"Device Name", 85}, {"Device Type", 80}}),
                   Dlu(10, 117, 170, 185));
    AddControl(IDC_QUERY, new QPushButton(QStringLiteral("Query")), Dlu(10, 306, 80, 14));
    AddControl(IDC_EXPORT, new QPushButton(QStringLiteral("Export")), Dlu(100, 306, 80, 14));
    AddControl(IDC_TIP_GROUP, new QGroupBox(QStringLiteral("Tip")), Dlu(5, 330, 180, 150));
    AddControl(IDC_TIP, new QPlainTextEdit, Dlu(10, 342, 170, 132))->setReadOnly(true);
    AddControl(IDC_SPARE_LIST, new QTableWidget, Dlu(190, 5, 10, 10))->hide();
    m_recordList = AddControl(IDC_RECORD_LIST, MakeList(RecordColumns()), Dlu(190, 0, 520, 488));
    // The group boxes go to the back so that they frame the controls inside them instead of
    // covering them.
    for (int id : {IDC_PROTOCOL_GROUP, IDC_TIME_GROUP, IDC_DEVICE_GROUP, IDC_TIP_GROUP})
        Item(id)->lower();
    // The template's size, from which the page scales to where it is placed.
    resize(Dlu(0, 0, 717, 488).size());

    // Net and SMS exclude each other, but each handler acts only when its own box is on. Both can
    // therefore be off, a case OnQuery has to refuse.
    OnCommand(IDC_NET, [this] {
        if (IsChecked(IDC_NET))
            SetChecked(IDC_SMS, false);
    });
    OnCommand(IDC_SMS, [this] {
        if (IsChecked(IDC_SMS))
            SetChecked(IDC_NET, false);
    });
    OnCommand(IDC_QUERY, [this] { OnQuery(); });
    OnCommand(IDC_EXPORT, [this] { OnExport(); });
    OnMessage(WM_RECORDS_READY, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
        OnRecordsReady();
        return 0;
    });
    // wParam 1: only when the tip is empty, so a failure told first is not overwritten.
    OnMessage(WM_PAGE_STATUS, [this](plat::WPARAM onlyWhenEmpty, plat::LPARAM text) -> plat::LRESULT {
        // The string belongs to the sender, which waits in Send until this handler returns, so the
        // text has to be used here and the pointer not kept.
        if (!onlyWhenEmpty || GetItemText(IDC_TIP).empty())
            SetItemText(IDC_TIP, *reinterpret_cast<const std::string*>(text));
        return 0;
    });
}

// The stop flag goes first so that the worker's polling loops end, and the join comes last. The
// worker uses this object's members, and destroying a std::thread that is still joinable would
// terminate the program.
CHistorySortDataDlg::~CHistorySortDataDlg() {
    m_stop = true;
    ClosePort();
    JoinQuery();
}

QRect CHistorySortDataDlg::Dlu(int x, int y, int w, int h) const {
    return plat::DialogUnitsToPixels(font(), x, y, w, h);
}

bool CHistorySortDataDlg::OnInitDialog() {
    SetChecked(IDC_NET, true);
    SetChecked(IDC_SMS, false);
    for (int id : {IDC_START_DATE, IDC_END_DATE})
        ItemAs<QDateEdit>(id)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Taken after the constructor has placed the controls; showEvent then corrects the record
    // list's entry in this recorded layout.
    m_layout.Record(*this);
    m_initialised = true;
    return true;
}

void CHistorySortDataDlg::showEvent(QShowEvent* event) {
    plat::Dialog::showEvent(event);
    // The record list fills what the left column leaves, in the page's recorded layout, so
    // that the page's scaling places it with the rest.
    if (m_layout.Recorded()) {
        // With a recorded page width of 1000 and a group width of 270, the list starts at 290 and
        // is 710 wide, never less than 10. The sums use recorded sizes, not current ones, so
        // showing the page repeatedly gives the same result.
        const QRect group = m_layout.Base(Item(IDC_TIME_GROUP));
        const QSize base = m_layout.BaseSize();
        m_layout.SetBase(m_recordList, QRect(group.width() + 20, 0,
                                             std::max(10, base.width() - group.width() - 20), base.height()));
        m_layout.Apply(*this);
    }
    FillDeviceList();
}

void CHistorySortDataDlg::FillDeviceList() {
    // A list that arrives again keeps the logger the user had chosen.
    const auto selected = m_deviceList->selectionModel()->selectedRows();
    // The ID has to be read before the rows are removed, since that deletes the items holding it.
    // If the device is no longer in the new list, nothing is selected.
    const std::string chosen =
        selected.isEmpty() ? std::string() : Cell(m_deviceList, selected.front().row(), 0);
    m_deviceList->setRowCount(0);
    for (const DeviceInfo& info : g_NetDeviceList) {
        const int row = m_deviceList->rowCount();
        m_deviceList->insertRow(row);
        SetCell(m_deviceList, row, 0, info.GSM_ID);
        SetCell(m_deviceList, row, 1, info.GSM_NAME);
        SetCell(m_deviceList, row, 2, info.GSM_TYPE);
        if (!chosen.empty() && info.GSM_ID == chosen)
            m_deviceList->selectRow(row);
    }
}

void CHistorySortDataDlg::resizeEvent(QResizeEvent* event) {
    plat::Dialog::resizeEvent(event);
    m_layout.Apply(*this);
}

// The runs add up to 90 characters, the same length as the zeros in the count request. The runs of
// ones, 6, 15, 7, 17 and 5, have the sizes of the column groups in RecordColumns.
std::string CHistorySortDataDlg::RecordsMask() {
    return std::string(6, '1') + std::string(15, '1') + std::string(14, '0') + std::string(7, '1') +
           std::string(10, '0') + std::string(17, '1') + std::string(12, '0') + std::string(5, '1') +
           std::string(4, '0');
}

// Reorders by fixed positions: "2024-03-05 10:20:30" becomes "05-03-2024 10:20:30". An empty time
// gives just the separators, "-- ".
std::string CHistorySortDataDlg::DayMonthYear(const std::string& t) {
    return Part(t, 8, 2) + "-" + Part(t, 5, 2) + "-" + Part(t, 0, 4) + " " + Part(t, 11);
}

// Gives 14 digits, such as "20240305142000", whatever format the controls display. The fixed width
// with the year first lets OnQuery compare two times as plain strings.
std::string CHistorySortDataDlg::TimeText(int dateId, int timeId) const {
    const QDate date = ItemAs<QDateEdit>(dateId)->date();
    const QTime time = ItemAs<QTimeEdit>(timeId)->time();
    return date.toString(QStringLiteral("yyyyMMdd")).toStdString() +
           time.toString(QStringLiteral("HHmmss")).toStdString();
}

void CHistorySortDataDlg::OnQuery() {
    if (IsChecked(IDC_NET)) {
        m_protocol = 0;
    } else if (IsChecked(IDC_SMS)) {
        m_protocol = 1;
    } else {
        plat::MessageBox(this, "Data Upload Protocol Error.");
        return;
    }
    m_startTime = TimeText(IDC_START_DATE, IDC_START_TIME);
    m_endTime = TimeText(IDC_END_DATE, IDC_END_TIME);
    // String order is time order here, so equal times are refused as well as reversed ones.
    if (!(m_startTime < m_endTime)) {
        plat::MessageBox(this, "Error! Start Time >= End Time.");
        return;
    }
    const auto rows = m_deviceList->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        plat::MessageBox(this, "Error ! Device id is empty !");
        return;
    }
    const int row = rows.front().row();
    // The device is kept in members because the reply and the export come later: OnRecordsReady
    // picks the input numbering by the type, and OnExport uses all three. Clicking another row in
    // the meantime does not change them.
    m_deviceId = Cell(m_deviceList, row, 0);
    m_deviceName = Cell(m_deviceList, row, 1);
    m_deviceType = Cell(m_deviceList, row, 2);
    const std::string protocol = std::to_string(m_protocol);
    // For Net and device 7 this reads "02001:7,", then the mask, the start and the end. The count
    // request differs in its code, 2011, and in having only zeros for the mask.
    m_recordsRequest =
        protocol + "2001:" + m_deviceId + "," + RecordsMask() + "," + m_startTime + "," + m_endTime;
    m_countRequest =
        protocol + "2011:" + m_deviceId + "," + std::string(90, '0') + "," + m_startTime + "," + m_endTime;
    bool idle = false;
    // Tests and takes the busy flag in one step, so two callers cannot both find it free. From
    // here on the worker has to see that it is released.
    if (!g_CentreBusy.compare_exchange_strong(idle, true))
        return; // a query is in progress
    // -1 stands for "no count yet" and is what the worker polls for, so it has to be in place
    // before the count request goes out.
    g_CentreRecordCount = -1;
    SetItemText(IDC_TIP, std::string()); // this query's outcome goes there
    // An earlier worker that has finished is still joinable, and assigning a new thread over it
    // would terminate the program.
    JoinQuery();
    // Set before the thread starts; set afterwards, it could overwrite the false of a worker that
    // had already ended, and JoinQuery would wait for good.
    m_queryRunning = true;
    // The worker gets its own copies of both requests, so it does not read members that the UI
    // thread may rewrite.
    m_query = std::thread([this, count = m_countRequest, records = m_recordsRequest] {
        RecordQueryThread(count, records);
        m_queryRunning = false;
    });
}

void CHistorySortDataDlg::JoinQuery() {
    if (!m_query.joinable())
        return;
    // The worker may be inside a Send that needs this thread to answer. Pumping messages lets it
    // finish, where a bare join could leave both waiting for each other.
    plat::WaitPumping([this] { return !m_queryRunning.load(); }, -1);
    m_query.join();
}

// The address of the text can be passed because Send returns only after the page has handled it.
// Without a port the text is dropped.
void CHistorySortDataDlg::StatusFromWorker(const std::string& text, bool onlyWhenEmpty) {
    if (auto port = Port())
        port->Send(WM_PAGE_STATUS, onlyWhenEmpty ? 1 : 0, reinterpret_cast<plat::LPARAM>(&text));
}

// Runs on the worker thread and touches no control directly. It works in two rounds, count then
// records, and waits by polling the shared globals, so that m_stop can end either wait.
void CHistorySortDataDlg::RecordQueryThread(std::string countRequest, std::string recordsRequest) {
    auto main = m_mainWindow ? m_mainWindow->Port() : nullptr;
    auto pause = [this] { std::this_thread::sleep_for(std::chrono::milliseconds(m_pollMs.load())); };
    // The answer is the transfers-ended count at which the count transfer has ended (0: it was
    // not sent). The count arrives with that end; an end without one ends the query.
    const plat::LRESULT ended =
        main ? main->Send(WM_CENTRE_REQUEST, 15, reinterpret_cast<plat::LPARAM>(&countRequest)) : 0;
    // If the request returned 5, this waits until a count is there or five transfers have ended. A
    // return of 0 skips the wait and leads to the missing-count branch below.
    while (!m_stop && ended > 0 && g_CentreRecordCount.load() == -1 &&
           static_cast<plat::LRESULT>(g_CentreTransfersEnded.load()) < ended)
        pause();
    // Takes the count and puts back -1 in one step, so that this number cannot be taken for a
    // later query's answer.
    const int count = g_CentreRecordCount.exchange(-1);
    if (count >= 2000) {
        // Each early way out has to clear the busy flag, or every later OnQuery would return
        // without doing anything.
        g_CentreBusy = false;
        StatusFromWorker("Number of records must be between 1 and 2000.");
        return;
    }
    if (count == 0) {
        g_CentreBusy = false;
        StatusFromWorker("Data size is empty. Please select effective period.");
        return;
    }
    if (count < 0 || m_stop) {
        g_CentreBusy = false;
        // While the page is closing nothing is reported. Otherwise the text appears only in an
        // empty tip, so a more exact error from the service stays readable.
        if (!m_stop)
            StatusFromWorker("The data service gave no record count.", true);
        return;
    }
    // The count transfer's end cleared the busy flag; the records request holds it again.
    g_CentreBusy = true;
    main->Send(WM_CENTRE_REQUEST, 17, reinterpret_cast<plat::LPARAM>(&recordsRequest));
    // Looks twice as often as the count wait; the lower bound of 1 ms keeps a very short interval
    // from becoming a loop without sleep.
    while (!m_stop && g_CentreBusy.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, m_pollMs.load() / 2)));
    // Records shown say so themselves, and a failure was told as it came.
    if (!m_stop)
        StatusFromWorker("The data service sent no records.", true);
}

void CHistorySortDataDlg::OnRecordsReady() {
    // The table and m_records are emptied together and filled together, so row i always shows
    // m_records[i].
    m_recordList->setRowCount(0);
    m_records.clear();
    CXmlDocument doc;
    const bool shifted = m_deviceType.find("Tarvex-L") != std::string::npos;
    // Root and records share the name GSM_DATA: the first search finds the root, EnterElement
    // steps inside it, and the loop then walks the records.
    if (doc.LoadFile(plat::JoinPath(plat::GetExeFolder(), "dataqs.xml")) && doc.FindElement("GSM_DATA") &&
        doc.EnterElement()) {
        while (doc.FindElement("GSM_DATA")) {
            tagListstruct r;
            r.m_header = doc.GetAttribute("HEADER");
            r.m_clientCode = doc.GetAttribute("CLIENTCODE");
            r.m_deviceId = doc.GetAttribute("GSM_ID");
            r.m_voltage = doc.GetAttribute("VOLTAGE");
            r.m_uploadTime = doc.GetAttribute("UPLOADTIME");
            r.m_arrivalTime = doc.GetAttribute("ARRIVALTIME");
            // Only the cells get the reordered times; the record keeps them as received for the
            // export.
            std::vector<std::string> cells = {r.m_header,
                                              r.m_clientCode,
                                              r.m_deviceId,
                                              OrNull(r.m_voltage),
                                              DayMonthYear(r.m_uploadTime),
                                              DayMonthYear(r.m_arrivalTime)};
            bool dropped = false;
            for (int n = 0; n < 15; ++n) {
                r.m_A[static_cast<std::size_t>(n)] = doc.GetAttribute(Code('A', n));
                // One A value of exactly "99999" rejects the whole record. As the row is inserted
                // only after this check, a rejected record leaves no gap in the table and is
                // missing from the export too.
                dropped = dropped || r.m_A[static_cast<std::size_t>(n)] == "99999";
                cells.push_back(OrNull(r.m_A[static_cast<std::size_t>(n)]));
            }
            if (dropped)
                continue; // the next record takes this row
            for (int n = 0; n < 7; ++n) {
                r.m_P[static_cast<std::size_t>(n)] = doc.GetAttribute(Code('P', n));
                cells.push_back(OrNull(r.m_P[static_cast<std::size_t>(n)]));
            }
            std::array<std::string, 17> digital;
            for (int n = 0; n < 17; ++n) {
                const std::string value = doc.GetAttribute(Code('K', n));
                // Keeps the first character only, so "1;" becomes "1", while a lone ";" counts as
                // no value.
                digital[static_cast<std::size_t>(n)] = value == ";" ? std::string() : value.substr(0, 1);
            }
            if (shifted) {
                // These loggers count their inputs from 1: K00 stands under K01.
                r.m_K[0] = "null";
                // The value received as K03 lands in place 4. Only 16 values fit after the shift,
                // so the one received as K16 is not shown for these loggers.
                for (int n = 0; n < 16; ++n)
                    r.m_K[static_cast<std::size_t>(n + 1)] = digital[static_cast<std::size_t>(n)];
            } else {
                for (int n = 0; n < 17; ++n)
                    r.m_K[static_cast<std::size_t>(n)] = digital[static_cast<std::size_t>(n)];
            }
            for (int n = 0; n < 17; ++n)
                cells.push_back(OrNull(r.m_K[static_cast<std::size_t>(n)]));
            for (int n = 0; n < 5; ++n) {
                r.m_O[static_cast<std::size_t>(n)] = doc.GetAttribute(Code('O', n));
                cells.push_back(OrNull(r.m_O[static_cast<std::size_t>(n)]));
            }
            const int row = m_recordList->rowCount();
            m_recordList->insertRow(row);
            for (std::size_t c = 0; c < cells.size(); ++c)
                SetCell(m_recordList, row, static_cast<int>(c), cells[c]);
            // Moved last, because the cells were built from this record; they hold their own
            // copies of the text.
            m_records.push_back(std::move(r));
        }
    }
    SetItemText(IDC_TIP, "Query Success .");
}

// Writes m_records rather than the table's text, so moved columns have no effect on the workbook.
// Cancelling the folder prompt leaves the tip and the remembered folder as they were.
void CHistorySortDataDlg::OnExport() {
    if (m_records.empty()) {
        SetItemText(IDC_TIP, "Please query the data.");
        return;
    }
    const auto folder = plat::Prompts().BrowseFolder(this, " Select Excel Save Folder ", m_exportFolder);
    if (!folder)
        return;
    m_exportFolder = *folder;
    // The device ID comes from the data service and must stay a file name in that folder.
    const std::string name = m_deviceId + "_" + m_startTime + "_" + m_endTime + ".xlsx";
    if (!plat::IsPlainFileName(name)) {
        SetItemText(IDC_TIP, "exported failed.");
        return;
    }
    // Avoids a doubled separator: "/data/out" gets a slash before the name, "/data/out/" does not.
    const bool ends =
        !m_exportFolder.empty() && (m_exportFolder.back() == '/' || m_exportFolder.back() == '\\');
    CWorksheetFile file(m_exportFolder + (ends ? "" : "/") + name, "TarvexXHistorydata", true);
    file.SetDeferredCommit(true);
    // The headings and the rows are asked for with the same false; the two have to stay equal so
    // that values stand under their own headings.
    file.AddHeaders(workbookrows::Columns(false));
    for (const tagListstruct& r : m_records)
        file.AddRow(workbookrows::Row(r, m_deviceName, m_deviceType, false));
    // Only the result of Commit decides what the user is told; the calls that add headings and
    // rows are not checked one by one.
    SetItemText(IDC_TIP, file.Commit() ? "exported successfully." : "exported failed.");
}
