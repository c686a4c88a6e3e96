/*
 * Places an editor widget over a list cell, writes its value back and moves editing from cell to
 * cell. ShowEditor records the cell in m_row and m_column, and CommitEdit writes to that recorded
 * cell. A move is posted as an EditCellEvent to the editor registered for the target column, which
 * opens itself when the event arrives. The derived class must set m_list and m_editor first; the
 * base commit and text loading work on a line edit only.
 */
#include "setup/common/CListCtrlEditBase.h"

#include "setup/common/CListCtrl.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

bool CListCtrlEditBase::HitTestCell(const QPoint& point, const CListCtrl& list, int& row, int& column) {
    row = list.HitTest(point);
    column = 0;
    // Columns are told apart in report view only; elsewhere the column stays 0.
    if (!list.IsReportView())
        return true;
    const int top = list.GetTopIndex();
    // One row more than fits whole is searched, so that a row cut off at the bottom can still be
    // hit: from top row 5 with 10 per page, rows 5 to 15, if there are that many.
    const int last = std::min(top + list.GetCountPerPage(), list.GetItemCount() - 1);
    for (int r = top; r <= last; ++r) {
        const QRect bounds = list.GetItemBounds(r);
        if (!bounds.contains(point))
            continue;
        int left = bounds.left();
        for (int c = 0; c < list.GetHeaderItemCount(); ++c) {
            const int width = list.GetColumnWidth(c);
            // Both edges count, and the first match wins: with widths of 100 and 50 starting at 0,
            // x = 100 belongs to column 0.
            if (point.x() >= left && point.x() <= left + width) {
                row = r;
                column = c;
                return true;
            }
            left += width;
        }
    }
    return false;
}

void CListCtrlEditBase::ClearRowSelection() {
    if (m_list)
        m_list->ClearRowSelection();
}

bool CListCtrlEditBase::PlaceOverCell(int row, int column, int lift, int heightRows, QRect& rect) {
    // A column of 4 pixels or less counts as hidden or too narrow to edit.
    if (row < 0 || column < 0 || !m_list || !m_editor || column >= m_list->GetHeaderItemCount() ||
        m_list->GetColumnWidth(column) <= 4)
        return false;
    int offset = 0;
    for (int c = 0; c < column; ++c)
        offset += m_list->GetColumnWidth(c);
    QRect bounds = m_list->GetItemBounds(row);
    if (bounds.isNull())
        return false;
    const int top = std::max(0, bounds.top() - lift);
    const QRect client = m_list->ClientRect();
    const int start = bounds.left() + offset;
    // Scrolling by the cell's own start moves its left edge to the edge of the view, as far as the
    // scroll range allows: a start of 350 scrolls by 350. The bounds are read again because they
    // shift with the scroll.
    if (start < 0 || start > client.right()) {
        m_list->ScrollHorizontally(start);
        bounds = m_list->GetItemBounds(row);
    }
    const int left = bounds.left() + offset + 1;
    const int right = std::min(left + m_list->GetColumnWidth(column), client.right());
    // The height is a multiple of the row height plus lift. With no lift and one row it is the row
    // itself; with a lift of 2, rows of 20 and 12 rows it is 12 * 22 = 264. QRect corners are
    // inclusive, hence the - 1 below.
    const int bottom = top + heightRows * (bounds.bottom() + 1 - top);
    rect = QRect(QPoint(left, top), QPoint(right, bottom - 1));
    return true;
}

void CListCtrlEditBase::CommitEdit() {
    auto* edit = qobject_cast<QLineEdit*>(m_editor);
    if (!m_list || !edit)
        return;
    m_list->SetItemText(m_row, m_column, edit->text().toStdString());
    edit->hide();
}

void CListCtrlEditBase::ShowEditor(int row, int column) {
    QRect rect;
    // A refused placement returns before the cell is recorded, so m_row and m_column still name
    // the former one.
    if (!PlaceOverCell(row, column, 0, 1, rect))
        return;
    m_editor->setGeometry(rect);
    m_editor->show();
    if (auto* edit = qobject_cast<QLineEdit*>(m_editor)) {
        edit->setText(QString::fromStdString(m_list->GetItemText(row, column)));
        edit->selectAll();
    }
    m_editor->setFocus();
    m_row = row;
    m_column = column;
}

// Posting the move, not calling the next editor directly, lets the current key event finish first.
// The commit comes before the move because the same editor may serve the next cell and would have
// its text replaced.
void CListCtrlEditBase::CommitAndMoveOn(const QKeyEvent* key) {
    CommitEdit();
    if (!m_list)
        return;
    const int rows = m_list->GetItemCount();
    const int columns = std::min(m_list->GetHeaderItemCount(), CListCtrlMap::MaxColumns);
    int row = m_row;
    int column = m_column;
    if (key->modifiers() & Qt::ControlModifier) {
        // With Ctrl the column stays and the row wraps: from row 4 of 5 it goes to row 0.
        row = rows > 0 ? (row + 1) % rows : 0;
        if (QWidget* editor = CListCtrlMap::FindEditor(m_list, column))
            QCoreApplication::postEvent(editor, new EditCellEvent(row, column));
        return;
    }
    const bool back = (key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
    // Columns without an editor are skipped. With three columns, Tab from row 1, column 2 goes on
    // to row 2, column 0. Running off the first or last row ends the search, and the step limit
    // bounds it at one pass over the cells.
    for (int steps = 0; steps < rows * columns; ++steps) {
        column += back ? -1 : 1;
        if (column >= columns) {
            column = 0;
            ++row;
        } else if (column < 0) {
            column = columns - 1;
            --row;
        }
        if (row < 0 || row >= rows)
            return;
        if (QWidget* editor = CListCtrlMap::FindEditor(m_list, column)) {
            QCoreApplication::postEvent(editor, new EditCellEvent(row, column));
            return;
        }
    }
}

bool CListCtrlEditBase::HandleEditorMessage(QEvent* event) {
    if (!m_editor || !m_list)
        return false;
    if (event->type() == EditCellEvent::EventType) {
        auto* cell = static_cast<EditCellEvent*>(event);
        ShowEditor(cell->m_row, cell->m_column);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A hidden editor has nothing to commit, so the key is left to normal processing.
        if (!m_editor->isVisible())
            return false;
        CommitAndMoveOn(key);
        ClearRowSelection();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int row = m_row + (key->key() == Qt::Key_Up ? -1 : 1);
        // Rows do not wrap here: Up on the first row and Down on the last are consumed without a
        // move.
        if (row >= 0 && row < m_list->GetItemCount())
            if (QWidget* editor = CListCtrlMap::FindEditor(m_list, m_column))
                QCoreApplication::postEvent(editor, new EditCellEvent(row, m_column));
        return true;
    }
    case Qt::Key_Escape:
        // The flag must be cleared before hiding, since hiding a focused widget takes its focus
        // away and the focus loss could otherwise commit the value being abandoned.
        m_commitOnFocusLoss = 0;
        m_editor->hide();
        return true;
    default:
        return false;
    }
}
