/*
 * Gives a page its font and template scale and keeps Enter and Escape from acting on it.
 * childEvent puts the event filter on each widget added directly to the page, the filter stops the
 * keys there, and keyPressEvent stops those that reach the page itself; both ask SwallowsKey.
 */
#include "setup/common/CSetupPage.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLabel>

CSetupPage::CSetupPage(QWidget* parent) : plat::Dialog(parent) {
    setFont(DialogFont());
}

// Key_Return is the main key and Key_Enter the one on the keypad. Key releases are let through.
bool CSetupPage::SwallowsKey(const QKeyEvent& event) {
    return event.type() == QEvent::KeyPress &&
           (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Escape);
}

QFont CSetupPage::DialogFont() {
    QFont font(QStringLiteral("Carlito"));
    font.setPointSize(10);
    return font;
}

QRect CSetupPage::Dlu(int x, int y, int w, int h) const {
    // DialogFont is used rather than the widget's own font, so a later setFont does not change
    // where controls are placed.
    return plat::DialogUnitsToPixels(DialogFont(), x, y, w, h);
}

QLabel* CSetupPage::AddLabel(const std::string& text, const QRect& rect) {
    auto* label = new QLabel(QString::fromUtf8(text.data(), static_cast<int>(text.size())), this);
    label->setGeometry(rect);
    return label;
}

void CSetupPage::childEvent(QChildEvent* event) {
    // Every control of the page passes its keys through the filter first, as the messages of a
    // page's controls pass through the page's pre-translation.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    plat::Dialog::childEvent(event);
}

bool CSetupPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && SwallowsKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return plat::Dialog::eventFilter(watched, event);
}

void CSetupPage::keyPressEvent(QKeyEvent* event) {
    if (SwallowsKey(*event)) {
        event->accept();
        return;
    }
    plat::Dialog::keyPressEvent(event);
}
