/*
 * Runs the page that reads and sets a WiFi module through raw texts, for the most part AT
 * commands. Fields shared with other code are handled by m_form, which reaches back to this page
 * through two callbacks, one to check a value and one to send. Commands carry a number, and
 * ParseModuleReply uses the same number to interpret the reply, offering it to the form first. The
 * parameter controls start disabled and are enabled once command mode is confirmed; a reply
 * showing otherwise disables them again.
 */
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
// The name a framing refusal gives each typed field.
const char* FieldName(ModuleField field) {
    switch (field) {
    case ModuleField::Ssid:
        return "The wireless name";
    case ModuleField::Key:
        return "The key";
    case ModuleField::Ip:
        return "The IP address";
    case ModuleField::Mask:
        return "The IP mask";
    case ModuleField::Gateway:
        return "The gateway";
    case ModuleField::Domain:
        return "The domain";
    case ModuleField::ServerPort:
        return "The server port";
    // Leaves the switch for the shared return at the end, so that the function also yields a name
    // for a value outside the listed ones.
    case ModuleField::ServerIp:
        break;
    }
    return "The server IP";
}

// Reads in base 10, so a leading zero does not mean octal: "080" is 80. Reading stops at the first
// character that does not fit, and text that starts with no number gives 0.
long LeadingNumber(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// Held read buttons and the read each sends.
struct HeldRead {
    int button;
    // Sent along with the text, and the number by which ParseModuleReply tells the replies apart.
    int id;
    // Sent exactly as written, so an AT command has to bring its own line ending; "+++" goes
    // without one.
    const char* text;
};
// The button numbers other than 1319 are repeated in EnableParameterControls. A row added here
// needs its number there too if the button is to follow command mode.
const HeldRead HeldReads[] = {
    {1319, 6010, "+++"},           {1320, 6013, "AT+WMODE\r\n"}, {1321, 6016, "AT+WSSSID\r\n"},
    {1322, 6018, "AT+WSKEY\r\n"},  {1323, 6020, "AT+WANN\r\n"},  {1324, 6023, "AT+NETP\r\n"},
    {1327, 6025, "AT+TCPTO\r\n"},  {1329, 6027, "AT+TCPB\r\n"},  {1331, 6029, "AT+TCPADDB\r\n"},
    {1333, 6031, "AT+TCPPTB\r\n"}, {1335, 6033, "AT+TCPTOB\r\n"}};
// The page's fields by the numbers of this tool's template.
WifiModuleControls Controls() {
    // Designated initialisers must keep the order in which the members are declared, so a new
    // entry cannot simply go at the end.
    return {.ssid = IDC_WF_SSID,
            .setSsid = IDC_WF_SET_SSID,
            .format = IDC_WF_FORMAT,
            .algorithm = IDC_WF_ALGORITHM,
            .key = IDC_WF_KEY,
            .setKey = IDC_WF_SET_KEY,
            .dhcp = IDC_WF_DHCP,
            .ip = IDC_WF_IP,
            .mask = IDC_WF_MASK,
            .gateway = IDC_WF_GATEWAY,
            .domain = IDC_WF_DOMAIN,
            .setAddress = IDC_WF_SET_ADDRESS,
            .mode = IDC_WF_NET_MODE,
            .protocol = IDC_WF_PROTOCOL,
            .serverIp = IDC_WF_SERVER_IP,
            .serverPort = IDC_WF_SERVER_PORT,
            .setNetwork = IDC_WF_SET_NETWORK,
            .tcpTimeout = IDC_WF_TCP_TIMEOUT,
            .setTcpTimeout = IDC_WF_SET_TCP_TIMEOUT,
            .scanList = IDC_WF_SCAN_LIST,
            // Network 2 is the client's second connection.
            .clientOnly = {IDC_WF_SERVER_IP, IDC_WF_NET2_IP, IDC_WF_NET2_PORT, IDC_WF_NET2_TIMEOUT,
                           IDC_WF_NET2_ENABLE, IDC_WF_SET_NET2_ENABLE, IDC_WF_SET_NET2_IP,
                           IDC_WF_SET_NET2_PORT, IDC_WF_SET_NET2_TIMEOUT}};
}

} // namespace

