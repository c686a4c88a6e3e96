/*
 * Wraps a table widget as a read-only list in which whole rows are selected, one at a time. Texts
 * enter and leave the cells as bytes, with m_encoding deciding how they are shown. The geometry
 * queries work in viewport coordinates and follow the scroll position; hit-testing builds on the
 * row bounds. Mouse events go to the table first and then to the callbacks, so a handler sees the
 * selection already updated.
 */
#include "setup/common/CListCtrl.h"

#include "platform/ui/TextCodec.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

CListCtrl::CListCtrl(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Without a zero minimum, the header would refuse the narrow widths that FitColumnsToView or a
    // caller may ask for.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
}

int CListCtrl::InsertColumn(int column, const std::string& caption, int width) {
    column = std::clamp(column, 0, columnCount());
    insertColumn(column);
    setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromUtf8(caption.c_str())));
    setColumnWidth(column, width);
    return column;
}

void CListCtrl::FitColumnsToView() {
    const int room =
        width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int total = 0;
    for (int c = 0; c < columnCount(); ++c)
        total += columnWidth(c);
    // Columns that already fit keep their widths, and the test on total also guards the division
    // below.
    if (total <= room || total <= 0 || room <= 0)
        return;
    // Each width is scaled by room / total: three columns of 200 in a room of 300 become 100 each.
    // The division rounds down, so the sum cannot exceed the room.
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, columnWidth(c) * room / total);
}

int CListCtrl::GetColumnWidth(int column) const {
    return column >= 0 && column < columnCount() ? columnWidth(column) : 0;
}

int CListCtrl::InsertItem(int row, const std::string& text) {
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    SetItemText(row, 0, text);
    return row;
}

void CListCtrl::SetItemText(int row, int column, const std::string& text) {
    // Positions outside the table are ignored. InsertItem on a list without columns therefore adds
    // a row but stores no text.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    QTableWidgetItem* cell = item(row, column);
    // A newly inserted row has no cell objects, so they are made on the first write.
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    plat::SetCellBytes(*cell, text, m_encoding);
}

std::string CListCtrl::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell = row >= 0 && column >= 0 ? item(row, column) : nullptr;
    return cell ? plat::CellBytes(*cell) : std::string();
}

void CListCtrl::SetTextEncoding(plat::TextEncoding encoding) {
    if (encoding == m_encoding)
        return;
    // The cells keep their bytes; they are shown by the new encoding.
    plat::ReshowCells(*this, encoding);
    m_encoding = encoding;
}

// The row is found from the height alone, so the bounds are checked as well: with columns of 100
// and 80, unscrolled, a point at x = 200 gives -1.
int CListCtrl::HitTest(const QPoint& point) const {
    if (!viewport()->rect().contains(point))
        return -1;
    const int row = rowAt(point.y());
    if (row < 0)
        return -1;
    // Right of the last column lies no item.
    return GetItemBounds(row).contains(point) ? row : -1;
}

QRect CListCtrl::GetItemBounds(int row) const {
    if (row < 0 || row >= rowCount())
        return QRect();
    int width = 0;
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    // The left edge goes negative as the list scrolls: scrolled by 30 pixels, a row starts at -30.
    return QRect(-horizontalOffset(), rowViewportPosition(row), width, rowHeight(row));
}

int CListCtrl::GetTopIndex() const {
    // An empty list has no row at the top and reports 0, so callers must still check the item
    // count.
    const int top = rowAt(0);
    return top < 0 ? 0 : top;
}

// Counts whole rows by the height of the first one: a view of 205 pixels with rows of 20 gives 10.
// The result is at least 1.
int CListCtrl::GetCountPerPage() const {
    const int h = rowCount() > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize();
    return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

void CListCtrl::ScrollHorizontally(int dx) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
}

std::vector<int> CListCtrl::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order, so the rows are sorted ascending for the caller.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CListCtrl::SelectRow(int row) {
    if (row >= 0 && row < rowCount())
        selectRow(row);
}

void CListCtrl::ClearRowSelection() {
    clearSelection();
}

void CListCtrl::mousePressEvent(QMouseEvent* event) {
    QTableWidget::mousePressEvent(event);
    if (HitTest(event->position().toPoint()) < 0)
        clearSelection(); // a click beside the rows selects nothing, as the list control does
    // The callback also runs for a press beside the rows; the handler has to hit-test the point
    // itself.
    if (onClick && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        onClick(event->position().toPoint(), event->button());
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    if (onDoubleClick && event->button() == Qt::LeftButton)
        onDoubleClick(event->position().toPoint());
}
