// Step 3 of the wizard: the logger's Wi-Fi module behind its USB link (SSID, encryption, address
// settings, network parameters, TCP time-out, a network scan). Every exchange is a command batch;
// the batch runner hands each module reply to ParseModuleReply.
#pragma once

#include "setup/common/CSetupPage.h"
#include "setup/common/WifiModuleForm.h"

#include <string>

inline constexpr int IDC_NET_TITLE = 1316;
inline constexpr int IDC_NET_VERSION = 1317;
inline constexpr int IDC_NET_SET_SSID = 1326;
inline constexpr int IDC_NET_SET_KEY = 1327;
inline constexpr int IDC_NET_SET_ADDRESS = 1328;
inline constexpr int IDC_NET_SET_NETWORK = 1329;
inline constexpr int IDC_NET_SET_TIMEOUT = 1330;
inline constexpr int IDC_NET_READ_FIRST = 1331; // 1331-1335, hidden
inline constexpr int IDC_NET_SSID = 1336;
inline constexpr int IDC_NET_KEY = 1337;
inline constexpr int IDC_NET_IP = 1338;
inline constexpr int IDC_NET_MASK = 1339;
inline constexpr int IDC_NET_GATEWAY = 1340;
inline constexpr int IDC_NET_DOMAIN = 1341;
inline constexpr int IDC_NET_FORMAT = 1342;
inline constexpr int IDC_NET_ALGORITHM = 1343;
inline constexpr int IDC_NET_DHCP = 1344;
inline constexpr int IDC_NET_SERVER_IP = 1345;
inline constexpr int IDC_NET_SERVER_PORT = 1346;
inline constexpr int IDC_NET_TCP_TIMEOUT = 1347;
inline constexpr int IDC_NET_MODE = 1348;
inline constexpr int IDC_NET_PROTOCOL = 1349;
inline constexpr int IDC_NET_SEARCH = 1350;
inline constexpr int IDC_NET_SCAN_LIST = 1351;
inline constexpr int IDC_NET_CHECK = 1352;
inline constexpr int IDC_NET_CLEAR = 1353;

class CEthernetSetting : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 138 };

    explicit CEthernetSetting(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnShowWindow(bool show);
    void ClearPage();
    void EnableParameterControls(bool on);
    // Reads one module reply into the page; -1 when it does not carry what the command asks for.
    int ParseModuleReply(int commandId, const std::string& reply);
    bool QueueCommand(int commandId, const std::string& text);

    void OnBnClickedCheck();
    void OnSearch();
    void OnScanDoubleClick(const std::string& entry);

private:
    plat::Window* m_main;
    WifiModuleForm m_form;
};
