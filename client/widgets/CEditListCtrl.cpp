/*
 * A table that edits its cells in place. A left press goes through HitCell to OpenEditor or
 * OpenCombo, PlaceEditor scrolls the cell into view, and the editor later hands its text to
 * EndLabelEdit, which stores it and tells the parent window. A click in the rows or a scroll ends
 * an open edit and keeps its text. Each kind of editor is created at its first use and then
 * reused.
 */
#include "client/widgets/CEditListCtrl.h"

#include "client/records/ClientMessages.h"
#include "client/widgets/CCellCombo.h"
#include "client/widgets/CCellEdit.h"
#include "platform/ui/TextCodec.h"
#include "platform/ui/Window.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

CEditListCtrl::CEditListCtrl(QWidget* parent) : QTableWidget(parent), m_validChars(kMaxColumns) {
    setEditTriggers(QAbstractItemView::NoEditTriggers); // the list opens its own editors
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // PlaceEditor adds pixel distances to the scroll bar's value, which is right only while the
    // bar counts in pixels.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setVisible(false);
    // Columns can be dragged, so their shown order may differ from their index; HitCell has to
    // translate between the two.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnScroll(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnScroll(); });
}

CEditListCtrl::~CEditListCtrl() = default;

// A position out of range appends: -1 in a list of three columns becomes 3. Callers should use the
// returned index. Read-only marks, combo marks and valid characters are kept by index and do not
// move along when a column is inserted before them.
int CEditListCtrl::InsertColumn(int column, const std::string& heading, int width) {
    if (column < 0 || column > columnCount())
        column = columnCount();
    insertColumn(column);
    auto* header = new QTableWidgetItem(plat::ShowBytes(heading, plat::TextEncoding::Utf8));
    header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalHeaderItem(column, header);
    setColumnWidth(column, width);
    ++m_columnCount;
    return column;
}

void CEditListCtrl::MarkColumnReadOnly(int column) {
    m_readOnly.insert(column);
}

void CEditListCtrl::MarkComboColumn(int column) {
    m_combo.insert(column);
}

// Column -1 sets all kMaxColumns entries, including those of columns not inserted yet; another
// index out of range is ignored.
void CEditListCtrl::SetValidChars(int column, const std::string& chars) {
    if (column == -1) {
        for (auto& text : m_validChars)
            text = chars;
    } else if (column >= 0 && column < kMaxColumns) {
        m_validChars[column] = chars;
    }
}

std::string CEditListCtrl::ValidChars(int column) const {
    // The empty text for a column out of range means no restriction, as CCellEdit::Accepts reads
    // it.
    return column >= 0 && column < kMaxColumns ? m_validChars[column] : std::string();
}

// A row out of range appends, and the row really used is returned. The text goes into column 0, so
// at least one column must exist for it to be stored.
int CEditListCtrl::InsertItem(int row, const std::string& text) {
    if (row < 0 || row > rowCount())
        row = rowCount();
    insertRow(row);
    SetItemText(row, 0, text);
    return row;
}

void CEditListCtrl::SetItemText(int row, int column, const std::string& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    // Cells are created when they first get a text. Their flags leave out ItemIsEditable, so Qt's
    // own editing stays off for them.
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, column, cell);
    }
    plat::SetCellBytes(*cell, text, m_encoding);
}

std::string CEditListCtrl::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? plat::CellBytes(*cell) : std::string();
}

void CEditListCtrl::SetTextEncoding(plat::TextEncoding encoding) {
    if (encoding == m_encoding)
        return;
    // The cells keep their bytes; they are shown by the new encoding.
    plat::ReshowCells(*this, encoding);
    m_encoding = encoding;
}

plat::TextEncoding CEditListCtrl::CellEncoding(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    // A cell may have a typing encoding of its own; the list's encoding serves where no cell
    // exists yet.
    return cell ? plat::CellTypingEncoding(*cell) : m_encoding;
}

// Returns false beside the rows and columns, and column is then left unchanged. Because both ends
// count, a shared border belongs to the column shown first: with widths 100 and 50 and no
// scrolling, x = 100 hits the first, 150 the second and 151 none.
bool CEditListCtrl::HitCell(const QPoint& point, int& row, int& column) const {
    row = rowAt(point.y());
    if (row < 0)
        return false;
    // Walk the columns in their shown order, both ends of a span inclusive.
    int x = -horizontalOffset();
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        int width = columnWidth(logical);
        if (point.x() >= x && point.x() <= x + width) {
            column = logical;
            return true;
        }
        x += width;
    }
    return false;
}

