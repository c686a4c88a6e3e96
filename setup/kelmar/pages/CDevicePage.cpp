#include "setup/kelmar/pages/CDevicePage.h"

#include "platform/ui/Prompt.h"
#include "setup/common/SetupMessages.h"
#include "setup/kelmar/KelmarGlobals.h"

#include <QLabel>
#include <QPainter>

CDevicePage::CDevicePage(plat::Window* mainWindow, QWidget* parent)
    : plat::Dialog(parent), m_main(mainWindow) {}

QPixmap CDevicePage::LampPixmap(bool lit) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(lit ? QColor(0, 190, 0) : QColor(170, 170, 170));
    painter.drawEllipse(2, 2, 16, 16);
    return pixmap;
}

bool CDevicePage::BreaksFraming(const std::string& text) {
    return text.find_first_of("#,;\r\n") != std::string::npos;
}

void CDevicePage::SendCommand(int id, const std::string& text) {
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

bool CDevicePage::RefuseUnframable(const std::string& value, const std::string& fieldName) {
    if (!BreaksFraming(value))
        return false;
    Refuse(fieldName +
           " must not hold \"#\", \",\", \";\" or a line break: the logger could not tell where the "
           "value ends.");
    return true;
}

void CDevicePage::SetLamp(int id, bool lit) {
    if (auto* lamp = ItemAs<QLabel>(id)) {
        lamp->setPixmap(LampPixmap(lit));
        lamp->setProperty("lit", lit);
    }
}

bool CDevicePage::LampLit(int id) const {
    auto* lamp = ItemAs<QLabel>(id);
    return lamp && lamp->property("lit").toBool();
}
