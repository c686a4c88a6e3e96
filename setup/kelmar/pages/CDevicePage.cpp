/*
 * Gives the wizard pages their common way out to the main window, their refusal box, and helpers
 * for layout and lamps. A page's command is text plus an id; the id goes into a global shared by
 * all pages and the text to the main window as a request. Without a main window, the id is still
 * stored but nothing is sent.
 */
#include "setup/kelmar/pages/CDevicePage.h"

#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CommandFields.h"
#include "setup/common/SetupMessages.h"
#include "setup/common/SetupPictures.h"
#include "setup/kelmar/KelmarGlobals.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

CDevicePage::CDevicePage(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow) {}

QPixmap CDevicePage::LampPixmap(bool lit) {
    return QPixmap::fromImage(SetupPicture(lit ? IDB_LAMP_ON : IDB_LAMP_OFF));
}

void CDevicePage::SendCommand(int id, const std::string& text) {
    // Set before the request goes out, so that whatever handles the message already finds the id
    // of this command.
    g_CurrentCommandId = id;
    if (m_main)
        m_main->SendMessage(WM_SETUP_REQUEST, 4, TextParam(text));
}

void CDevicePage::SendRaw(int id, const std::string& text) {
    g_CurrentCommandId = id;
    if (m_main)
        m_main->SendMessage(WM_SETUP_REQUEST, 11, TextParam(text));
}

void CDevicePage::Refuse(const std::string& text) {
    plat::MessageBox(this, text);
}

// A true result tells the caller to stop, as the user has already been shown the message.
bool CDevicePage::RefuseUnframable(const std::string& value, const std::string& fieldName) {
    if (FitsCommandField(value))
        return false;
    Refuse(CommandFieldRefusal(fieldName));
    return true;
}

// The state is kept as a property beside the picture, since LampLit cannot read it back from a
// pixmap. An id that is not a label is ignored.
void CDevicePage::SetLamp(int id, bool lit) {
    if (auto* lamp = ItemAs<QLabel>(id)) {
        lamp->setPixmap(LampPixmap(lit));
        lamp->setProperty("lit", lit);
    }
}

bool CDevicePage::LampLit(int id) const {
    auto* lamp = ItemAs<QLabel>(id);
    // A lamp that was never set has no such property and reads as unlit.
    return lamp && lamp->property("lit").toBool();
}

void CDevicePage::AddText(const char* text, int x, int y, int width) {
    AddLabel(text, QRect(x, y, width, 22));
}

void CDevicePage::AddGroup(const char* title, const QRect& rect) {
    auto* group = new QGroupBox(QString::fromLatin1(title), this);
    group->setGeometry(rect);
    // Puts the frame beneath its sibling widgets, so it does not cover controls created before it.
    group->lower();
}

void CDevicePage::AddSetButton(int id, int x, int y) {
    auto* button = AddControl(id, new plat::ImageButton, QRect(x, y, 26, 24));
    SetSetButtonPictures(*button);
    button->SetTooltipText(QStringLiteral("Set"));
}

void CDevicePage::AddChoices(int id, std::initializer_list<const char*> items, const QRect& rect) {
    auto* combo = AddControl(id, new QComboBox, rect);
    for (const char* item : items)
        combo->addItem(QString::fromLatin1(item));
    // A combo box selects its first entry as soon as one is added; clearing that keeps "nothing
    // chosen" distinct from the first choice.
    combo->setCurrentIndex(-1);
}
