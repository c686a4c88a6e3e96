/*
 * Keeps the last text that the encoding can hold, with its cursor position, and puts both back
 * when an edit brings in a character it cannot. The signals of the edit drive it: changes and
 * cursor moves update the kept state, and a user's edit is checked by OnEdited.
 */
#include "platform/ui/TypingGuard.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/TextCodec.h"

#include <QLineEdit>

namespace plat {

void TypingGuard::Install(QLineEdit& edit) {
    // The guard is a direct child of its edit, so a second call finds it and adds nothing.
    if (edit.findChild<TypingGuard*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
        new TypingGuard(edit);
}

TypingGuard::TypingGuard(QLineEdit& edit) : QObject(&edit), m_edit(edit), m_good(edit.text()) {
    // Every change that passes (set by the program or typed) is the text to go back to.
    connect(&edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_refusing && FirstUnencodable(text, TypingEncoding(m_edit)).isEmpty()) {
            m_good = text;
            m_goodCursor = m_edit.cursorPosition();
        }
    });
    connect(&edit, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
        // While the text differs from the kept one, the position belongs to a text that may be
        // refused.
        if (!m_refusing && m_edit.text() == m_good)
            m_goodCursor = now;
    });
    connect(&edit, &QLineEdit::textEdited, this, [this](const QString& text) { OnEdited(text); });
}

void TypingGuard::OnEdited(const QString& text) {
    const QString refused = FirstUnencodable(text, TypingEncoding(m_edit));
    if (refused.isEmpty() || m_refusing)
        return;
    // setText moves the cursor to the end; without the flag that position would replace
    // m_goodCursor before it is restored.
    m_refusing = true;
    m_edit.setText(m_good);
    m_edit.setCursorPosition(m_goodCursor);
    // Cleared before the message, so changes made while it is open are followed again.
    m_refusing = false;
    MessageBox(m_edit.window(), RefusalText(refused, TypingEncoding(m_edit)));
}

} // namespace plat
