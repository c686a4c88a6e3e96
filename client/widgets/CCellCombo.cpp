#include "client/widgets/CCellCombo.h"

#include "client/widgets/CEditListCtrl.h"

#include <QKeyEvent>

CCellCombo::CCellCombo(CEditListCtrl* list) : QComboBox(list->viewport()), m_list(list) {
    setEditable(false);
    setMaxVisibleItems(10);
    hide();
}

void CCellCombo::Open(int row, int column, const std::vector<std::string>& items, const std::string& text,
                      const QRect& rect) {
    m_row = row;
    m_column = column;
    m_initialText = text;
    m_cancelled = false;
    m_items = items;
    blockSignals(true);
    clear();
    int current = -1;
    for (const auto& item : m_items) {
        if (item == text && current < 0)
            current = count();
        plat::AddComboBytes(*this, item, m_list->TextEncoding());
    }
    setCurrentIndex(current);
    blockSignals(false);
    setFont(m_list->font());
    setGeometry(rect);
    show();
    setFocus(Qt::MouseFocusReason);
}

void CCellCombo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        m_cancelled = event->key() == Qt::Key_Escape;
        event->accept();
        Finish();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CCellCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The drop-down taking the focus does not end the edit.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (event->reason() == Qt::MouseFocusReason && IsOpen())
        m_list->EditEndedByClick();
    Finish();
}

void CCellCombo::hidePopup() {
    // Closing the drop-down (an item chosen, or dismissed) gives the focus back to the list,
    // which ends the edit with the item now shown.
    QComboBox::hidePopup();
    if (IsOpen()) {
        m_list->setFocus(Qt::OtherFocusReason);
        Finish();
    }
}

void CCellCombo::Finish() {
    if (m_row < 0)
        return;
    CellEditResult result{m_row, m_column, m_cancelled ? m_initialText : plat::ComboBytes(*this)};
    m_row = -1;
    m_column = -1;
    // The list takes the focus before the editor hides (see CCellEdit::Finish).
    if (hasFocus())
        m_list->setFocus(Qt::OtherFocusReason);
    hide();
    m_list->EndLabelEdit(result);
}
