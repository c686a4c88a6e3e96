/*
 * Shows the entries of RelayCommandMap as a five-column table and lets a right click take one of
 * them out. OnInitDialog builds the columns, fills the rows and starts a two-second timer, whose
 * ticks empty and refill the table. A right click stores the row's ID in m_clickedDevice, and a
 * chosen menu item leads to OnDeleteCommand, which removes the table row and the map entry of that
 * ID. The map is reached through With alone, and the table is built from copies of its entries.
 */
#include "client/live/CCmdManagerDlg.h"

#include "client/records/ClientGlobals.h"
#include "platform/ui/ImageButton.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

namespace {

const QColor kOddRow(230, 235, 235);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

// Compares whole texts, case included, so a status spelled in another way falls through to black.
QColor StatusColour(const std::string& status) {
    if (status == "Succeed")
        return kGreen;
    if (status == "Fail")
        return kRed;
    if (status == "Time Out" || status == "Sending")
        return kBlue;
    return Qt::black;
}

} // namespace

CCmdManagerDlg::CCmdManagerDlg(QWidget* parent) : CLiveTemplateDlg(parent, "Command Manager ", 371, 290) {
    m_list = AddControl(IDC_LIST, new QTableWidget, Dlu(0, 0, 371, 290));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { OnRClickList(point); });
    auto* ok = AddControl(plat::IDOK, new plat::ImageButton(QStringLiteral("OK")), Dlu(0, 0, 1, 1));
    ok->hide();
    ok->setEnabled(false);
    OnCommand(ID_DELETE, [this] { OnDeleteCommand(); });
    runMenu = [this](const QPoint& global) {
        QMenu menu(this);
        QAction* remove = menu.addAction(QStringLiteral("Delete"));
        const QSize size = menu.sizeHint();
        // Opens centred under the pointer: a menu 80 pixels wide starts 40 pixels left of the
        // click. exec gives null when the menu is dismissed, which differs from `remove` and so
        // returns false.
        return menu.exec(global - QPoint(size.width() / 2, 0)) == remove;
    };
}

bool CCmdManagerDlg::OnInitDialog() {
    InitCommandListColumns();
    FillCommandList();
    SetTimer(kRefreshTimer, 2000);
    return true;
}

void CCmdManagerDlg::OnTimer(unsigned id) {
    if (id != kRefreshTimer)
        return;
    // Dropping the rows keeps the columns and their headers. Without it FillCommandList would
    // insert the new rows above the old ones and the table would grow at each tick.
    m_list->setRowCount(0);
    FillCommandList();
}

void CCmdManagerDlg::InitCommandListColumns() {
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->horizontalHeader()->setSectionsMovable(true);
    const char* names[] = {"No.", "ID", "CH", "Command", "Status"};
    const int width = m_list->width();
    // The shares leave a little room: at 600 pixels they are 60, 100, 75, 150 and 200, together
    // 585.
    const int widths[] = {width / 10, width / 6, width / 8, width / 4, width / 3};
    m_list->setColumnCount(5);
    for (int c = 0; c < 5; ++c) {
        auto* header = new QTableWidgetItem(QString::fromLatin1(names[c]));
        header->setTextAlignment(Qt::AlignCenter);
        m_list->setHorizontalHeaderItem(c, header);
        m_list->setColumnWidth(c, widths[c]);
    }
}

void CCmdManagerDlg::FillCommandList() {
    struct Row {
        std::string id, channel, command, status;
    };
    std::vector<Row> rows;
    // Copied under the lock, shown after it.
    RelayCommandMap.With([&](const std::map<std::string, RelayCommand>& map) {
        // The map iterates in key order, so rows are sorted by ID and "No." is just a position
        // that shifts as commands come and go.
        for (const auto& [id, command] : map)
            rows.push_back({id, command.m_channelCode, command.m_command == 1 ? "On" : "Off",
                            RelayStatusText(command.m_status)});
    });
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int row = static_cast<int>(k);
        m_list->insertRow(row);
        const std::string texts[5] = {std::to_string(k + 1), rows[k].id, rows[k].channel, rows[k].command,
                                      rows[k].status};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(texts[c]));
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(row % 2 == 0 ? QColor(Qt::white) : kOddRow);
            QColor text = Qt::black;
            if (c == 3)
                text = texts[c].find("On") != std::string::npos    ? kBlue
                       : texts[c].find("Off") != std::string::npos ? kRed
                                                                   : QColor(Qt::black);
            else if (c == 4)
                text = StatusColour(texts[c]);
            item->setForeground(text);
            m_list->setItem(row, c, item);
        }
    }
}

void CCmdManagerDlg::OnRClickList(const QPoint& point) {
    const QTableWidgetItem* item = m_list->itemAt(point);
    if (!item)
        return;
    // Column 1 holds the map's key, which is what a later delete needs.
    const QTableWidgetItem* id = m_list->item(item->row(), 1);
    if (!id)
        return;
    m_clickedDevice = id->text().toStdString();
    if (runMenu && runMenu(m_list->viewport()->mapToGlobal(point)))
        Fire(ID_DELETE);
}

void CCmdManagerDlg::OnDeleteCommand() {
    if (m_clickedDevice.empty())
        return;
    // The menu runs its own event loop, so the refresh timer may have rebuilt the table since the
    // click. The row is therefore searched again by its ID.
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const QTableWidgetItem* id = m_list->item(row, 1);
        if (id && id->text().toStdString() == m_clickedDevice) {
            // The rows below keep their old numbers until the next refresh.
            m_list->removeRow(row);
            break;
        }
    }
    // Runs even if no row matched; erasing an absent key does nothing.
    RelayCommandMap.With([&](std::map<std::string, RelayCommand>& map) { map.erase(m_clickedDevice); });
    m_clickedDevice.clear();
}
