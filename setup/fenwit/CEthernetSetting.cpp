/*
 * Builds the Wi-Fi module page, sends its commands as batches and reads the replies back into its
 * fields. The constructor lays out the controls and gives m_form their numbers, a check for typed
 * text and a function to send with, so form and page share one set of controls. Check empties the
 * fields and queues the read sequence; Search does the same for the scan list with one command.
 * Replies return through ParseModuleReply, which offers them to the form first and then judges the
 * two command-mode steps itself. Those steps decide whether the parameter controls are enabled,
 * and OnInitDialog leaves them disabled.
 */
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

// The number the text starts with; a text that starts with no digit is 0.
long LeadingNumber(const std::string& text) {
    // Reads an optional minus and then digits up to the first other character: "-12ab" gives -12,
    // while "abc", " 5" and "+5" give 0. The loop takes no further digit once the value has
    // reached 100000, so "1234567" gives 123456 and a long string of digits cannot overflow.
    long value = 0;
    const bool negative = !text.empty() && text[0] == '-';
    for (std::size_t i = negative ? 1 : 0;
         i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// The template's name of each typed field and whether it stands among other values.
std::pair<const char*, bool> FieldName(ModuleField field) {
    // The flag goes to both FitsModuleText and ModuleTextRefusal, so the check and its message
    // judge a field the same way. ServerIp leaves the switch by break, so that the function ends
    // in a return for a value outside the listed cases too.
    switch (field) {
    case ModuleField::Ssid:
        return {"SSID", false};
    case ModuleField::Key:
        return {"Key", false};
    case ModuleField::Ip:
        return {"IP Address", true};
    case ModuleField::Mask:
        return {"IP Mask", true};
    case ModuleField::Gateway:
        return {"Gateway", true};
    case ModuleField::Domain:
        return {"Domain", true};
    case ModuleField::ServerPort:
        return {"Server Port", true};
    case ModuleField::ServerIp:
        break;
    }
    return {"Server IP", true};
}

// The page's fields by the numbers of this tool's template.
WifiModuleControls Controls() {
    // Designated initialisers must keep the order in which WifiModuleControls declares its
    // members; swapping two lines here does not compile. The server IP is the single entry of
    // clientOnly, and the server port is not part of it.
    return {.ssid = IDC_NET_SSID,
            .setSsid = IDC_NET_SET_SSID,
            .format = IDC_NET_FORMAT,
            .algorithm = IDC_NET_ALGORITHM,
            .key = IDC_NET_KEY,
            .setKey = IDC_NET_SET_KEY,
            .dhcp = IDC_NET_DHCP,
            .ip = IDC_NET_IP,
            .mask = IDC_NET_MASK,
            .gateway = IDC_NET_GATEWAY,
            .domain = IDC_NET_DOMAIN,
            .setAddress = IDC_NET_SET_ADDRESS,
            .mode = IDC_NET_MODE,
            .protocol = IDC_NET_PROTOCOL,
            .serverIp = IDC_NET_SERVER_IP,
            .serverPort = IDC_NET_SERVER_PORT,
            .setNetwork = IDC_NET_SET_NETWORK,
            .tcpTimeout = IDC_NET_TCP_TIMEOUT,
            .setTcpTimeout = IDC_NET_SET_TIMEOUT,
            .scanList = IDC_NET_SCAN_LIST,
            .clientOnly = {IDC_NET_SERVER_IP}};
}

} // namespace

// The form is built before the constructor body has made a single control, so it gets numbers
// here, and Wire has to wait until the controls exist. Both callbacks capture this and must not
// outlive the page.
CEthernetSetting::CEthernetSetting(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow),
      m_form(
          *this, Controls(),
          {.trimScanEntries = true, .keyGuardedFirst = true, .leadingNumber = &LeadingNumber},
          [this](ModuleField field, const std::string& value) {
              const auto [name, amongOthers] = FieldName(field);
              if (FitsModuleText(value, amongOthers))
                  return true;
              // The user is told here, with the field's name in the message, so false reports a
              // refusal that has already been shown.
              plat::MessageBox(this, ModuleTextRefusal(name, amongOthers));
              return false;
          },
          [this](int commandId, const std::string& text) { QueueCommand(commandId, text); }) {
    // The helpers for edits and combos return the new control, so a call can set it up further in
    // the same statement, as the key field does with its echo mode.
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
    // Password mode masks the key on screen only; text() still returns the characters as typed.
    edit(IDC_NET_KEY, Dlu(85, 133, 150, 13))->setEchoMode(QLineEdit::Password);
    setButton(IDC_NET_SET_KEY, Dlu(245, 116, 16, 13));

    (new QGroupBox(QStringLiteral("WIFI IP Address Setting"), this))->setGeometry(Dlu(10, 156, 265, 96));
    const std::pair<int, const char*> addresses[] = {{IDC_NET_IP, "IP Address"},
                                                     {IDC_NET_MASK, "IP Mask"},
                                                     {IDC_NET_GATEWAY, "Gateway"},
                                                     {IDC_NET_DOMAIN, "Domain"}};
    AddLabel("DHCP Enabled", Dlu(18, 169, 60, 9));
    combo(IDC_NET_DHCP, Dlu(85, 167, 60, 14));
    // Rows are 16 units apart. The last one, i = 3, puts its edit at 184 + 48 = 232 with height
    // 13, ending at 245, inside the group box that ends at 156 + 96 = 252.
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
    // The five ids must be consecutive, because EnableParameterControls walks the same range. A
    // sixth would be 1336, which is already the SSID field.
    for (int id = IDC_NET_READ_FIRST; id < IDC_NET_READ_FIRST + 5; ++id) {
        AddControl(id, new QPushButton(QStringLiteral("Read")));
        ShowItem(id, false); // held: no handler
    }

    (new QGroupBox(QStringLiteral("WIFI Network Search"), this))->setGeometry(Dlu(285, 138, 270, 114));
    auto* scan = AddControl(IDC_NET_SCAN_LIST, new QListWidget, Dlu(293, 150, 200, 96));
    // Sorting moves rows as they are added, so a row number says nothing about the order of
    // arrival; the double click below therefore passes on the row's text.
    scan->setSortingEnabled(true);
    AddControl(IDC_NET_SEARCH, new QPushButton(QStringLiteral("Search")), Dlu(500, 150, 50, 14));

    OnCommand(IDC_NET_CHECK, [this] { OnBnClickedCheck(); });
    OnCommand(IDC_NET_CLEAR, [this] { ClearPage(); });
    // Wiring comes after all the AddControl calls, since the form finds its controls by number.
    m_form.Wire();
    OnCommand(IDC_NET_SEARCH, [this] { OnSearch(); });
    OnNotify(IDC_NET_SCAN_LIST, plat::Notify::DoubleClicked, [this, scan] {
        // The list can have no current item, in which case currentItem() is null and the double
        // click is ignored.
        if (QListWidgetItem* item = scan->currentItem())
            OnScanDoubleClick(item->text().toStdString());
    });
}

bool CEthernetSetting::OnInitDialog() {
    auto fill = [this](int id, std::initializer_list<const char*> entries) {
        auto* combo = ItemAs<QComboBox>(id);
        // Clearing first keeps a repeated OnInitDialog from adding every entry twice.
        combo->clear();
        for (const char* entry : entries)
            combo->addItem(QString::fromLatin1(entry));
    };
    fill(IDC_NET_FORMAT, {"OPEN", "SHARED", "WPAPSK", "WPA2PSK"});
    fill(IDC_NET_DHCP, {"Yes", "No"});
    fill(IDC_NET_MODE, {ServerModeEntry, ClientModeEntry});
    fill(IDC_NET_PROTOCOL, {"UDP", "TCP"});
    ClearPage();
    // The page starts locked. Check stays usable and is the way to get the reply that unlocks it.
    EnableParameterControls(false);
    return true;
}

void CEthernetSetting::OnShowWindow(bool show) {
    // The clearing happens on leaving, and showing the page sends nothing: values appear after the
    // user presses Check.
    if (!show)
        ClearPage(); // every visit of the step starts empty
}

void CEthernetSetting::ClearPage() {
    m_form.ClearFields();
}

void CEthernetSetting::EnableParameterControls(bool on) {
    // Check and Clear are not in this list, so a locked page can still be read again.
    for (int id : {IDC_NET_SSID, IDC_NET_KEY, IDC_NET_IP, IDC_NET_MASK, IDC_NET_GATEWAY, IDC_NET_DOMAIN,
                   IDC_NET_SERVER_IP, IDC_NET_SERVER_PORT, IDC_NET_FORMAT, IDC_NET_ALGORITHM, IDC_NET_DHCP,
                   IDC_NET_MODE, IDC_NET_PROTOCOL, IDC_NET_SET_SSID, IDC_NET_SET_KEY, IDC_NET_SET_ADDRESS,
                   IDC_NET_SET_NETWORK, IDC_NET_SET_TIMEOUT, IDC_NET_SEARCH})
        EnableItem(id, on);
    for (int id = IDC_NET_READ_FIRST; id < IDC_NET_READ_FIRST + 5; ++id)
        EnableItem(id, on);
}

bool CEthernetSetting::QueueCommand(int commandId, const std::string& text) {
    // Wraps one command as a batch without a title and passes on QueueBatch's result. The text
    // goes through unchanged, so the caller supplies any line ending the module needs.
    return QueueBatch(m_main, this, BATCH_MODULE, "", {{commandId, text}});
}

void CEthernetSetting::OnBnClickedCheck() {
    // A check while a batch runs is refused before the page is touched.
    if (g_Batch.Running()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    // The fields are emptied before the replies can arrive, so a value the module does not answer
    // stays blank instead of showing an earlier reading.
    ClearPage();
    QueueBatch(m_main, this, BATCH_MODULE, "WiFi Para", WifiReadCommands());
}

void CEthernetSetting::OnSearch() {
    if (g_Batch.Running()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    // Old rows go once the search is known not to be refused for a running batch; a refused search
    // leaves them in place.
    ItemAs<QListWidget>(IDC_NET_SCAN_LIST)->clear();
    QueueCommand(CMD_WIFI_SCAN, "AT+WSCAN\r\n");
}

void CEthernetSetting::OnScanDoubleClick(const std::string& entry) {
    m_form.TakeScanEntry(entry);
}

int CEthernetSetting::ParseModuleReply(int commandId, const std::string& raw) {
    int result = -1;
    // A reply the form takes ends here with the form's result. The -1 above is the starting value
    // handed to it.
    if (m_form.ParseReply(commandId, raw, result))
        return result;
    if (commandId != CMD_WIFI_ESCAPE && commandId != CMD_WIFI_CONFIRM)
        return -1;
    // Here "a" of the read sequence goes under its own id and is judged like the "+++".
    const bool command =
        WifiModuleForm::Contains(raw, "+ok") || (commandId == CMD_WIFI_ESCAPE && raw == "+++");
    // A failed step also locks the page again. A reply containing "+ok" gives 0 for either
    // command; a bare "+++" gives 0 for CMD_WIFI_ESCAPE but -1 for CMD_WIFI_CONFIRM. The "+++"
    // must match exactly, so the same text with a line ending does not count.
    EnableParameterControls(command);
    return command ? 0 : -1;
}
