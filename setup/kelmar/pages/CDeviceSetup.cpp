/*
 * Builds a settings page for a data logger and moves values between its controls and short tagged
 * texts. The constructor creates the controls, connects the handlers, then fills the lists and
 * clears the page. Replies come in through ParseGroup1Reply, which also stores the device ID, and
 * ParseGroup2Reply, which checks its reply against that ID, so the first has to run before the
 * second. Going out, a set handler reads its controls, refuses empty input or an empty choice, and
 * sends the setup code followed by one "#TAG:value#" text.
 */
#include "setup/kelmar/pages/CDeviceSetup.h"

#include "platform/system/LocalTime.h"
#include "platform/ui/ImageButton.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/IdentityReply.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {
// Data Logging Interval: the code of "#SA:" for each item.
const char* const LogItems[] = {"00", "01 Minute", "05 Minute", "15 Minute", "30 Minute", "60 Minute"};
// Runs parallel to LogItems: the code at a position belongs to the item at the same position. The
// codes do not follow the order shown, as "01 Minute" is 5 while "05 Minute" is 1, so a new item
// needs its code at the same index.
const int LogCodes[] = {0, 5, 1, 2, 3, 4};
// No code table here: the code is the position plus one, so "30 Seconds" is 1 and "12 Hour" is 9.
// Inserting an item shifts the codes of those after it.
const char* const SdItems[] = {"30 Seconds", "01 Minute", "05 Minute", "15 Minute", "30 Minute",
                               "01 Hour",    "02 Hour",   "06 Hour",   "12 Hour"};
const char* const UploadItems[] = {"00",        "05 Seconds", "15 Seconds", "30 Seconds", "01 Minute",
                                   "05 Minute", "15 Minute",  "30 Minute",  "01 Hour",    "02 Hour",
                                   "06 Hour",   "12 Hour",    "24 Hour"};
// Parallel to UploadItems. The two short intervals at positions 1 and 2 have the codes "11" and
// "12"; from position 3 on the code is the position minus two, which ParseGroup1Reply relies on
// when it turns a code back into a position.
const char* const UploadCodes[] = {"00", "11", "12", "01", "02", "03", "04",
                                   "05", "06", "07", "08", "09", "10"};
const char* const FormatItems[] = {"Live Data", "Packet Data"};
const char* const CountItems[] = {"00", "01", "02"};

// Fills with zeros on the left: "123" at width 6 becomes "000123". Text already that long or
// longer comes back unchanged, and empty text becomes all zeros, so callers test for empty first.
std::string PadFront(std::string text, std::size_t width) {
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// The number the text starts with, as the C library reads it (0 when it starts with none).
int LeadingInt(const std::string& text) {
    return std::atoi(text.c_str());
}
} // namespace