CEthernetSetting::CEthernetSetting(plat::Window* mainWindow, QWidget* parent)
    : CDevicePage(mainWindow, parent),
      m_form(
          *this, Controls(),
          {.trimScanEntries = false, .keyGuardedFirst = false, .leadingNumber = &LeadingNumber},
          [this](ModuleField field, const std::string& value) {
              // The sense is turned round: RefuseUnframable is true when it has refused, while the
              // form expects true for a value it may send.
              return !RefuseUnframable(value, FieldName(field));
          },
          [this](int commandId, const std::string& text) { SendRaw(commandId, text); }) {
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
    // Created without entries. The page adds none itself and just hands the control's number to
    // the form.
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
        // Puts the four address rows at 302, 332, 362 and 392.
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
    // Choose looks entries up by their exact text and OnSetWifiMode compares with it, so the
    // wording has to be changed in all these places together. The same holds for the run mode
    // entries.
    combo(IDC_WF_WIFI_MODE, {"Station Mode", "AP Mode"}, QRect());
    combo(IDC_WF_NET2_ENABLE, {"Yes", "No"}, QRect());
    // The hidden fields must exist all the same, as ClearPage, ParseModuleReply and the form's
    // client-only list refer to them by number.
    for (int id : {IDC_WF_NET2_IP, IDC_WF_NET2_PORT, IDC_WF_NET2_TIMEOUT})
        AddControl(id, new QLineEdit);
    for (int id : {IDC_WF_SET_RUN_MODE, IDC_WF_SET_WIFI_MODE, IDC_WF_SET_NET2_ENABLE, IDC_WF_SET_NET2_IP,
                   IDC_WF_SET_NET2_PORT, IDC_WF_SET_NET2_TIMEOUT})
        AddControl(id, new plat::ImageButton);
    for (const HeldRead& read : HeldReads) {
        AddControl(read.button, new QPushButton(QStringLiteral("Read")));
        // Captures a copy of the row, so the handler does not depend on the loop variable; the
        // text pointer inside refers to a literal that lasts as long as the program.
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
    // Comes after the controls have been created, since the form was given nothing but their
    // numbers when it was constructed.
    m_form.Wire();
    OnCommand(IDC_WF_SEARCH, [this] { OnSearch(); });
    OnCommand(IDC_WF_SET_RUN_MODE, [this] { OnSetRunMode(); });
    OnCommand(IDC_WF_SET_WIFI_MODE, [this] { OnSetWifiMode(); });
    OnCommand(IDC_WF_SET_NET2_ENABLE, [this] { OnSetNet2Enable(); });
    OnCommand(IDC_WF_SET_NET2_IP, [this] { OnSetNet2Ip(); });
    OnCommand(IDC_WF_SET_NET2_PORT, [this] { OnSetNet2Port(); });
    OnCommand(IDC_WF_SET_NET2_TIMEOUT, [this] { OnSetNet2Timeout(); });
    // currentRow is -1 when the list has no current entry; OnScanDoubleClick filters that out.
    OnNotify(IDC_WF_SCAN_LIST, plat::Notify::DoubleClicked,
             [this] { OnScanDoubleClick(ItemAs<QListWidget>(IDC_WF_SCAN_LIST)->currentRow()); });
    ClearPage();
    // Stays so until ParseModuleReply or ShowCommandModeReached reports command mode.
    EnableParameterControls(false);
}

// The constructor has done all the setting up, so this just reports success.
bool CEthernetSetting::OnInitDialog() {
    return true;
}

// Empty text clears the choice. So does text that is not in the list, because findText then
// returns -1.
void CEthernetSetting::Choose(int comboId, const std::string& item) {
    auto* combo = ItemAs<QComboBox>(comboId);
    combo->setCurrentIndex(item.empty() ? -1
                                        : combo->findText(QString::fromStdString(item), Qt::MatchExactly));
}

// Copies the entries in the order shown; an empty list gives an empty vector.
std::vector<std::string> CEthernetSetting::ScanEntries() const {
    std::vector<std::string> entries;
    auto* list = ItemAs<QListWidget>(IDC_WF_SCAN_LIST);
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(list->item(i)->text().toStdString());
    return entries;
}

// Check, Clear and the run mode list with its set button are left out on purpose of use: they are
// what leads to command mode, and disabling them would leave no way back from this page.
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
    // The form empties the fields it manages; run mode, WiFi mode and the Network 2 values belong
    // to this page and are cleared below.
    m_form.ClearFields();
    for (int id : {IDC_WF_RUN_MODE, IDC_WF_WIFI_MODE, IDC_WF_NET2_ENABLE})
        ItemAs<QComboBox>(id)->setCurrentIndex(-1);
    for (int id : {IDC_WF_NET2_IP, IDC_WF_NET2_PORT, IDC_WF_NET2_TIMEOUT})
        SetItemText(id, "");
}

// For a caller that already knows command mode has been reached. "Station Mode" is shown here
// without being read from the module, and a later 6013 reply replaces it.
void CEthernetSetting::ShowCommandModeReached() {
    Choose(IDC_WF_RUN_MODE, "Command Mode");
    EnableParameterControls(true);
    Choose(IDC_WF_WIFI_MODE, "Station Mode");
}

