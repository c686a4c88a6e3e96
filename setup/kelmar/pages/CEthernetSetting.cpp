#include "setup/kelmar/pages/CEthernetSetting.h"

#include "platform/ui/ImageButton.h"
#include "setup/kelmar/KelmarGlobals.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <vector>

namespace {
const char* const Formats[] = {"OPEN", "SHARED", "WPAPSK", "WPA2PSK"};

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The first `fields` - 1 comma-separated values; the last field holds the rest of the text.
std::vector<std::string> SplitFirst(const std::string& text, int fields) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (static_cast<int>(parts.size()) + 1 < fields) {
        const std::size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            break;
        parts.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

// Held read buttons and the read each sends.
struct HeldRead {
    int button;
    int id;
    const char* text;
};
const HeldRead HeldReads[] = {
    {1319, 6010, "+++"},           {1320, 6013, "AT+WMODE\r\n"}, {1321, 6016, "AT+WSSSID\r\n"},
    {1322, 6018, "AT+WSKEY\r\n"},  {1323, 6020, "AT+WANN\r\n"},  {1324, 6023, "AT+NETP\r\n"},
    {1327, 6025, "AT+TCPTO\r\n"},  {1329, 6027, "AT+TCPB\r\n"},  {1331, 6029, "AT+TCPADDB\r\n"},
    {1333, 6031, "AT+TCPPTB\r\n"}, {1335, 6033, "AT+TCPTOB\r\n"}};
} // namespace

CEthernetSetting::CEthernetSetting(plat::Window* mainWindow, QWidget* parent)
    : CDevicePage(mainWindow, parent) {
    auto label = [this](const char* text, int x, int y, int w = 110) { AddText(text, x, y, w); };
    auto group = [this](const char* title, const QRect& r) { AddGroup(title, r); };
    auto combo = [this](int id, std::initializer_list<const char*> items, const QRect& r) {
        AddChoices(id, items, r);
    };
    auto setButton = [this](int id, int x, int y) { AddSetButton(id, x, y); };

    group("Read Parameters", QRect(6, 4, 200, 56));
    AddControl(IDC_WF_CHECK, new QPushButton(QStringLiteral("Check")), QRect(16, 24, 80, 28));
    AddControl(IDC_WF_CLEAR, new QPushButton(QStringLiteral("Clear")), QRect(110, 24, 80, 28));

    group("WiFi Setting", QRect(6, 66, 430, 56));
    label("SSID", 16, 88);
    AddControl(IDC_WF_SSID, new QLineEdit, QRect(130, 88, 250, 24));
    setButton(IDC_WF_SET_SSID, 390, 88);

    group("Encryption Setting", QRect(6, 128, 430, 116));
    label("Format", 16, 150);
    combo(IDC_WF_FORMAT, {"OPEN", "SHARED", "WPAPSK", "WPA2PSK"}, QRect(130, 150, 250, 24));
    label("Algorithm", 16, 180);
    combo(IDC_WF_ALGORITHM, {}, QRect(130, 180, 250, 24));
    label("Key", 16, 210);
    // The pass phrase is a secret: typed and shown masked.
    AddControl(IDC_WF_KEY, new QLineEdit, QRect(130, 210, 250, 24))->setEchoMode(QLineEdit::Password);
    setButton(IDC_WF_SET_KEY, 390, 180);

    group("WiFi IP Address Setting", QRect(6, 250, 430, 176));
    label("DHCP Enabled", 16, 272);
    combo(IDC_WF_DHCP, {"Yes", "No"}, QRect(130, 272, 250, 24));
    const std::pair<int, const char*> addresses[] = {{IDC_WF_IP, "IP Address"},
                                                     {IDC_WF_MASK, "IP Mask"},
                                                     {IDC_WF_GATEWAY, "Gateway"},
                                                     {IDC_WF_DOMAIN, "Domain"}};
    int y = 302;
    for (const auto& [id, text] : addresses) {
        label(text, 16, y);
        AddControl(id, new QLineEdit, QRect(130, y, 250, 24));
        y += 30;
    }
    setButton(IDC_WF_SET_ADDRESS, 390, 332);

    group("Network Parameters", QRect(446, 4, 440, 176));
    label("Network Mode", 456, 26);
    combo(IDC_WF_NET_MODE, {ServerModeEntry, ClientModeEntry}, QRect(570, 26, 250, 24));
    label("Protocol", 456, 56);
    combo(IDC_WF_PROTOCOL, {"UDP", "TCP"}, QRect(570, 56, 250, 24));
    label("Server IP", 456, 86);
    AddControl(IDC_WF_SERVER_IP, new QLineEdit, QRect(570, 86, 250, 24));
    label("Server Port", 456, 116);
    AddControl(IDC_WF_SERVER_PORT, new QLineEdit, QRect(570, 116, 250, 24));
    setButton(IDC_WF_SET_NETWORK, 830, 86);
    label("TCP Timeout(<600)", 456, 146, 114);
    AddControl(IDC_WF_TCP_TIMEOUT, new QLineEdit, QRect(570, 146, 250, 24));
    setButton(IDC_WF_SET_TCP_TIMEOUT, 830, 146);

    group("WiFi Network Search", QRect(446, 186, 440, 240));
    AddControl(IDC_WF_SCAN_LIST, new QListWidget, QRect(456, 208, 330, 208));
    AddControl(IDC_WF_SEARCH, new QPushButton(QStringLiteral("Search")), QRect(796, 208, 80, 28));

    // Held: built, never shown.
    combo(IDC_WF_RUN_MODE, {"Command Mode", "Communication Mode"}, QRect());
    combo(IDC_WF_WIFI_MODE, {"Station Mode", "AP Mode"}, QRect());
    combo(IDC_WF_NET2_ENABLE, {"Yes", "No"}, QRect());
    for (int id : {IDC_WF_NET2_IP, IDC_WF_NET2_PORT, IDC_WF_NET2_TIMEOUT})
        AddControl(id, new QLineEdit);
    for (int id : {IDC_WF_SET_RUN_MODE, IDC_WF_SET_WIFI_MODE, IDC_WF_SET_NET2_ENABLE, IDC_WF_SET_NET2_IP,
                   IDC_WF_SET_NET2_PORT, IDC_WF_SET_NET2_TIMEOUT})
        AddControl(id, new plat::ImageButton);
    for (const HeldRead& read : HeldReads) {
        AddControl(read.button, new QPushButton(QStringLiteral("Read")));
        OnCommand(read.button, [this, read] { SendRaw(read.id, read.text); });
    }
    for (int id : {IDC_WF_RUN_MODE, IDC_WF_WIFI_MODE, IDC_WF_NET2_ENABLE, IDC_WF_NET2_IP, IDC_WF_NET2_PORT,
                   IDC_WF_NET2_TIMEOUT, IDC_WF_SET_RUN_MODE, IDC_WF_SET_WIFI_MODE, IDC_WF_SET_NET2_ENABLE,
                   IDC_WF_SET_NET2_IP, IDC_WF_SET_NET2_PORT, IDC_WF_SET_NET2_TIMEOUT})
        ShowItem(id, false);
    for (const HeldRead& read : HeldReads)
        ShowItem(read.button, false);

    OnCommand(IDC_WF_CHECK, [this] { OnCheck(); });
    OnCommand(IDC_WF_CLEAR, [this] { ClearPage(); });
    OnCommand(IDC_WF_SET_SSID, [this] { OnSetSsid(); });
    OnCommand(IDC_WF_SET_KEY, [this] { OnSetKey(); });
    OnCommand(IDC_WF_SET_ADDRESS, [this] { OnSetAddress(); });
    OnCommand(IDC_WF_SET_NETWORK, [this] { OnSetNetwork(); });
    OnCommand(IDC_WF_SET_TCP_TIMEOUT, [this] { OnSetTcpTimeout(); });
    OnCommand(IDC_WF_SEARCH, [this] { OnSearch(); });
    OnCommand(IDC_WF_SET_RUN_MODE, [this] { OnSetRunMode(); });
    OnCommand(IDC_WF_SET_WIFI_MODE, [this] { OnSetWifiMode(); });
    OnCommand(IDC_WF_SET_NET2_ENABLE, [this] { OnSetNet2Enable(); });
    OnCommand(IDC_WF_SET_NET2_IP, [this] { OnSetNet2Ip(); });
    OnCommand(IDC_WF_SET_NET2_PORT, [this] { OnSetNet2Port(); });
    OnCommand(IDC_WF_SET_NET2_TIMEOUT, [this] { OnSetNet2Timeout(); });
    OnNotify(IDC_WF_FORMAT, plat::Notify::SelChange, [this] { OnFormatChange(); });
    OnNotify(IDC_WF_DHCP, plat::Notify::SelChange, [this] { OnDhcpChange(); });
    OnNotify(IDC_WF_NET_MODE, plat::Notify::SelChange, [this] { OnNetModeChange(); });
    OnNotify(IDC_WF_PROTOCOL, plat::Notify::SelChange, [this] { OnProtocolChange(); });
    OnNotify(IDC_WF_SCAN_LIST, plat::Notify::DoubleClicked,
             [this] { OnScanDoubleClick(ItemAs<QListWidget>(IDC_WF_SCAN_LIST)->currentRow()); });
    ClearPage();
    EnableParameterControls(false);
}

bool CEthernetSetting::OnInitDialog() {
    return true;
}

void CEthernetSetting::Choose(int comboId, const std::string& item) {
    auto* combo = ItemAs<QComboBox>(comboId);
    combo->setCurrentIndex(item.empty() ? -1
                                        : combo->findText(QString::fromStdString(item), Qt::MatchExactly));
}

std::vector<std::string> CEthernetSetting::ScanEntries() const {
    std::vector<std::string> entries;
    auto* list = ItemAs<QListWidget>(IDC_WF_SCAN_LIST);
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(list->item(i)->text().toStdString());
    return entries;
}

void CEthernetSetting::FillAlgorithms(const std::string& format) {
    auto* combo = ItemAs<QComboBox>(IDC_WF_ALGORITHM);
    combo->clear();
    if (format == "OPEN")
        combo->addItems({QStringLiteral("WEB"), QStringLiteral("NONE")});
    else if (format == "SHARED")
        combo->addItem(QStringLiteral("WEB"));
    else if (format == "WPAPSK" || format == "WPA2PSK")
        combo->addItems({QStringLiteral("TKIP"), QStringLiteral("AES")});
    combo->setCurrentIndex(-1);
}

void CEthernetSetting::EnableNetwork2(bool on) {
    for (int id :
         {IDC_WF_SERVER_IP, IDC_WF_NET2_IP, IDC_WF_NET2_PORT, IDC_WF_NET2_TIMEOUT, IDC_WF_NET2_ENABLE,
          IDC_WF_SET_NET2_ENABLE, IDC_WF_SET_NET2_IP, IDC_WF_SET_NET2_PORT, IDC_WF_SET_NET2_TIMEOUT})
        EnableItem(id, on);
}

void CEthernetSetting::EnableParameterControls(bool on) {
    for (int id : {IDC_WF_SSID,
                   IDC_WF_KEY,
                   IDC_WF_IP,
                   IDC_WF_MASK,
                   IDC_WF_GATEWAY,
                   IDC_WF_DOMAIN,
                   IDC_WF_SERVER_IP,
                   IDC_WF_SERVER_PORT,
                   IDC_WF_WIFI_MODE,
                   IDC_WF_FORMAT,
                   IDC_WF_ALGORITHM,
                   IDC_WF_DHCP,
                   IDC_WF_NET_MODE,
                   IDC_WF_PROTOCOL,
                   IDC_WF_SET_WIFI_MODE,
                   IDC_WF_SET_SSID,
                   IDC_WF_SET_KEY,
                   IDC_WF_SET_ADDRESS,
                   IDC_WF_SET_NETWORK,
                   IDC_WF_SET_TCP_TIMEOUT,
                   IDC_WF_SET_NET2_ENABLE,
                   IDC_WF_SET_NET2_IP,
                   IDC_WF_SET_NET2_PORT,
                   IDC_WF_SET_NET2_TIMEOUT,
                   1320,
                   1321,
                   1322,
                   1323,
                   1324,
                   1327,
                   1329,
                   1331,
                   1333,
                   1335,
                   IDC_WF_SEARCH})
        EnableItem(id, on);
}

void CEthernetSetting::ClearPage() {
    for (int id : {IDC_WF_RUN_MODE, IDC_WF_WIFI_MODE, IDC_WF_FORMAT, IDC_WF_ALGORITHM, IDC_WF_DHCP,
                   IDC_WF_NET_MODE, IDC_WF_PROTOCOL, IDC_WF_NET2_ENABLE})
        ItemAs<QComboBox>(id)->setCurrentIndex(-1);
    for (int id :
         {IDC_WF_SSID, IDC_WF_KEY, IDC_WF_IP, IDC_WF_MASK, IDC_WF_GATEWAY, IDC_WF_DOMAIN, IDC_WF_SERVER_IP,
          IDC_WF_SERVER_PORT, IDC_WF_TCP_TIMEOUT, IDC_WF_NET2_IP, IDC_WF_NET2_PORT, IDC_WF_NET2_TIMEOUT})
        SetItemText(id, "");
    ItemAs<QListWidget>(IDC_WF_SCAN_LIST)->clear();
}

void CEthernetSetting::ShowCommandModeReached() {
    Choose(IDC_WF_RUN_MODE, "Command Mode");
    EnableParameterControls(true);
    Choose(IDC_WF_WIFI_MODE, "Station Mode");
}

int CEthernetSetting::ParseModuleReply(int id, const std::string& raw) {
    const bool trim = id == 6016 || id == 6018 || id == 6020 || id == 6023 || id == 6025 || id == 6027 ||
                      id == 6029 || id == 6031 || id == 6033 || id == 6035;
    const std::string reply = trim ? Trim(raw) : raw;
    const std::size_t okAt = reply.find("+ok=");
    const bool hasValue = okAt != std::string::npos;
    const std::string value = hasValue ? reply.substr(okAt + 4) : std::string();
    switch (id) {
    case 6010:
        if (reply == "+++") {
            Choose(IDC_WF_RUN_MODE, "Command Mode");
            EnableParameterControls(true);
            return 0;
        }
        Choose(IDC_WF_RUN_MODE, reply == "a" ? "Communication Mode" : "");
        EnableParameterControls(false);
        g_WifiReadQueue.clear();
        return reply == "a" ? 1 : -1;
    case 6011: {
        const bool ok = Contains(reply, "+ok") || reply == "+++";
        EnableParameterControls(ok);
        return ok ? 0 : -1;
    }
    case 6012:
        if (!Contains(reply, "+ok"))
            return -1;
        EnableParameterControls(false);
        return 0;
    case 6013:
        if (Contains(reply, "+ok=STA")) {
            Choose(IDC_WF_WIFI_MODE, "Station Mode");
            return 0;
        }
        if (Contains(reply, "+ok=AP")) {
            Choose(IDC_WF_WIFI_MODE, "AP Mode");
            return 1;
        }
        Choose(IDC_WF_WIFI_MODE, "");
        return -1;
    case 6016:
    case 6025:
    case 6029:
    case 6031:
    case 6033: {
        const int field = id == 6016   ? IDC_WF_SSID
                          : id == 6025 ? IDC_WF_TCP_TIMEOUT
                          : id == 6029 ? IDC_WF_NET2_IP
                          : id == 6031 ? IDC_WF_NET2_PORT
                                       : IDC_WF_NET2_TIMEOUT;
        SetItemText(field, value);
        return hasValue ? 0 : -1;
    }
    case 6018: {
        if (!hasValue) {
            Choose(IDC_WF_FORMAT, "");
            ItemAs<QComboBox>(IDC_WF_ALGORITHM)->setCurrentIndex(-1);
            SetItemText(IDC_WF_KEY, "");
            return -1;
        }
        const std::vector<std::string> v = SplitFirst(value, 3);
        if (v.size() == 1)
            return 0;
        const std::string& format = v[0];
        if (v.size() == 2) {
            if (format == "OPEN") {
                Choose(IDC_WF_FORMAT, "OPEN");
                FillAlgorithms("OPEN");
                Choose(IDC_WF_ALGORITHM, v[1] == "NONE" ? "NONE" : "");
            } else {
                Choose(IDC_WF_FORMAT, "");
            }
            return 0;
        }
        if (format == "OPEN" || format == "SHARED" || format == "WPAPSK" || format == "WPA2PSK") {
            Choose(IDC_WF_FORMAT, format);
            FillAlgorithms(format);
            const std::string& algorithm = v[1];
            Choose(IDC_WF_ALGORITHM, algorithm == "WEP-A"                        ? "WEB"
                                     : algorithm == "TKIP" || algorithm == "AES" ? algorithm
                                                                                 : "");
            SetItemText(IDC_WF_KEY, v[2]);
        } else {
            Choose(IDC_WF_FORMAT, "");
            ItemAs<QComboBox>(IDC_WF_ALGORITHM)->setCurrentIndex(-1);
            SetItemText(IDC_WF_KEY, "");
        }
        return 0;
    }
    case 6020: {
        if (!hasValue)
            return -1;
        const std::vector<std::string> v = SplitFirst(value, 4);
        auto at = [&](std::size_t i) { return i < v.size() ? v[i] : std::string(); };
        Choose(IDC_WF_DHCP, at(0) == "DHCP" ? "Yes" : at(0) == "STATIC" ? "No" : "");
        SetItemText(IDC_WF_IP, at(1));
        SetItemText(IDC_WF_MASK, at(2));
        SetItemText(IDC_WF_GATEWAY, at(3));
        for (int field : {IDC_WF_IP, IDC_WF_MASK, IDC_WF_GATEWAY, IDC_WF_DOMAIN})
            EnableItem(field, at(0) != "DHCP");
        return 0;
    }
    case 6023: {
        if (!hasValue) {
            Choose(IDC_WF_NET_MODE, "");
            Choose(IDC_WF_PROTOCOL, "");
            SetItemText(IDC_WF_SERVER_IP, "");
            SetItemText(IDC_WF_SERVER_PORT, "");
            return -1;
        }
        const std::vector<std::string> v = SplitFirst(value, 4);
        auto at = [&](std::size_t i) { return i < v.size() ? v[i] : std::string(); };
        const std::string protocol = at(0) == "UDP" || at(0) == "TCP" ? at(0) : "";
        Choose(IDC_WF_PROTOCOL, protocol);
        EnableItem(IDC_WF_TCP_TIMEOUT, protocol == "TCP");
        EnableItem(IDC_WF_SET_TCP_TIMEOUT, protocol == "TCP");
        Choose(IDC_WF_NET_MODE, at(1) == "Server"   ? ServerModeEntry
                                : at(1) == "Client" ? ClientModeEntry
                                                    : "");
        SetItemText(IDC_WF_SERVER_IP, at(3));
        SetItemText(IDC_WF_SERVER_PORT, at(2));
        EnableNetwork2(at(1) != "Server");
        return 0;
    }
    case 6027:
        if (!hasValue) {
            Choose(IDC_WF_NET2_ENABLE, "");
            return -1;
        }
        Choose(IDC_WF_NET2_ENABLE, value == "on" ? "Yes" : value == "off" ? "No" : "");
        return 0;
    case 6035: {
        if (reply == "AT+WSCAN")
            return 0;
        auto* list = ItemAs<QListWidget>(IDC_WF_SCAN_LIST);
        std::size_t from = 0;
        while (from <= reply.size()) {
            const std::size_t cr = reply.find('\r', from);
            std::string piece = reply.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
            // The LF of each CR LF would start the next entry and hide the header's "Ch".
            if (!piece.empty() && piece[0] == '\n')
                piece.erase(0, 1);
            const bool last = cr == std::string::npos;
            if (!Contains(piece, "+ok=") && (!last || !piece.empty()))
                list->addItem(QString::fromStdString(piece));
            if (last)
                break;
            from = cr + 1;
        }
        return 0;
    }
    case 6014:
    case 6015:
    case 6017:
    case 6019:
    case 6021:
    case 6024:
    case 6026:
    case 6028:
    case 6030:
    case 6032:
    case 6034:
        return Contains(reply, "+ok") ? 0 : -1;
    default:
        return -1;
    }
}

void CEthernetSetting::OnCheck() {
    ClearPage();
    SendRaw(6001, "#TOWIF#");
}

void CEthernetSetting::OnSetSsid() {
    const std::string ssid = GetItemText(IDC_WF_SSID);
    if (ssid.empty()) {
        Refuse("Please enter wireless name.");
        return;
    }
    if (RefuseUnframable(ssid, "The wireless name"))
        return;
    SendRaw(6017, "AT+WSSSID=" + ssid + "\r\n");
}

void CEthernetSetting::OnSetKey() {
    const std::string format = Choice(IDC_WF_FORMAT);
    const std::string algorithm = Choice(IDC_WF_ALGORITHM);
    const std::string key = GetItemText(IDC_WF_KEY);
    if (format.empty()) {
        Refuse("Please select Encryption Mode.");
        return;
    }
    if (algorithm.empty()) {
        Refuse("Please select Encryption algorithm.");
        return;
    }
    std::string text;
    if (format == "OPEN" && algorithm == "NONE") {
        text = "AT+WSKEY=OPEN,NONE\r\n";
    } else if ((format == "OPEN" || format == "SHARED") && algorithm == "WEB") {
        if (key.size() != 5 && key.size() != 13) {
            Refuse("Password Length is 5 or 13.");
            return;
        }
        text = "AT+WSKEY=" + format + ",WEP-A," + key + "\r\n";
    } else if ((format == "WPAPSK" || format == "WPA2PSK") && (algorithm == "TKIP" || algorithm == "AES")) {
        if (key.size() < 8 || key.size() > 63) {
            Refuse("Password Length is >= 8 && <= 63");
            return;
        }
        text = "AT+WSKEY=" + format + "," + algorithm + "," + key + "\r\n";
    } else {
        return;
    }
    if (text.find("NONE") == std::string::npos && RefuseUnframable(key, "The key"))
        return;
    SendRaw(6019, text);
}

void CEthernetSetting::OnSetAddress() {
    const std::string dhcp = Choice(IDC_WF_DHCP);
    if (dhcp.empty()) {
        Refuse("Please select IP Address Type.");
        return;
    }
    if (dhcp == "Yes") {
        SendRaw(6021, "AT+WANN=DHCP,,,,\r\n");
        return;
    }
    const std::string ip = GetItemText(IDC_WF_IP), mask = GetItemText(IDC_WF_MASK);
    const std::string gateway = GetItemText(IDC_WF_GATEWAY), domain = GetItemText(IDC_WF_DOMAIN);
    if (ip.empty()) {
        Refuse("please enter ip address.");
        return;
    }
    if (mask.empty()) {
        Refuse("please enter ip mask.");
        return;
    }
    if (gateway.empty()) {
        Refuse("please enter ip gateway.");
        return;
    }
    if (RefuseUnframable(ip, "The IP address") || RefuseUnframable(mask, "The IP mask") ||
        RefuseUnframable(gateway, "The gateway") || RefuseUnframable(domain, "The domain"))
        return;
    SendRaw(6021, "AT+WANN=STATIC," + ip + "," + mask + "," + gateway + "," + domain + "\r\n");
}

void CEthernetSetting::OnSetNetwork() {
    const std::string mode = Choice(IDC_WF_NET_MODE);
    const std::string protocol = Choice(IDC_WF_PROTOCOL);
    if (mode.empty()) {
        Refuse("Please select NetWork Mode.");
        return;
    }
    if (protocol.empty()) {
        Refuse("Please select Protocol.");
        return;
    }
    if (mode == ServerModeEntry && protocol == "UDP") {
        Refuse("TCP is only supported in server ");
        return;
    }
    const std::string port = GetItemText(IDC_WF_SERVER_PORT), ip = GetItemText(IDC_WF_SERVER_IP);
    if (RefuseUnframable(port, "The server port") || RefuseUnframable(ip, "The server IP"))
        return;
    SendRaw(6024, "AT+NETP=" + protocol + "," + (mode == ServerModeEntry ? "SERVER" : "CLIENT") + "," + port +
                      "," + ip + "\r\n");
}

bool CEthernetSetting::CheckTimeout(int editId, const std::string& emptyText, std::string& value) {
    const std::string text = GetItemText(editId);
    if (text.empty()) {
        Refuse(emptyText);
        return false;
    }
    const long number = std::strtol(text.c_str(), nullptr, 10);
    if (number < 0 || number > 600) {
        Refuse(" TCP Timeout >= 0 && <= 600 ");
        return false;
    }
    value = std::to_string(number);
    return true;
}

void CEthernetSetting::OnSetTcpTimeout() {
    std::string value;
    if (CheckTimeout(IDC_WF_TCP_TIMEOUT, "Please enter TCP Timeout.", value))
        SendRaw(6026, "AT+TCPTO=" + value + "\r\n");
}

void CEthernetSetting::OnSearch() {
    ItemAs<QListWidget>(IDC_WF_SCAN_LIST)->clear();
    SendRaw(6035, "AT+WSCAN\r\n");
}

void CEthernetSetting::OnScanDoubleClick(int row) {
    auto* list = ItemAs<QListWidget>(IDC_WF_SCAN_LIST);
    if (row < 0 || row >= list->count())
        return;
    const std::string entry = list->item(row)->text().toStdString();
    if (entry.size() > 2 && entry.compare(0, 2, "Ch") == 0)
        return; // the list's header
    const std::size_t first = entry.find(',');
    const std::size_t second = first == std::string::npos ? first : entry.find(',', first + 1);
    if (second == std::string::npos)
        return;
    SetItemText(IDC_WF_SSID, entry.substr(first + 1, second - first - 1));
}

void CEthernetSetting::OnFormatChange() {
    const std::string format = Choice(IDC_WF_FORMAT);
    FillAlgorithms(format);
    if (format.empty())
        SetItemText(IDC_WF_KEY, "");
}

void CEthernetSetting::OnDhcpChange() {
    const std::string dhcp = Choice(IDC_WF_DHCP);
    if (dhcp.empty()) {
        Refuse("Please Select DHCP Enabled.");
        return;
    }
    for (int id : {IDC_WF_IP, IDC_WF_MASK, IDC_WF_GATEWAY, IDC_WF_DOMAIN})
        EnableItem(id, dhcp == "No");
}

void CEthernetSetting::OnNetModeChange() {
    const std::string mode = Choice(IDC_WF_NET_MODE);
    if (mode.empty()) {
        Refuse("Please Select Network Mode.");
        return;
    }
    EnableNetwork2(mode == ClientModeEntry);
}

void CEthernetSetting::OnProtocolChange() {
    const bool tcp = Choice(IDC_WF_PROTOCOL) == "TCP";
    EnableItem(IDC_WF_TCP_TIMEOUT, tcp);
    EnableItem(IDC_WF_SET_TCP_TIMEOUT, tcp);
}

void CEthernetSetting::OnSetRunMode() {
    const std::string mode = Choice(IDC_WF_RUN_MODE);
    if (mode.empty())
        Refuse("Please select work status.");
    else if (mode == "Command Mode")
        SendRaw(6011, "+++");
    else
        SendRaw(6012, "AT+ENTM\r\n");
}

void CEthernetSetting::OnSetWifiMode() {
    const std::string mode = Choice(IDC_WF_WIFI_MODE);
    if (mode.empty())
        Refuse("Please select work mode.");
    else if (mode == "Station Mode")
        SendRaw(6014, "AT+WMODE=STA\r\n");
    else
        SendRaw(6015, "AT+WMODE=AP\r\n");
}

void CEthernetSetting::OnSetNet2Enable() {
    const std::string enable = Choice(IDC_WF_NET2_ENABLE);
    if (enable.empty()) {
        Refuse("Please Select  Network 2  Enable Status.");
        return;
    }
    SendRaw(6028, enable == "Yes" ? "AT+TCPB=ON\r\n" : "AT+TCPB=OFF\r\n");
}

void CEthernetSetting::OnSetNet2Ip() {
    const std::string ip = GetItemText(IDC_WF_NET2_IP);
    if (ip.empty()) {
        Refuse("Please Select Network 2 Server IP.");
        return;
    }
    if (!RefuseUnframable(ip, "The Network 2 server IP"))
        SendRaw(6030, "AT+TCPADDB=" + ip + "\r\n");
}

void CEthernetSetting::OnSetNet2Port() {
    const std::string port = GetItemText(IDC_WF_NET2_PORT);
    if (port.empty()) {
        Refuse("Please Select Network 2 Server Port.");
        return;
    }
    SendRaw(6032, "AT+TCPPTB=" + std::to_string(std::strtol(port.c_str(), nullptr, 10)) + "\r\n");
}

void CEthernetSetting::OnSetNet2Timeout() {
    std::string value;
    if (CheckTimeout(IDC_WF_NET2_TIMEOUT, "Please Enter NetWork 2 TCP Timeout.", value))
        SendRaw(6034, "AT+TCPTOB=" + value + "\r\n");
}