CDeviceSetup::CDeviceSetup(plat::Window* mainWindow, QWidget* parent)
    : CDevicePage(mainWindow, parent), m_clock([] { return std::time(nullptr); }) {
    auto label = [this](const char* text, int x, int y, int w = 150) { AddText(text, x, y, w); };
    auto group = [this](const char* title, const QRect& r) { AddGroup(title, r); };
    // The length limit is set on the edit itself, so typed text cannot outgrow it; the edit is
    // returned so that a caller can add the password mask or disable it.
    auto edit = [this](int id, int length, const QRect& r) {
        auto* e = AddControl(id, new QLineEdit, r);
        e->setMaxLength(length);
        return e;
    };
    auto setButton = [this](int id, int x, int y) { AddSetButton(id, x, y); };

    group("Device", QRect(6, 4, 430, 290));
    label("Device ID", 16, 26);
    edit(IDC_DS_STATION, 6, QRect(176, 26, 200, 24));
    setButton(IDC_DS_SET_STATION, 386, 26);
    label("Enquiry Password", 16, 56);
    edit(IDC_DS_ENQUIRY_PWD, 6, QRect(176, 56, 200, 24))->setEchoMode(QLineEdit::Password);
    setButton(IDC_DS_SET_PASSWORDS, 386, 56);
    label("Setup Password ", 16, 86);
    edit(IDC_DS_SETUP_PWD, 6, QRect(176, 86, 200, 24))->setEchoMode(QLineEdit::Password);
    AddControl(IDC_DS_RESET_PASSWORDS, new QPushButton(QStringLiteral("Reset")), QRect(386, 86, 44, 24));
    label("Date / Time", 16, 116);
    edit(IDC_DS_CLOCK, 12, QRect(176, 116, 160, 24));
    AddControl(IDC_DS_NOW, new QPushButton(QStringLiteral("  ...")), QRect(340, 116, 36, 24));
    setButton(IDC_DS_SET_CLOCK, 386, 116);
    label("Data Logging Interval", 16, 146);
    AddControl(IDC_DS_LOG_INTERVAL, new QComboBox, QRect(176, 146, 200, 24));
    setButton(IDC_DS_SET_LOG_INTERVAL, 386, 146);
    label("SD Card Logging Interval", 16, 176, 160);
    AddControl(IDC_DS_SD_INTERVAL, new QComboBox, QRect(176, 176, 200, 24));
    setButton(IDC_DS_SET_SD_INTERVAL, 386, 176);

    group("WiFi Data", QRect(446, 4, 440, 120));
    label("Upload Interval", 456, 26);
    AddControl(IDC_DS_UPLOAD_INTERVAL, new QComboBox, QRect(606, 26, 200, 24));
    label("Data Format", 456, 56);
    AddControl(IDC_DS_UPLOAD_FORMAT, new QComboBox, QRect(606, 56, 200, 24));
    label("Record Count", 456, 86);
    AddControl(IDC_DS_UPLOAD_COUNT, new QComboBox, QRect(606, 86, 200, 24));
    setButton(IDC_DS_SET_UPLOAD, 816, 56);

    group("WiFi Modbus", QRect(446, 128, 440, 50));
    label("Slave Modbus Address", 456, 148);
    edit(IDC_DS_MODBUS_ADDRESS, 3, QRect(606, 148, 200, 24));
    setButton(IDC_DS_SET_MODBUS, 816, 148);

    group("WiFi Network Status", QRect(446, 182, 440, 112));
    label("Server IP", 456, 204);
    // Disabled because these two fields are filled from ParseGroup2Reply alone; the page has no
    // command that sends them.
    edit(IDC_DS_SERVER_IP, 29, QRect(606, 204, 200, 24))->setEnabled(false);
    label("Server Port", 456, 234);
    edit(IDC_DS_SERVER_PORT, 5, QRect(606, 234, 90, 24))->setEnabled(false);
    // Four lamps in one row run past the group: the protocol's pair stands beside the port.
    struct Lamp {
        int id;
        const char* text;
        int x, y, width;
    };
    const Lamp lamps[] = {{IDC_DS_LAMP_SERVER, "Server [Corvane - Active]", 456, 264, 150},
                          {IDC_DS_LAMP_CLIENT, "Client [Corvane - Passive]", 650, 264, 150},
                          {IDC_DS_LAMP_UDP, "UDP", 716, 236, 40},
                          {IDC_DS_LAMP_TCP, "TCP", 796, 236, 40}};
    for (const Lamp& lamp : lamps) {
        AddControl(lamp.id, new QLabel, QRect(lamp.x, lamp.y, 20, 20));
        label(lamp.text, lamp.x + 22, lamp.y - 1, lamp.width);
    }
    // The module status group is hidden in this tool.
    for (int id : {IDC_DS_LAMP_GSM, IDC_DS_LAMP_SIM, IDC_DS_LAMP_GPRS}) {
        // The three lamps still have to exist, since ClearPage and ParseGroup2Reply set them like
        // the visible ones.
        AddControl(id, new QLabel, QRect(0, 0, 20, 20));
        ShowItem(id, false);
    }

    group("Tips", QRect(6, 300, 880, 100));
    auto* tips = AddControl(IDC_DS_TIPS, new QPlainTextEdit, QRect(16, 320, 860, 72));
    tips->setReadOnly(true);

    OnCommand(IDC_DS_SET_STATION, [this] { OnSetStation(); });
    OnCommand(IDC_DS_SET_PASSWORDS, [this] { OnSetPasswords(); });
    OnCommand(IDC_DS_RESET_PASSWORDS, [this] { OnResetPasswords(); });
    OnCommand(IDC_DS_SET_CLOCK, [this] { OnSetClock(); });
    OnCommand(IDC_DS_SET_LOG_INTERVAL, [this] { OnSetLogInterval(); });
    OnCommand(IDC_DS_SET_SD_INTERVAL, [this] { OnSetSdInterval(); });
    OnCommand(IDC_DS_SET_UPLOAD, [this] { OnSetUpload(); });
    OnCommand(IDC_DS_SET_MODBUS, [this] { OnSetModbusAddress(); });
    OnCommand(IDC_DS_NOW, [this] { OnNow(); });
    // Losing focus brings a typed value into its fixed-width form before the user reaches the set
    // button.
    OnNotify(IDC_DS_STATION, plat::Notify::KillFocus, [this] { OnKillFocusStation(); });
    OnNotify(IDC_DS_ENQUIRY_PWD, plat::Notify::KillFocus,
             [this] { OnKillFocusPassword(IDC_DS_ENQUIRY_PWD); });
    OnNotify(IDC_DS_SETUP_PWD, plat::Notify::KillFocus, [this] { OnKillFocusPassword(IDC_DS_SETUP_PWD); });
    OnNotify(IDC_DS_MODBUS_ADDRESS, plat::Notify::KillFocus, [this] { OnKillFocusModbusAddress(); });
    // Has to follow the creation of the combo boxes, because the fill and Select use them without
    // a null test. ClearPage comes last so that the page opens with nothing chosen.
    FillIntervalLists();
    ClearPage();
}

