/*
 * Lays out a fixed-size box in dialog units converted with its font, so text and button keep their
 * places at other font sizes. The constructor keeps the caption until OnInitDialog sets it as the
 * title.
 */
#include "platform/ui/AboutBox.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace plat {

AboutBox::AboutBox(const std::string& caption, const std::string& text, QWidget* parent)
    : Dialog(parent), m_caption(caption) {
    AddControl(IDC_VERSION_TEXT, new QLabel(QString::fromStdString(text)),
               DialogUnitsToPixels(font(), 40, 20, 119, 8));
    AddControl(IDOK, new QPushButton(QStringLiteral("OK")), DialogUnitsToPixels(font(), 170, 16, 50, 14));
    OnCommand(IDOK, [this] { OnOK(); });
    setFixedSize(DialogUnitsToPixels(font(), 0, 0, 230, 48).size());
}

bool AboutBox::OnInitDialog() {
    setWindowTitle(QString::fromStdString(m_caption));
    return true;
}

bool WindowMenuEntryChosen(QWidget* owner, const QPoint& at, const std::string& entry) {
    QMenu menu(owner);
    QAction* action = menu.addAction(QString::fromStdString(entry));
    // exec blocks until the menu closes and returns null when it is dismissed, which never equals
    // action.
    return menu.exec(at) == action;
}

} // namespace plat