// Returns 0 for success, 1 for the second valid state (communication mode or AP mode) and -1 for a
// failed reply or an unknown number. When the form takes the reply, its own result is passed on
// instead.
int CEthernetSetting::ParseModuleReply(int id, const std::string& raw) {
    int result = -1;
    // The form goes first; a number it handles does not reach the switch below.
    if (m_form.ParseReply(id, raw, result))
        return result;
    const ModuleReply reply = WifiModuleForm::Read(id, raw);
    const std::string& value = reply.value;
    switch (id) {
    case 6010:
        // "+++" coming back means command mode, and "a" means communication mode. Anything else
        // blanks the run mode and counts as a failure.
        if (reply.text == "+++") {
            Choose(IDC_WF_RUN_MODE, "Command Mode");
            EnableParameterControls(true);
            return 0;
        }
        Choose(IDC_WF_RUN_MODE, reply.text == "a" ? "Communication Mode" : "");
        EnableParameterControls(false);
        // Outside command mode the parameter reads still waiting have no use, so the queue is
        // emptied along with disabling the controls.
        g_WifiReadQueue.clear();
        return reply.text == "a" ? 1 : -1;
    case 6011: {
        // Either "+ok" or a bare "+++" counts as having entered command mode. Any other answer
        // disables the controls, even if they were enabled before.
        const bool ok = WifiModuleForm::Contains(reply.text, "+ok") || reply.text == "+++";
        EnableParameterControls(ok);
        return ok ? 0 : -1;
    }
    case 6012:
        // This answers the command that leaves command mode. Without "+ok" the module has not
        // confirmed the change, so the controls keep their state.
        if (!WifiModuleForm::Contains(reply.text, "+ok"))
            return -1;
        EnableParameterControls(false);
        return 0;
    case 6013:
        if (WifiModuleForm::Contains(reply.text, "+ok=STA")) {
            Choose(IDC_WF_WIFI_MODE, "Station Mode");
            return 0;
        }
        if (WifiModuleForm::Contains(reply.text, "+ok=AP")) {
            Choose(IDC_WF_WIFI_MODE, "AP Mode");
            return 1;
        }
        Choose(IDC_WF_WIFI_MODE, "");
        return -1;
    case 6029:
    case 6031:
    case 6033:
        // The field is written in either case; the return value tells whether the reply held a
        // value.
        SetItemText(id == 6029 ? IDC_WF_NET2_IP : id == 6031 ? IDC_WF_NET2_PORT : IDC_WF_NET2_TIMEOUT, value);
        return reply.hasValue ? 0 : -1;
    case 6027:
        if (!reply.hasValue) {
            Choose(IDC_WF_NET2_ENABLE, "");
            return -1;
        }
        // A value other than "on" or "off" blanks the choice but still returns 0, because a value
        // did arrive.
        Choose(IDC_WF_NET2_ENABLE, value == "on" ? "Yes" : value == "off" ? "No" : "");
        return 0;
    // Answers to set commands bring nothing to display, so the fields stay as entered and just
    // "+ok" decides the result.
    case 6015:
    case 6028:
    case 6030:
    case 6032:
    case 6034:
        return WifiModuleForm::Contains(reply.text, "+ok") ? 0 : -1;
    default:
        return -1;
    }
}

void CEthernetSetting::OnCheck() {
    // Clears first, so that values from an earlier read cannot pass for the answer to this one.
    ClearPage();
    SendRaw(6001, "#TOWIF#");
}

void CEthernetSetting::OnSearch() {
    // Emptied before the request, so that results of an earlier scan do not mix with the new ones.
    ItemAs<QListWidget>(IDC_WF_SCAN_LIST)->clear();
    SendRaw(6035, "AT+WSCAN\r\n");
}

void CEthernetSetting::OnScanDoubleClick(int row) {
    auto* list = ItemAs<QListWidget>(IDC_WF_SCAN_LIST);
    // The range test drops -1 and keeps item() from returning null, which would be dereferenced
    // here.
    if (row >= 0 && row < list->count())
        m_form.TakeScanEntry(list->item(row)->text().toStdString());
}

// The list has two entries, so once empty and "Command Mode" are ruled out the last branch means
// "Communication Mode". A numbered reply, 6011 or 6012, then switches the controls.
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
    // The page shows "Yes" and "No" while the command takes ON and OFF.
    SendRaw(6028, enable == "Yes" ? "AT+TCPB=ON\r\n" : "AT+TCPB=OFF\r\n");
}

void CEthernetSetting::OnSetNet2Ip() {
    const std::string ip = GetItemText(IDC_WF_NET2_IP);
    if (ip.empty()) {
        Refuse("Please Select Network 2 Server IP.");
        return;
    }
    // The address is sent as typed, so it has to pass the framing check first; a refusal sends
    // nothing.
    if (!RefuseUnframable(ip, "The Network 2 server IP"))
        SendRaw(6030, "AT+TCPADDB=" + ip + "\r\n");
}

void CEthernetSetting::OnSetNet2Port() {
    const std::string port = GetItemText(IDC_WF_NET2_PORT);
    if (port.empty()) {
        Refuse("Please Select Network 2 Server Port.");
        return;
    }
    // Only the leading number goes into the command: "0502x" is sent as 502, and text without a
    // number as 0. Typed characters never reach the command directly, which is why there is no
    // framing check as in OnSetNet2Ip.
    SendRaw(6032, "AT+TCPPTB=" + std::to_string(std::strtol(port.c_str(), nullptr, 10)) + "\r\n");
}

void CEthernetSetting::OnSetNet2Timeout() {
    std::string value;
    // The form does the checking and is given the message to use; "value" is read only when it
    // returns true, so a rejected timeout sends nothing.
    if (m_form.CheckTimeout(IDC_WF_NET2_TIMEOUT, "Please Enter NetWork 2 TCP Timeout.", value))
        SendRaw(6034, "AT+TCPTOB=" + value + "\r\n");
}