// Nothing is left to do here, as the constructor has already filled and cleared the page.
bool CDeviceSetup::OnInitDialog() {
    return true;
}

void CDeviceSetup::FillIntervalLists() {
    auto fill = [this](int id, const auto& items) {
        auto* combo = ItemAs<QComboBox>(id);
        // Emptying the list first lets the method run again without doubling the entries.
        combo->clear();
        for (const char* item : items)
            combo->addItem(QString::fromLatin1(item));
        // Qt makes the first item current when it is added to an empty combo box. Going back to -1
        // keeps the page from showing a value the logger has not reported.
        combo->setCurrentIndex(-1);
    };
    fill(IDC_DS_LOG_INTERVAL, LogItems);
    fill(IDC_DS_SD_INTERVAL, SdItems);
    fill(IDC_DS_UPLOAD_INTERVAL, UploadItems);
    fill(IDC_DS_UPLOAD_FORMAT, FormatItems);
    fill(IDC_DS_UPLOAD_COUNT, CountItems);
}

// Gives -1 both for a combo box with no choice and for a number without a combo box, so a handler
// needs just one test before it uses the result as an index.
int CDeviceSetup::Selected(int comboId) const {
    auto* combo = ItemAs<QComboBox>(comboId);
    return combo ? combo->currentIndex() : -1;
}

