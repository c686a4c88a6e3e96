/*
 * Edits one cell of the list at a time in a box that is hidden between edits. Open stores the
 * cell's position and old text and takes the focus; Enter, Escape, a lost focus or the list itself
 * leads to Finish, which hands the result to the list's EndLabelEdit. A row of 0 or more means
 * that an edit is open.
 */
#include "client/widgets/CCellEdit.h"

#include "client/widgets/CEditListCtrl.h"
#include "platform/ui/TypingGuard.h"

#include <QApplication>
#include <QKeyEvent>

CCellEdit::CCellEdit(CEditListCtrl* list) : QLineEdit(list->viewport()), m_list(list) {
    setFrame(false);
    plat::TypingGuard::Install(*this);
    hide();
}

void CCellEdit::Open(int row, int column, const std::string& validChars, const std::string& text,
                     plat::TextEncoding encoding, const QRect& rect) {
    m_row = row;
    m_column = column;
    m_validChars = validChars;
    m_initialText = text;
    m_cancelled = false;
    setFont(m_list->font());
    setGeometry(rect);
    setText(plat::HoldBytes(*this, text, encoding));
    selectAll();
    show();
    setFocus(Qt::MouseFocusReason);
}

// An empty set allows everything. The test goes byte by byte over the UTF-8 text, so a character
// outside ASCII passes when each of its bytes is in the set. With the set "0123456789", "7" passes
// and "a" does not.
bool CCellEdit::Accepts(const std::string& validChars, const QString& typed) {
    if (validChars.empty())
        return true;
    const QByteArray bytes = typed.toUtf8();
    for (char c : bytes)
        if (validChars.find(c) == std::string::npos)
            return false;
    return true;
}

void CCellEdit::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape end the edit here; the dialog never sees them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        m_cancelled = event->key() == Qt::Key_Escape;
        event->accept();
        Finish();
        return;
    }
    // These keys can carry a control character as their text, which the column's set would refuse,
    // so they are exempt from the check.
    const bool allowedControl = event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Copy) ||
                                event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    if (!event->text().isEmpty() && !allowedControl && !Accepts(m_validChars, event->text())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CCellEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The list must be told before Finish, which resets m_row and so makes IsOpen false.
    if (event->reason() == Qt::MouseFocusReason && IsOpen())
        m_list->EditEndedByClick();
    Finish();
}

void CCellEdit::Finish() {
    // Moving the focus or hiding below can bring focusOutEvent back into Finish. m_row is reset
    // before either happens, so the nested call returns here and the list gets one result per
    // edit.
    if (m_row < 0)
        return;
    // Built before the position is reset. A cancelled edit also reports to the list, with the text
    // the cell had at the start.
    CellEditResult result{m_row, m_column, m_cancelled ? m_initialText : plat::HeldBytes(*this, text())};
    m_row = -1;
    m_column = -1;
    // The list takes the focus before the editor hides: a focused widget that hides hands the
    // focus on as Tab does, which would move the list's current row.
    if (hasFocus())
        m_list->setFocus(Qt::OtherFocusReason);
    hide();
    m_list->EndLabelEdit(result);
}
