#include "setup/fenwit/CEthernetSetting.h"

#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CommandFields.h"
#include "setup/common/SetupPictures.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <vector>

namespace {

const char* const ServerMode = "Server [Corvane - Active]";
const char* const ClientMode = "Client [Corvane - Passive]";

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& text, std::size_t maxParts) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            break;
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

void Select(QComboBox* combo, const std::string& text) {
    combo->setCurrentIndex(text.empty() ? -1 : combo->findText(QString::fromStdString(text)));
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

CEthernetSetting::CEthernetSetting(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow) {
    auto edit = [this](int id, const QRect& r) { return AddControl(id, new QLineEdit, r); };
    auto combo = [this](int id, const QRect& r) { return AddControl(id, new QComboBox, r); };
    auto setButton = [this](int id, const QRect& r) {
        SetSetButtonPictures(*AddControl(id, new plat::ImageButton, r));
    };

    AddControl(IDC_NET_TITLE, new QLabel(QStringLiteral(">    Network")), Dlu(10, 6, 200, 12));
    AddControl(IDC_NET_VERSION, new QLabel(QStringLiteral("Version 1.0.2")), Dlu(490, 6, 70, 12));

    (new QGroupBox(QStringLiteral("Read Parameters"), this))->setGeometry(Dlu(10, 22, 265, 28));
    AddControl(IDC_NET_CHECK, new QPushButton(QStringLiteral("Check")), Dlu(20, 32, 60, 14));
    AddControl(IDC_NET_CLEAR, new QPushButton(QStringLiteral("Clear")), Dlu(90, 32, 60, 14));

    (new QGroupBox(QStringLiteral("WIFI Setting"), this))->setGeometry(Dlu(10, 54, 265, 30));
    AddLabel("SSID", Dlu(18, 67, 50, 9));
    edit(IDC_NET_SSID, Dlu(85, 65, 150, 13));
    setButton(IDC_NET_SET_SSID, Dlu(245, 65, 16, 13));

    (new QGroupBox(QStringLiteral("Encryption"), this))->setGeometry(Dlu(10, 88, 265, 64));
    AddLabel("Format", Dlu(18, 101, 50, 9));
    combo(IDC_NET_FORMAT, Dlu(85, 99, 90, 14));
    AddLabel("Algorithm", Dlu(18, 118, 50, 9));
    combo(IDC_NET_ALGORITHM, Dlu(85, 116, 90, 14));
    AddLabel("Key", Dlu(18, 135, 50, 9));
    edit(IDC_NET_KEY, Dlu(85, 133, 150, 13))->setEchoMode(QLineEdit::Password);
    setButton(IDC_NET_SET_KEY, Dlu(245, 116, 16, 13));

    (new QGroupBox(QStringLiteral("WIFI IP Address Setting"), this))->setGeometry(Dlu(10, 156, 265, 96));
    const std::pair<int, const char*> addresses[] = {{IDC_NET_IP, "IP Address"},
                                                     {IDC_NET_MASK, "IP Mask"},
                                                     {IDC_NET_GATEWAY, "Gateway"},
                                                     {IDC_NET_DOMAIN, "Domain"}};
    AddLabel("DHCP Enabled", Dlu(18, 169, 60, 9));
    combo(IDC_NET_DHCP, Dlu(85, 167, 60, 14));
    for (int i = 0; i < 4; ++i) {
        AddLabel(addresses[i].second, Dlu(18, 186 + i * 16, 60, 9));
        edit(addresses[i].first, Dlu(85, 184 + i * 16, 150, 13));
    }
    setButton(IDC_NET_SET_ADDRESS, Dlu(245, 167, 16, 13));

    (new QGroupBox(QStringLiteral("Network Parameters"), this))->setGeometry(Dlu(285, 22, 270, 112));
    AddLabel("Network Mode", Dlu(293, 35, 60, 9));
    combo(IDC_NET_MODE, Dlu(360, 33, 140, 14));
    AddLabel("Protocol", Dlu(293, 52, 60, 9));
    combo(IDC_NET_PROTOCOL, Dlu(360, 50, 60, 14));
    AddLabel("Server IP", Dlu(293, 69, 60, 9));
    edit(IDC_NET_SERVER_IP, Dlu(360, 67, 140, 13));
    AddLabel("Server Port", Dlu(293, 86, 60, 9));
    edit(IDC_NET_SERVER_PORT, Dlu(360, 84, 60, 13));
    setButton(IDC_NET_SET_NETWORK, Dlu(508, 50, 16, 13));
    AddLabel("TCP Timeout(600)", Dlu(293, 110, 65, 9));
    edit(IDC_NET_TCP_TIMEOUT, Dlu(360, 108, 60, 13));
    setButton(IDC_NET_SET_TIMEOUT, Dlu(430, 108, 16, 13));
    for (int id = IDC_NET_READ_FIRST; id < IDC_NET_READ_FIRST + 5; ++id) {
        AddControl(id, new QPushButton(QStringLiteral("Read")));
        ShowItem(id, false); // held: no handler
    }

    (new QGroupBox(QStringLiteral("WIFI Network Search"), this))->setGeometry(Dlu(285, 138, 270, 114));
    auto* scan = AddControl(IDC_NET_SCAN_LIST, new QListWidget, Dlu(293, 150, 200, 96));
    scan->setSortingEnabled(true);
    AddControl(IDC_NET_SEARCH, new QPushButton(QStringLiteral("Search")), Dlu(500, 150, 50, 14));

    OnCommand(IDC_NET_CHECK, [this] { OnBnClickedCheck(); });
    OnCommand(IDC_NET_CLEAR, [this] { ClearPage(); });
    OnCommand(IDC_NET_SET_SSID, [this] { OnSetSsid(); });
    OnCommand(IDC_NET_SET_KEY, [this] { OnSetEncryption(); });
    OnCommand(IDC_NET_SET_ADDRESS, [this] { OnSetAddress(); });
    OnCommand(IDC_NET_SET_NETWORK, [this] { OnSetNetwork(); });
    OnCommand(IDC_NET_SET_TIMEOUT, [this] { OnSetTcpTimeout(); });
    OnCommand(IDC_NET_SEARCH, [this] { OnSearch(); });
    OnNotify(IDC_NET_FORMAT, plat::Notify::SelChange, [this] { OnFormatChanged(); });
    OnNotify(IDC_NET_DHCP, plat::Notify::SelChange, [this] { OnDhcpChanged(); });
    OnNotify(IDC_NET_MODE, plat::Notify::SelChange, [this] { OnModeChanged(); });
    OnNotify(IDC_NET_PROTOCOL, plat::Notify::SelChange, [this] { OnProtocolChanged(); });
    OnNotify(IDC_NET_SCAN_LIST, plat::Notify::DoubleClicked, [this, scan] {
        if (QListWidgetItem* item = scan->currentItem())
            OnScanDoubleClick(item->text().toStdString());
    });
}

bool CEthernetSetting::OnInitDialog() {
    auto fill = [this](int id, std::initializer_list<const char*> entries) {
        auto* combo = ItemAs<QComboBox>(id);
        combo->clear();
        for (const char* entry : entries)
            combo->addItem(QString::fromLatin1(entry));
    };
    fill(IDC_NET_FORMAT, {"OPEN", "SHARED", "WPAPSK", "WPA2PSK"});
    fill(IDC_NET_DHCP, {"Yes", "No"});
    fill(IDC_NET_MODE, {ServerMode, ClientMode});
    fill(IDC_NET_PROTOCOL, {"UDP", "TCP"});
    ClearPage();
    EnableParameterControls(false);
    return true;
}

void CEthernetSetting::OnShowWindow(bool show) {
    if (!show)
        ClearPage(); // every visit of the step starts empty
}

void CEthernetSetting::ClearPage() {
    for (int id : {IDC_NET_FORMAT, IDC_NET_ALGORITHM, IDC_NET_DHCP, IDC_NET_MODE, IDC_NET_PROTOCOL})
        ItemAs<QComboBox>(id)->setCurrentIndex(-1);
    for (int id : {IDC_NET_SSID, IDC_NET_KEY, IDC_NET_IP, IDC_NET_MASK, IDC_NET_GATEWAY, IDC_NET_DOMAIN,
                   IDC_NET_SERVER_IP, IDC_NET_SERVER_PORT, IDC_NET_TCP_TIMEOUT})
        SetItemText(id, "");
    ItemAs<QListWidget>(IDC_NET_SCAN_LIST)->clear();
}

void CEthernetSetting::EnableParameterControls(bool on) {
    for (int id : {IDC_NET_SSID, IDC_NET_KEY, IDC_NET_IP, IDC_NET_MASK, IDC_NET_GATEWAY, IDC_NET_DOMAIN,
                   IDC_NET_SERVER_IP, IDC_NET_SERVER_PORT, IDC_NET_FORMAT, IDC_NET_ALGORITHM, IDC_NET_DHCP,
                   IDC_NET_MODE, IDC_NET_PROTOCOL, IDC_NET_SET_SSID, IDC_NET_SET_KEY, IDC_NET_SET_ADDRESS,
                   IDC_NET_SET_NETWORK, IDC_NET_SET_TIMEOUT, IDC_NET_SEARCH})
        EnableItem(id, on);
    for (int id = IDC_NET_READ_FIRST; id < IDC_NET_READ_FIRST + 5; ++id)
        EnableItem(id, on);
}

bool CEthernetSetting::QueueCommand(int commandId, const std::string& text) {
    return QueueBatch(m_main, this, BATCH_MODULE, "", {{commandId, text}});
}

void CEthernetSetting::OnBnClickedCheck() {
    // A check while a batch runs is refused before the page is touched.
    if (g_Batch.Running()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    ClearPage();
    QueueBatch(m_main, this, BATCH_MODULE, "WiFi Para", WifiReadCommands());
}

bool CEthernetSetting::Fits(int editId, const char* field, bool amongOthers) {
    if (FitsModuleText(GetItemText(editId), amongOthers))
        return true;
    plat::MessageBox(this, ModuleTextRefusal(field, amongOthers));
    return false;
}

void CEthernetSetting::OnSetSsid() {
    const std::string ssid = GetItemText(IDC_NET_SSID);
    if (ssid.empty()) {
        plat::MessageBox(this, "Please enter wireless name.");
        return;
    }
    if (Fits(IDC_NET_SSID, "SSID", false))
        QueueCommand(6017, "AT+WSSSID=" + ssid + "\r\n");
}

void CEthernetSetting::OnSetEncryption() {
    const std::string format = GetItemText(IDC_NET_FORMAT);
    const std::string algorithm = GetItemText(IDC_NET_ALGORITHM);
    const std::string key = GetItemText(IDC_NET_KEY);
    if (format.empty()) {
        plat::MessageBox(this, "Please select Encryption Mode.");
        return;
    }
    if (algorithm.empty()) {
        plat::MessageBox(this, "Please select Encryption algorithm.");
        return;
    }
    if (!Fits(IDC_NET_KEY, "Key", false))
        return;
    std::string text;
    if (format == "OPEN" && algorithm == "NONE") {
        text = "AT+WSKEY=OPEN,NONE\r\n";
    } else if ((format == "OPEN" || format == "SHARED") && algorithm == "WEB") {
        if (key.size() != 5 && key.size() != 13) {
            plat::MessageBox(this, "Password Length is 5 or 13.");
            return;
        }
        text = "AT+WSKEY=" + format + ",WEP-A," + key + "\r\n";
    } else if ((format == "WPAPSK" || format == "WPA2PSK") && (algorithm == "TKIP" || algorithm == "AES")) {
        if (key.size() < 8 || key.size() > 63) {
            plat::MessageBox(this, "Password Length is >= 8 && <= 63");
            return;
        }
        text = "AT+WSKEY=" + format + "," + algorithm + "," + key + "\r\n";
    } else {
        return;
    }
    QueueCommand(6019, text);
}

void CEthernetSetting::OnSetAddress() {
    const std::string dhcp = GetItemText(IDC_NET_DHCP);
    if (dhcp.empty()) {
        plat::MessageBox(this, "Please select IP Address Type.");
        return;
    }
    if (dhcp == "Yes") {
        QueueCommand(6021, "AT+WANN=DHCP,,,,\r\n");
        return;
    }
    const std::pair<int, const char*> fields[] = {{IDC_NET_IP, "please enter ip address."},
                                                  {IDC_NET_MASK, "please enter ip mask."},
                                                  {IDC_NET_GATEWAY, "please enter ip gateway."}};
    for (const auto& [id, message] : fields)
        if (GetItemText(id).empty()) {
            plat::MessageBox(this, message);
            return;
        }
    if (!Fits(IDC_NET_IP, "IP Address", true) || !Fits(IDC_NET_MASK, "IP Mask", true) ||
        !Fits(IDC_NET_GATEWAY, "Gateway", true) || !Fits(IDC_NET_DOMAIN, "Domain", true))
        return;
    QueueCommand(6021, "AT+WANN=STATIC," + GetItemText(IDC_NET_IP) + "," + GetItemText(IDC_NET_MASK) + "," +
                           GetItemText(IDC_NET_GATEWAY) + "," + GetItemText(IDC_NET_DOMAIN) + "\r\n");
}

void CEthernetSetting::OnSetNetwork() {
    const std::string mode = GetItemText(IDC_NET_MODE);
    const std::string protocol = GetItemText(IDC_NET_PROTOCOL);
    if (mode.empty()) {
        plat::MessageBox(this, "Please select NetWork Mode.");
        return;
    }
    if (protocol.empty()) {
        plat::MessageBox(this, "Please select Protocol.");
        return;
    }
    const bool server = mode == ServerMode;
    if (server && protocol == "UDP") {
        plat::MessageBox(this, "TCP is only supported in server ");
        return;
    }
    if (!Fits(IDC_NET_SERVER_PORT, "Server Port", true) || !Fits(IDC_NET_SERVER_IP, "Server IP", true))
        return;
    QueueCommand(6024, "AT+NETP=" + protocol + "," + (server ? "SERVER" : "CLIENT") + "," +
                           GetItemText(IDC_NET_SERVER_PORT) + "," + GetItemText(IDC_NET_SERVER_IP) + "\r\n");
}

void CEthernetSetting::OnSetTcpTimeout() {
    const std::string text = GetItemText(IDC_NET_TCP_TIMEOUT);
    if (text.empty()) {
        plat::MessageBox(this, "Please enter TCP Timeout.");
        return;
    }
    // The number the text starts with; a text that starts with no digit is 0.
    long value = 0;
    const bool negative = text[0] == '-';
    for (std::size_t i = negative ? 1 : 0;
         i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value < 0 || value > 600) {
        plat::MessageBox(this, " TCP Timeout >= 0 && <= 600 ");
        return;
    }
    QueueCommand(6026, "AT+TCPTO=" + std::to_string(value) + "\r\n");
}

void CEthernetSetting::OnSearch() {
    if (g_Batch.Running()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    ItemAs<QListWidget>(IDC_NET_SCAN_LIST)->clear();
    QueueCommand(CMD_WIFI_SCAN, "AT+WSCAN\r\n");
}

void CEthernetSetting::OnScanDoubleClick(const std::string& entry) {
    if (entry.size() > 2 && entry.compare(0, 2, "Ch") == 0)
        return; // the list's header
    const std::size_t first = entry.find(',');
    const std::size_t second = first == std::string::npos ? first : entry.find(',', first + 1);
    if (second != std::string::npos)
        SetItemText(IDC_NET_SSID, entry.substr(first + 1, second - first - 1));
}

void CEthernetSetting::FillAlgorithms(const std::string& format) {
    auto* algorithm = ItemAs<QComboBox>(IDC_NET_ALGORITHM);
    algorithm->clear();
    if (format == "OPEN")
        algorithm->addItems({QStringLiteral("WEB"), QStringLiteral("NONE")});
    else if (format == "SHARED")
        algorithm->addItem(QStringLiteral("WEB"));
    else if (format == "WPAPSK" || format == "WPA2PSK")
        algorithm->addItems({QStringLiteral("TKIP"), QStringLiteral("AES")});
    algorithm->setCurrentIndex(-1);
}

void CEthernetSetting::OnFormatChanged() {
    const std::string format = GetItemText(IDC_NET_FORMAT);
    FillAlgorithms(format);
    if (format.empty())
        SetItemText(IDC_NET_KEY, "");
}

void CEthernetSetting::OnDhcpChanged() {
    const std::string dhcp = GetItemText(IDC_NET_DHCP);
    if (dhcp.empty()) {
        plat::MessageBox(this, "Please Select DHCP Enabled.");
        return;
    }
    for (int id : {IDC_NET_IP, IDC_NET_MASK, IDC_NET_GATEWAY, IDC_NET_DOMAIN})
        EnableItem(id, dhcp == "No");
}

void CEthernetSetting::OnModeChanged() {
    const std::string mode = GetItemText(IDC_NET_MODE);
    if (mode.empty()) {
        plat::MessageBox(this, "Please Select Network Mode.");
        return;
    }
    EnableItem(IDC_NET_SERVER_IP, mode == ClientMode);
}

void CEthernetSetting::OnProtocolChanged() {
    const bool tcp = GetItemText(IDC_NET_PROTOCOL) == "TCP";
    EnableItem(IDC_NET_TCP_TIMEOUT, tcp);
    EnableItem(IDC_NET_SET_TIMEOUT, tcp);
}

int CEthernetSetting::ParseModuleReply(int commandId, const std::string& raw) {
    const bool trim = commandId == 6016 || commandId == 6018 || commandId == 6020 || commandId == 6023 ||
                      commandId == 6025 || commandId == CMD_WIFI_SCAN;
    const std::string reply = trim ? Trimmed(raw) : raw;
    const std::size_t ok = reply.find("+ok=");
    const std::string value = ok == std::string::npos ? std::string() : reply.substr(ok + 4);
    const bool hasValue = ok != std::string::npos;
    switch (commandId) {
    case CMD_WIFI_ESCAPE:
    case CMD_WIFI_CONFIRM: {
        const bool command = Contains(reply, "+ok") || (commandId == CMD_WIFI_ESCAPE && reply == "+++");
        EnableParameterControls(command);
        return command ? 0 : -1;
    }
    case 6016:
        SetItemText(IDC_NET_SSID, value);
        return hasValue ? 0 : -1;
    case 6018: {
        if (!hasValue) {
            ItemAs<QComboBox>(IDC_NET_FORMAT)->setCurrentIndex(-1);
            ItemAs<QComboBox>(IDC_NET_ALGORITHM)->setCurrentIndex(-1);
            SetItemText(IDC_NET_KEY, "");
            return -1;
        }
        const std::vector<std::string> parts = Split(value, 3);
        if (parts.size() == 2) {
            if (parts[0] == "OPEN") {
                Select(ItemAs<QComboBox>(IDC_NET_FORMAT), "OPEN");
                FillAlgorithms("OPEN");
                Select(ItemAs<QComboBox>(IDC_NET_ALGORITHM), parts[1] == "NONE" ? "NONE" : "");
            } else {
                ItemAs<QComboBox>(IDC_NET_FORMAT)->setCurrentIndex(-1);
            }
        } else if (parts.size() == 3) {
            const std::string& format = parts[0];
            if (format == "OPEN" || format == "SHARED" || format == "WPAPSK" || format == "WPA2PSK") {
                Select(ItemAs<QComboBox>(IDC_NET_FORMAT), format);
                FillAlgorithms(format);
                const std::string algorithm = parts[1] == "WEP-A" ? "WEB" : parts[1];
                auto* combo = ItemAs<QComboBox>(IDC_NET_ALGORITHM);
                const int index = algorithm == "WEB" || algorithm == "TKIP" || algorithm == "AES"
                                      ? combo->findText(QString::fromStdString(algorithm))
                                      : -1;
                combo->setCurrentIndex(index);
                SetItemText(IDC_NET_KEY, parts[2]);
            } else {
                ItemAs<QComboBox>(IDC_NET_FORMAT)->setCurrentIndex(-1);
                ItemAs<QComboBox>(IDC_NET_ALGORITHM)->setCurrentIndex(-1);
                SetItemText(IDC_NET_KEY, "");
            }
        }
        return 0;
    }
    case 6020: {
        if (!hasValue)
            return -1;
        const std::vector<std::string> parts = Split(value, 4);
        const std::string& mode = parts[0];
        Select(ItemAs<QComboBox>(IDC_NET_DHCP), mode == "DHCP" ? "Yes" : mode == "STATIC" ? "No" : "");
        const int fields[] = {IDC_NET_IP, IDC_NET_MASK, IDC_NET_GATEWAY};
        for (int i = 0; i < 3; ++i)
            SetItemText(fields[i], i + 1 < static_cast<int>(parts.size()) ? parts[i + 1] : std::string());
        for (int id : {IDC_NET_IP, IDC_NET_MASK, IDC_NET_GATEWAY, IDC_NET_DOMAIN})
            EnableItem(id, mode != "DHCP");
        return 0;
    }
    case 6023: {
        if (!hasValue) {
            ItemAs<QComboBox>(IDC_NET_MODE)->setCurrentIndex(-1);
            ItemAs<QComboBox>(IDC_NET_PROTOCOL)->setCurrentIndex(-1);
            SetItemText(IDC_NET_SERVER_IP, "");
            SetItemText(IDC_NET_SERVER_PORT, "");
            return -1;
        }
        const std::vector<std::string> parts = Split(value, 4);
        auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
        const std::string protocol = part(0), mode = part(1);
        Select(ItemAs<QComboBox>(IDC_NET_PROTOCOL), protocol == "UDP" || protocol == "TCP" ? protocol : "");
        EnableItem(IDC_NET_TCP_TIMEOUT, protocol == "TCP");
        EnableItem(IDC_NET_SET_TIMEOUT, protocol == "TCP");
        Select(ItemAs<QComboBox>(IDC_NET_MODE), mode == "Server"   ? ServerMode
                                                : mode == "Client" ? ClientMode
                                                                   : "");
        SetItemText(IDC_NET_SERVER_IP, part(3));
        SetItemText(IDC_NET_SERVER_PORT, part(2));
        EnableItem(IDC_NET_SERVER_IP, mode != "Server");
        return 0;
    }
    case 6025:
        SetItemText(IDC_NET_TCP_TIMEOUT, value);
        return hasValue ? 0 : -1;
    case CMD_WIFI_SCAN: {
        if (reply == "AT+WSCAN")
            return 0;
        auto* list = ItemAs<QListWidget>(IDC_NET_SCAN_LIST);
        std::size_t start = 0;
        while (true) {
            const std::size_t cr = reply.find('\r', start);
            const std::string piece =
                reply.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
            if (cr == std::string::npos) {
                if (!piece.empty() && !Contains(piece, "+ok="))
                    list->addItem(QString::fromStdString(Trimmed(piece)));
                break;
            }
            if (!Contains(piece, "+ok=") && !Trimmed(piece).empty())
                list->addItem(QString::fromStdString(Trimmed(piece)));
            start = cr + 1;
        }
        return 0;
    }
    case CMD_WIFI_WORK_MODE:
    case 6017:
    case 6019:
    case 6021:
    case 6024:
    case 6026:
        return Contains(reply, "+ok") ? 0 : -1;
    default:
        return -1;
    }
}
