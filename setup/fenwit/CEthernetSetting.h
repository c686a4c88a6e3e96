// Step 3 of the wizard: the logger's network module behind its USB link. Every exchange is a
// command batch; the batch runner hands each module reply to ParseModuleReply.
#pragma once

#include "setup/common/CSetupPage.h"

#include <string>

inline constexpr int IDC_NET_TITLE = 1316;
inline constexpr int IDC_NET_VERSION = 1317;

class CEthernetSetting : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 138 };

    explicit CEthernetSetting(plat::Window* mainWindow, QWidget* parent = nullptr);

    void OnShowWindow(bool show);
    void ClearPage();
    // Reads one module reply into the page; -1 when it does not carry what the command asks for.
    int ParseModuleReply(int commandId, const std::string& reply);

private:
    plat::Window* m_main;
};