QRect CEditListCtrl::PlaceEditor(int row, int column) {
    // While this is set, OnScroll ignores the scrolling done here, which must not end an edit.
    m_placing = true;
    // The row into view; then the column: by its left edge when that is outside the client
    // area, else by the part that overhangs the right edge.
    scrollTo(model()->index(row, 0), QAbstractItemView::EnsureVisible);
    const int clientWidth = viewport()->width();
    const int left = columnViewportPosition(column);
    const int right = left + columnWidth(column);
    QScrollBar* bar = horizontalScrollBar();
    // In a view 300 wide, a column from 250 to 350 overhangs by 50 and scrolls by 50. One from 40
    // to 440 overhangs by 140 but scrolls by just 40, its left distance, so its start stays
    // visible.
    if (left < 0 || left >= clientWidth)
        bar->setValue(bar->value() + left);
    else if (right > clientWidth)
        bar->setValue(bar->value() + std::min(right - clientWidth, left));
    m_placing = false;
    QRect rect = visualRect(model()->index(row, column));
    // QRect::right() is the last pixel inside the rectangle, hence the -1. A column wider than the
    // view gets an editor cut off at the view's edge.
    if (rect.right() > clientWidth - 1)
        rect.setRight(clientWidth - 1);
    return rect;
}

void CEditListCtrl::EditEndedByClick() {
    // The click that took the focus from the editor reaches the list next, within the same
    // event: it must end the edit only. A click that went elsewhere clears the mark once the
    // event loop runs again.
    m_editEndedByClick = true;
    QTimer::singleShot(0, this, [this] { m_editEndedByClick = false; });
}

bool CEditListCtrl::IsEditing() const {
    return (m_edit && m_edit->IsOpen()) || (m_comboEditor && m_comboEditor->IsOpen());
}

// The list may sit inside plain widgets, so the search climbs until it meets a plat::Window. With
// none above, the result is null and the callers skip their message.
plat::Window* CEditListCtrl::ParentWindow() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* window = qobject_cast<plat::Window*>(w))
            return window;
    return nullptr;
}

void CEditListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    int row = -1;
    int column = -1;
    if (!HitCell(event->position().toPoint(), row, column)) {
        event->accept(); // beside the rows: not even the selection changes
        return;
    }
    // A click while a cell is edited only ends that edit (keeping its text). The focus moved to
    // the list before this press arrived, so the editor may have ended already.
    const bool wasEditing = IsEditing() || std::exchange(m_editEndedByClick, false);
    // The base class handles the press first, since it sets the current row that is tested further
    // down.
    QTableWidget::mousePressEvent(event);
    if (wasEditing) {
        // Both editors can be told to finish, because Finish returns at once when no edit is open.
        if (m_edit)
            m_edit->Finish();
        if (m_comboEditor)
            m_comboEditor->Finish();
        return;
    }
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    const std::string text = GetItemText(row, column);
    // The base class may have refused the row, and label editing may be off; in both cases the
    // press does no more than select.
    if (currentRow() != row || !m_labelEditing)
        return;
    // The combo test comes first, so a column marked both combo and read-only still opens its
    // drop-down.
    if (IsComboColumn(column))
        OpenCombo(row, column, text);
    else if (!IsReadOnlyColumn(column))
        OpenEditor(row, column, text);
}

void CEditListCtrl::OpenEditor(int row, int column, const std::string& text) {
    if (!m_edit)
        m_edit = new CCellEdit(this);
    // PlaceEditor runs as an argument, so the scrolling is over before the editor is shown and the
    // rectangle matches the cell's final place.
    m_edit->Open(row, column, ValidChars(column), text, CellEncoding(row, column), PlaceEditor(row, column));
}

void CEditListCtrl::OpenCombo(int row, int column, const std::string& text) {
    // A column narrower than 10 pixels gets no drop-down.
    if (column < 0 || column >= columnCount() || columnWidth(column) < 10)
        return;
    std::vector<std::string> items;
    // The parent fills the items through the pointer while the message is handled. It points to a
    // local vector, so the handler must not keep it. Without a parent window the drop-down opens
    // empty.
    if (plat::Window* parent = ParentWindow())
        parent->SendMessage(WM_COMBOLIST_ITEMS, static_cast<plat::WPARAM>(column),
                            reinterpret_cast<plat::LPARAM>(&items));
    if (!m_comboEditor)
        m_comboEditor = new CCellCombo(this);
    m_comboEditor->Open(row, column, items, text, PlaceEditor(row, column));
}

void CEditListCtrl::EndLabelEdit(const CellEditResult& result) {
    // Stored before the message goes out, so a handler that calls GetItemText already reads the
    // new text. This also runs after Escape, with the old text, so the message does not prove a
    // change.
    SetItemText(result.row, result.column, result.text);
    if (plat::Window* parent = ParentWindow())
        parent->SendMessage(WM_COMBOLIST_EDITED, static_cast<plat::WPARAM>(parent->IdOf(this)),
                            reinterpret_cast<plat::LPARAM>(&result));
}

void CEditListCtrl::OnScroll() {
    // Scrolling by PlaceEditor is let through, and without an open edit the focus must stay where
    // it is.
    if (m_placing || !IsEditing())
        return;
    // Scrolling ends an open edit, keeping what was typed.
    if (m_edit)
        m_edit->Finish();
    if (m_comboEditor)
        m_comboEditor->Finish();
    setFocus();
}
