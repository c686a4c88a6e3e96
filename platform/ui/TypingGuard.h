// Refuses, as it is typed or pasted, a character that the edit's text encoding cannot hold: the
// edit keeps its text from before and a message names the character. Nothing is ever replaced.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace plat {

class TypingGuard : public QObject {
    Q_OBJECT
public:
    // Watches `edit` (and is owned by it); the encoding is the edit's typing encoding
    // (TextCodec.h), read at each change.
    static void Install(QLineEdit& edit);

private:
    explicit TypingGuard(QLineEdit& edit);
    void OnEdited(const QString& text);

    QLineEdit& m_edit;
    QString m_good;
    int m_goodCursor = 0;
    bool m_refusing = false;
};

} // namespace plat
