// The Wi-Fi module page: the module behind the logger's USB link, read and set through its AT
// dialogue (network name, encryption, addresses, the network connection, the TCP time-out) and
// a scan for wireless networks.
#pragma once

#include "setup/common/WifiModuleForm.h"
#include "setup/kelmar/pages/CDevicePage.h"

#include <string>

inline constexpr int IDC_WF_CHECK = 1338;
inline constexpr int IDC_WF_CLEAR = 1339;
inline constexpr int IDC_WF_SSID = 1312;
inline constexpr int IDC_WF_SET_SSID = 1315;
inline constexpr int IDC_WF_FORMAT = 1307;
inline constexpr int IDC_WF_ALGORITHM = 1308;
inline constexpr int IDC_WF_KEY = 1313;
inline constexpr int IDC_WF_SET_KEY = 1316;
inline constexpr int IDC_WF_DHCP = 1309;
inline constexpr int IDC_WF_IP = 1028;
inline constexpr int IDC_WF_MASK = 1029;
inline constexpr int IDC_WF_GATEWAY = 1030;
inline constexpr int IDC_WF_DOMAIN = 1031;
inline constexpr int IDC_WF_SET_ADDRESS = 1317;
inline constexpr int IDC_WF_NET_MODE = 1310;
inline constexpr int IDC_WF_PROTOCOL = 1311;
inline constexpr int IDC_WF_SERVER_IP = 1032;
inline constexpr int IDC_WF_SERVER_PORT = 1033;
inline constexpr int IDC_WF_SET_NETWORK = 1318;
inline constexpr int IDC_WF_TCP_TIMEOUT = 1034;
inline constexpr int IDC_WF_SET_TCP_TIMEOUT = 1328;
inline constexpr int IDC_WF_SCAN_LIST = 1325;
inline constexpr int IDC_WF_SEARCH = 1337;
// Held: created hidden, nothing shows them.
inline constexpr int IDC_WF_RUN_MODE = 1303;
inline constexpr int IDC_WF_SET_RUN_MODE = 1314;
inline constexpr int IDC_WF_WIFI_MODE = 1306;
inline constexpr int IDC_WF_SET_WIFI_MODE = 1305;
inline constexpr int IDC_WF_NET2_ENABLE = 1326;
inline constexpr int IDC_WF_SET_NET2_ENABLE = 1330;
inline constexpr int IDC_WF_NET2_IP = 1035;
inline constexpr int IDC_WF_SET_NET2_IP = 1332;
inline constexpr int IDC_WF_NET2_PORT = 1036;
inline constexpr int IDC_WF_SET_NET2_PORT = 1334;
inline constexpr int IDC_WF_NET2_TIMEOUT = 1037;
inline constexpr int IDC_WF_SET_NET2_TIMEOUT = 1336;

class CEthernetSetting : public CDevicePage {
    Q_OBJECT
public:
    explicit CEthernetSetting(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // Reads one module reply into the page for the command `id`; -1 when the reply does not carry
    // what the command asks for.
    int ParseModuleReply(int id, const std::string& reply);
    void EnableParameterControls(bool on);
    void ClearPage();
    // After the work mode was accepted: command mode, parameters on, station mode.
    void ShowCommandModeReached();

    void OnCheck();
    void OnSearch();
    void OnScanDoubleClick(int row);
    // Held controls.
    void OnSetRunMode();
    void OnSetWifiMode();
    void OnSetNet2Enable();
    void OnSetNet2Ip();
    void OnSetNet2Port();
    void OnSetNet2Timeout();

    std::string Choice(int comboId) const { return GetItemText(comboId); }
    void Choose(int comboId, const std::string& item);
    std::vector<std::string> ScanEntries() const;

private:
    WifiModuleForm m_form;
};