// An index outside the list empties the choice. The reply parser can therefore pass a computed
// position unchecked: an SD code of 12 gives position 11, beyond the nine items, and the list goes
// blank.
void CDeviceSetup::Select(int comboId, int index) {
    auto* combo = ItemAs<QComboBox>(comboId);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Leaves the tips text and m_deviceId alone, so after a clear ParseGroup2Reply still compares with
// the last logger read.
void CDeviceSetup::ClearPage() {
    for (int id : {IDC_DS_LOG_INTERVAL, IDC_DS_UPLOAD_INTERVAL, IDC_DS_UPLOAD_FORMAT, IDC_DS_UPLOAD_COUNT,
                   IDC_DS_SD_INTERVAL})
        Select(id, -1);
    for (int id : {IDC_DS_STATION, IDC_DS_CLOCK, IDC_DS_ENQUIRY_PWD, IDC_DS_SETUP_PWD, IDC_DS_MODBUS_ADDRESS,
                   IDC_DS_SERVER_IP, IDC_DS_SERVER_PORT})
        SetItemText(id, "");
    for (int id : {IDC_DS_LAMP_SERVER, IDC_DS_LAMP_CLIENT, IDC_DS_LAMP_UDP, IDC_DS_LAMP_TCP, IDC_DS_LAMP_GSM,
                   IDC_DS_LAMP_SIM, IDC_DS_LAMP_GPRS})
        SetLamp(id, false);
}

void CDeviceSetup::ShowTips(const std::string& text) {
    SetItemText(IDC_DS_TIPS, text);
}

// Works field by field: GetReplyField reports through "at" whether a tag was found, and a tag that
// is absent leaves its control as it was. A reply that fails the first test changes nothing at
// all.
void CDeviceSetup::ParseGroup1Reply(const std::string& text) {
    LoggerIdentity identity;
    // The main window refuses a reply that is not whole before it comes here.
    if (!ReadIdentityReply(text, identity) || !identity.whole)
        return;
    // Kept apart from the edit box, whose text the user may change, so that ParseGroup2Reply
    // compares with the ID the logger itself reported.
    m_deviceId = identity.deviceId;
    SetItemText(IDC_DS_STATION, m_deviceId);
    int at = -1;
    std::string value = GetReplyField(text, "TM:", 0, &at);
    if (at >= 0)
        SetItemText(IDC_DS_CLOCK, value);
    SetItemText(IDC_DS_ENQUIRY_PWD, identity.enquiryPassword);
    SetItemText(IDC_DS_SETUP_PWD, identity.setupPassword);
    value = GetReplyField(text, "SA:", 0, &at);
    if (at >= 0) {
        const int code = LeadingInt(value);
        // Searches the code table backwards: code 2 is found at position 3, "15 Minute". A code
        // that is not in the table leaves the present choice untouched.
        for (int i = 0; i < static_cast<int>(std::size(LogCodes)); ++i)
            if (LogCodes[i] == code)
                Select(IDC_DS_LOG_INTERVAL, i);
    }
    value = GetReplyField(text, "DKS:", 0, &at);
    // Reverses the plus one of OnSetSdInterval: 5 selects position 4, "30 Minute". The value "0"
    // stands for no entry in the list and empties the choice.
    if (at >= 0)
        Select(IDC_DS_SD_INTERVAL, value == "0" ? -1 : LeadingInt(value) - 1);
    value = GetReplyField(text, "SD1:", 0, &at);
    if (at >= 0) {
        // Splits "interval,format,count" at the first two commas, so "03,1,2" gives "03", "1" and
        // "2". When a comma is absent the later parts stay empty, and an empty format or count
        // reads as 0, the first entry of its list.
        const std::size_t first = value.find(',');
        const std::size_t second = first == std::string::npos ? first : value.find(',', first + 1);
        const std::string interval = value.substr(0, first);
        const std::string format =
            first == std::string::npos ? "" : value.substr(first + 1, second - first - 1);
        const std::string count = second == std::string::npos ? "" : value.substr(second + 1);
        // The inverse of UploadCodes. The first three positions have codes out of sequence and are
        // matched as text; the others are the code plus two, so "03" selects position 5, "05
        // Minute", and "10" selects position 12, "24 Hour".
        Select(IDC_DS_UPLOAD_INTERVAL, interval == "00"   ? 0
                                       : interval == "11" ? 1
                                       : interval == "12" ? 2
                                                          : LeadingInt(interval) + 2);
        Select(IDC_DS_UPLOAD_FORMAT, LeadingInt(format));
        Select(IDC_DS_UPLOAD_COUNT, LeadingInt(count));
    }
    value = GetReplyField(text, "SMAR:", 0, &at);
    if (at >= 0)
        SetItemText(IDC_DS_MODBUS_ADDRESS, value);
}

void CDeviceSetup::ParseGroup2Reply(const std::string& text) {
    // The tag is six characters long and the ID is taken from the six after it. A text without the
    // tag skips the comparison and is read as it stands.
    const std::size_t head = text.find("#STC2:");
    // A group read for another logger than the one whose settings the page shows is not this one's.
    if (head != std::string::npos && text.substr(head + 6, 6) != m_deviceId)
        return;
    int at = -1;
    const std::string ip = GetReplyField(text, "IP1:", 0, &at);
    if (at >= 0) {
        std::string parts[4];
        std::size_t from = 0;
        // Cuts off protocol, mode and port at the first three commas; what remains, further commas
        // included, is the server address. Once a comma is not found, "from" moves to the end, so
        // the parts after it come out empty.
        for (int i = 0; i < 3; ++i) {
            const std::size_t comma = ip.find(',', from);
            parts[i] = ip.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            from = comma == std::string::npos ? ip.size() : comma + 1;
        }
        parts[3] = ip.substr(std::min(from, ip.size()));
        const std::string& protocol = parts[0];
        const std::string& mode = parts[1];
        SetItemText(IDC_DS_SERVER_PORT, parts[2]);
        SetItemText(IDC_DS_SERVER_IP, parts[3]);
        // The lamps work in pairs with exactly one lit: any mode other than "Server" lights the
        // client lamp, and any protocol other than "UDP" lights the TCP lamp.
        SetLamp(IDC_DS_LAMP_SERVER, mode == "Server");
        SetLamp(IDC_DS_LAMP_CLIENT, mode != "Server");
        SetLamp(IDC_DS_LAMP_UDP, protocol == "UDP");
        SetLamp(IDC_DS_LAMP_TCP, protocol != "UDP");
    }
    const std::string er = GetReplyField(text, "ER:", 0, &at);
    // One character per lamp, where '0' lights it. The size test guards the three index reads, and
    // a value of another length leaves the lamps as they are.
    if (at >= 0 && er.size() == 3) {
        SetLamp(IDC_DS_LAMP_GSM, er[0] == '0');
        SetLamp(IDC_DS_LAMP_SIM, er[1] == '0');
        SetLamp(IDC_DS_LAMP_GPRS, er[2] == '0');
    }
}

void CDeviceSetup::OnSetStation() {
    std::string id = GetItemText(IDC_DS_STATION);
    if (id.empty()) {
        Refuse("Please fill in Station ID .");
        return;
    }
    // A true result means the text has been refused, and the handler ends before anything is sent.
    if (RefuseUnframable(id, "The station ID"))
        return;
    if (id.size() < 6) {
        // A short ID is padded here as well, and written back so that the box shows exactly what
        // is sent: "123" goes out as "#ST:000123#".
        id = PadFront(id, 6);
        SetItemText(IDC_DS_STATION, id);
    }
    SendCommand(CMD_SET_STATION, CSetupCodes::SetupCode() + "#ST:" + id + "#");
}

// Both passwords travel in one command, separated by a comma, so both boxes must be filled even if
// just one of them is to change.
void CDeviceSetup::OnSetPasswords() {
    const std::string enquiry = GetItemText(IDC_DS_ENQUIRY_PWD);
    const std::string setup = GetItemText(IDC_DS_SETUP_PWD);
    if (enquiry.empty() || setup.empty()) {
        Refuse("Please fill in Device Password.");
        return;
    }
    if (RefuseUnframable(enquiry, "The enquiry password") || RefuseUnframable(setup, "The setup password"))
        return;
    SendCommand(CMD_SET_PASSWORDS, CSetupCodes::SetupCode() + "#PS:" + enquiry + "," + setup + "#");
}

// Ignores what is typed: the factory values replace both boxes and go out at once in the same
// command as OnSetPasswords. The command opens with CSetupCodes::SetupCode(), not with the
// password being set.
void CDeviceSetup::OnResetPasswords() {
    const std::string& enquiry = CSetupCodes::FactoryEnquiryPassword();
    const std::string& setup = CSetupCodes::FactorySetupPassword();
    SetItemText(IDC_DS_ENQUIRY_PWD, enquiry);
    SetItemText(IDC_DS_SETUP_PWD, setup);
    SendCommand(CMD_SET_PASSWORDS, CSetupCodes::SetupCode() + "#PS:" + enquiry + "," + setup + "#");
}

// Sends the box as it stands. OnNow fills it in the order year, month, day, hour, minute, two
// digits each.
void CDeviceSetup::OnSetClock() {
    const std::string clock = GetItemText(IDC_DS_CLOCK);
    if (clock.empty()) {
        Refuse("Please fill in Device Date Time.");
        return;
    }
    if (RefuseUnframable(clock, "The date and time"))
        return;
    SendCommand(11004, CSetupCodes::SetupCode() + "#TM:" + clock + "#");
}

void CDeviceSetup::OnSetLogInterval() {
    const int index = Selected(IDC_DS_LOG_INTERVAL);
    if (index < 0) {
        Refuse("Please select Data Logging Interval.");
        return;
    }
    // The test above keeps -1 from reaching the table. Position 3, "15 Minute", is sent as
    // "#SA:2#".
    SendCommand(11005, CSetupCodes::SetupCode() + "#SA:" + std::to_string(LogCodes[index]) + "#");
}

void CDeviceSetup::OnSetSdInterval() {
    const int index = Selected(IDC_DS_SD_INTERVAL);
    if (index < 0) {
        Refuse("Please select Data Logging Interval.");
        return;
    }
    SendCommand(11015, CSetupCodes::SetupCode() + "#DKS:" + std::to_string(index + 1) + "#");
}

// Needs all three choices, as they share one command. The interval is sent as its code but format
// and count as bare positions: "05 Minute", "Packet Data" and "02" give "#SD1:03,1,2#".
void CDeviceSetup::OnSetUpload() {
    const int interval = Selected(IDC_DS_UPLOAD_INTERVAL);
    const int format = Selected(IDC_DS_UPLOAD_FORMAT);
    const int count = Selected(IDC_DS_UPLOAD_COUNT);
    if (interval < 0) {
        Refuse("Please select GPRS Upload Interval!");
        return;
    }
    if (format < 0) {
        Refuse("Please select GPRS Upload Type!");
        return;
    }
    if (count < 0) {
        Refuse("Please fill in GPRS Upload Reocrd Count.");
        return;
    }
    SendCommand(11009, CSetupCodes::SetupCode() + "#SD1:" + UploadCodes[interval] + "," +
                           std::to_string(format) + "," + std::to_string(count) + "#");
}

// The range is checked when the box loses focus; a value refused there has emptied the box, which
// this handler then turns down.
void CDeviceSetup::OnSetModbusAddress() {
    const std::string address = GetItemText(IDC_DS_MODBUS_ADDRESS);
    if (address.empty()) {
        Refuse("Please fill in Modbus Address.");
        return;
    }
    if (RefuseUnframable(address, "The Modbus address"))
        return;
    SendCommand(11018, CSetupCodes::SetupCode() + "#SMAR:" + address + "#");
}

// Only fills the box; the logger's clock changes when OnSetClock sends it. The time comes from
// m_clock, so SetClock can replace its source.
void CDeviceSetup::OnNow() {
    SetItemText(IDC_DS_CLOCK, plat::FormatLocalTime("%y%m%d%H%M", m_clock()));
}

void CDeviceSetup::OnKillFocusStation() {
    SetItemText(IDC_DS_STATION, kelmar_text::PaddedStationId(GetItemText(IDC_DS_STATION)));
}

void CDeviceSetup::OnKillFocusPassword(int id) {
    const std::string text = GetItemText(id);
    // An empty box stays empty, because padding it would make "000000" and get past the empty test
    // of OnSetPasswords.
    if (!text.empty() && text.size() < 6)
        SetItemText(id, PadFront(text, 6));
}

void CDeviceSetup::OnKillFocusModbusAddress() {
    std::string text = GetItemText(IDC_DS_MODBUS_ADDRESS);
    if (text.empty())
        return;
    // One or two characters are rewritten with three digits: "7" becomes "007". The number lies
    // between -9 and 99 here, so the buffer has ample room.
    if (text.size() <= 2) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%03d", LeadingInt(text));
        text = buf;
    }
    const int value = LeadingInt(text);
    // "-5" has become "-05" by now and is refused as -5, and "256" is refused as too large. The
    // box is emptied so that the refused value cannot be sent afterwards.
    if (value < 0 || value > 255) {
        Refuse("Slave Modbus Address value should be within 0 and 255.");
        SetItemText(IDC_DS_MODBUS_ADDRESS, "");
        return;
    }
    SetItemText(IDC_DS_MODBUS_ADDRESS, text);
}
