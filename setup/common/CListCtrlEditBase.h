// The behaviour of an in-place cell editor over a report list: find the clicked cell, place the
// editor over it, write the value back, and move on with Tab and Enter.
#pragma once

#include "setup/common/CListCtrlMap.h"

#include <QEvent>
#include <QPoint>
#include <QRect>

class CListCtrl;
class QKeyEvent;
class QWidget;

// Asks an editor to move to a cell (posted to the editor window).
class EditCellEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 1002);
    EditCellEvent(int row, int column) : QEvent(EventType), m_row(row), m_column(column) {}
    int m_row;
    int m_column;
};

class CListCtrlEditBase {
public:
    virtual ~CListCtrlEditBase() = default;

    // Writes the editor's value into the cell and hides the editor.
    virtual void CommitEdit();
    virtual void ShowEditor(int row, int column);
    // True when the event was handled (the editor's own processing then does not follow).
    virtual bool HandleEditorMessage(QEvent* event);

    // The cell under `point` (viewport coordinates of `list`); false when it is over none.
    static bool HitTestCell(const QPoint& point, const CListCtrl& list, int& row, int& column);
    void ClearRowSelection();

    int Row() const { return m_row; }
    int Column() const { return m_column; }
    void SetCommitOnFocusLoss(bool on) { m_commitOnFocusLoss = on; }

protected:
    // The cell's rectangle as the editor takes it; false when the cell cannot be edited. A cell
    // beyond the visible width scrolls the list first.
    bool PlaceOverCell(int row, int column, int lift, int heightRows, QRect& rect);
    // Commit, then post the next cell's edit to its registered editor.
    void CommitAndMoveOn(const QKeyEvent* key);

    int m_row = -1;
    int m_column = -1;
    int m_commitOnFocusLoss = 0;
    CListCtrl* m_list = nullptr;
    CListCtrlMap m_registry;
    QWidget* m_editor = nullptr;
};
