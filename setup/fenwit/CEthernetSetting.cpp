#include "setup/fenwit/CEthernetSetting.h"

#include <QLabel>

CEthernetSetting::CEthernetSetting(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow) {
    AddControl(IDC_NET_TITLE, new QLabel(QStringLiteral(">    Network")), Dlu(10, 6, 200, 12));
    AddControl(IDC_NET_VERSION, new QLabel(QStringLiteral("Version 1.0.2")), Dlu(490, 6, 70, 12));
}

void CEthernetSetting::OnShowWindow(bool show) {
    if (!show)
        ClearPage();
}

void CEthernetSetting::ClearPage() {}

int CEthernetSetting::ParseModuleReply(int, const std::string& reply) {
    return reply.find("+ok") != std::string::npos || reply == "+++" ? 0 : -1;
}
