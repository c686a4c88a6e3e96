/*
 * Lets a combo box act as a cell editor inside a list's viewport. ShowEditor places it over a cell
 * and selects the entry matching the cell's text; a pick writes the chosen text back and returns
 * the focus to the list. Events pass through the shared editor handling before the combo box sees
 * them. CreateInList must come first, since without a list the editor neither shows nor commits.
 */
#include "setup/common/CListCtrlComboBox.h"

#include "setup/common/CListCtrl.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

CListCtrlComboBox::CListCtrlComboBox() : QComboBox(nullptr) {
    setEditable(false);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // preselecting an entry in ShowEditor writes nothing to the cell.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] { OnPicked(); });
}

CListCtrlComboBox::~CListCtrlComboBox() {
    if (m_list)
        CListCtrlMap::RemoveList(m_list);
}

bool CListCtrlComboBox::CreateInList(CListCtrl* list) {
    if (!list)
        return false;
    // As a child of the viewport, the box shares the coordinates that GetItemBounds returns, and
    // Qt deletes it along with the viewport.
    setParent(list->viewport());
    setGeometry(QRect());
    hide();
    m_list = list;
    m_editor = this;
    setFont(list->font());
    return true;
}

void CListCtrlComboBox::OnPicked() {
    m_picked = true;
    CommitEdit();
    hide();
    if (m_list)
        m_list->setFocus();
}

void CListCtrlComboBox::hidePopup() {
    m_picked = false;
    QComboBox::hidePopup();
    // A drop-down closed without a pick leaves the cell as it was; a pick reports after this.
    QTimer::singleShot(0, this, [this] {
        // If an item was chosen, OnPicked has set m_picked by now. The view is checked too, since
        // the drop-down may have been opened again in the meantime.
        if (!m_picked && isVisible() && !view()->isVisible()) {
            hide();
            if (m_list)
                m_list->setFocus();
        }
    });
}

void CListCtrlComboBox::CommitEdit() {
    if (!m_list || currentIndex() < 0)
        return;
    m_list->SetItemText(m_row, m_column, currentText().toStdString());
    hide();
}

void CListCtrlComboBox::ShowEditor(int row, int column) {
    QRect rect;
    if (!PlaceOverCell(row, column, 2, 12, rect))
        return;
    // The drop-down part opens below; the box itself takes the cell's row.
    const QRect row0 = m_list->GetItemBounds(row);
    // Only the left, top and width of the placed rectangle are used. For a row from 40 to 59 the
    // lift puts the top at 38, giving a height of 60 - 38 = 22; the minimum is 17.
    setGeometry(QRect(rect.left(), rect.top(), rect.width(), std::max(17, row0.bottom() + 1 - rect.top())));
    show();
    setFocus();
    const int exact = findText(QString::fromStdString(m_list->GetItemText(row, column)), Qt::MatchExactly);
    // A text that is not among the items selects the first one, which a later commit would write;
    // with no items the index is -1 and CommitEdit writes nothing.
    setCurrentIndex(exact >= 0 ? exact : (count() > 0 ? 0 : -1));
    m_row = row;
    m_column = column;
}

bool CListCtrlComboBox::HandleEditorMessage(QEvent* event) {
    if (!m_editor || !m_list)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Up and Down change the choice here instead of moving to another row as in the base. They
        // are consumed at either end of the items too.
        if (key->key() == Qt::Key_Up) {
            if (currentIndex() > 0)
                setCurrentIndex(currentIndex() - 1);
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            if (currentIndex() + 1 < count())
                setCurrentIndex(currentIndex() + 1);
            return true;
        }
    }
    return CListCtrlEditBase::HandleEditorMessage(event);
}

// Tab has to be caught at this level, because Qt would otherwise use it to move the focus before a
// key handler could see it.
bool CListCtrlComboBox::event(QEvent* e) {
    if (HandleEditorMessage(e))
        return true;
    return QComboBox::event(e);
}

void CListCtrlComboBox::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    // Opening the drop-down also takes the focus from the box; hiding it then would close the
    // editor just as it opens.
    if (e->reason() == Qt::PopupFocusReason || !m_editor)
        return;
    if (m_commitOnFocusLoss)
        CommitEdit();
    else
        hide();
}
