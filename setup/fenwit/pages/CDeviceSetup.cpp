/*
 * Builds the page's controls, turns their contents into commands of the form "<setup
 * code>#<word>:<value>#", and fills the same controls from the logger's replies. A button handler
 * checks that its input is present, and typed text also that it fits a command, before
 * QueueCommand sends it; the focus handlers pad short entries beforehand. Each combo is tied to a
 * table by position, so the tables serve for filling the list, for sending and for reading
 * replies. ParseGroup1Reply stores the device ID that ParseGroup2Reply compares with, so the first
 * group has to be parsed before the second.
 */
#include "setup/fenwit/pages/CDeviceSetup.h"

#include "platform/system/LocalTime.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/CommandFields.h"
#include "setup/common/IdentityReply.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupPictures.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The position in a table is also the index in the combo, so text and code stay paired only while
// the combo is filled in table order and not sorted.
struct ListItem {
    const char* text;
    const char* code;
};

// Data Logging Interval: the code of "#SA:" for each entry.
const ListItem LoggingIntervals[] = {{"00", "0"},        {"01 Minute", "5"}, {"05 Minute", "1"},
                                     {"15 Minute", "2"}, {"30 Minute", "3"}, {"60 Minute", "4"}};
// Upload Interval: the first field of "#SD1:".
const ListItem UploadIntervals[] = {{"00", "00"},         {"05 Seconds", "11"}, {"15 Seconds", "12"},
                                    {"30 Seconds", "01"}, {"01 Minute", "02"},  {"05 Minute", "03"},
                                    {"15 Minute", "04"},  {"30 Minute", "05"},  {"01 Hour", "06"},
                                    {"02 Hour", "07"},    {"06 Hour", "08"},    {"12 Hour", "09"},
                                    {"24 Hour", "10"}};
// For these two lists the code must equal the position, because ParseGroup1Reply uses the received
// number directly as the index: "1" selects "Packet Data".
const ListItem DataFormats[] = {{"Live Data", "0"}, {"Packet Data", "1"}};
const ListItem RecordCounts[] = {{"00", "0"}, {"01", "1"}, {"02", "2"}};

// The array is taken by reference so that its length N is deduced; an entry added to a table needs
// no count changed here.
template <std::size_t N> void Fill(QComboBox* combo, const ListItem (&items)[N]) {
    combo->clear();
    for (const ListItem& item : items)
        combo->addItem(QString::fromLatin1(item.text));
    // Qt selects the first entry added to an empty combo. Undoing that makes CodeOf report a
    // missing choice until the user or a reply selects one.
    combo->setCurrentIndex(-1);
}

// Returns null when nothing is selected, which the callers turn into a prompt instead of a
// command.
template <std::size_t N> const char* CodeOf(const QComboBox* combo, const ListItem (&items)[N]) {
    const int index = combo->currentIndex();
    return index >= 0 && index < static_cast<int>(N) ? items[index].code : nullptr;
}

// An index outside the list clears the selection, so an unknown value from a reply does not leave
// the previous one standing.
void Select(QComboBox* combo, int index) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// The number the text starts with (its leading digits); 0 when it starts with none.
int LeadingNumber(const std::string& text) {
    // The bound stops after nine significant digits: the largest result is 999999999, which still
    // fits an int, and longer digit strings are cut there instead of overflowing.
    int number = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && number < 100000000; ++i)
        number = number * 10 + (text[i] - '0');
    return number;
}

// The format must take exactly one int. Its width is a minimum, so "%03d" makes "007" of 7 but
// leaves 1234 whole.
std::string Padded(int value, const char* format) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

} // namespace

CDeviceSetup::CDeviceSetup(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow) {
    auto edit = [this](int id, const QRect& r) { return AddControl(id, new QLineEdit, r); };
    auto combo = [this](int id, const QRect& r) { return AddControl(id, new QComboBox, r); };
    auto setButton = [this](int id, const QRect& r) {
        auto* button = AddControl(id, new plat::ImageButton, r);
        SetSetButtonPictures(*button);
    };

    AddLabel("Device ID", Dlu(15, 14, 90, 10));
    edit(IDC_SETUP_DEVICE_ID, Dlu(110, 12, 80, 13));
    setButton(IDC_SETUP_SET_ID, Dlu(196, 12, 16, 13));
    AddLabel("Enquiry Password", Dlu(15, 34, 90, 10));
    edit(IDC_SETUP_ENQUIRY_PWD, Dlu(110, 32, 80, 13));
    AddLabel("Setup Password ", Dlu(15, 54, 90, 10));
    edit(IDC_SETUP_SETUP_PWD, Dlu(110, 52, 80, 13));
    setButton(IDC_SETUP_SET_PWD, Dlu(196, 42, 16, 13));
    AddControl(IDC_SETUP_RESET_PWD, new QPushButton(QStringLiteral("Reset")), Dlu(218, 42, 40, 13));
    AddLabel("Date / Time", Dlu(15, 74, 90, 10));
    edit(IDC_SETUP_CLOCK, Dlu(110, 72, 80, 13));
    AddControl(IDC_SETUP_NOW, new QPushButton(QStringLiteral("  ...")), Dlu(218, 72, 40, 13));
    setButton(IDC_SETUP_SET_CLOCK, Dlu(196, 72, 16, 13));
    AddLabel("Data Logging Interval", Dlu(15, 94, 90, 10));
    combo(IDC_SETUP_INTERVAL, Dlu(110, 92, 80, 14));
    setButton(IDC_SETUP_SET_INTERVAL, Dlu(196, 92, 16, 13));

    (new QGroupBox(QStringLiteral("WiFi Data"), this))->setGeometry(Dlu(10, 114, 255, 76));
    AddLabel("Upload Interval", Dlu(15, 130, 90, 10));
    combo(IDC_SETUP_UPLOAD, Dlu(110, 128, 80, 14));
    AddLabel("Data Format", Dlu(15, 148, 90, 10));
    combo(IDC_SETUP_FORMAT, Dlu(110, 146, 80, 14));
    AddLabel("Record Count", Dlu(15, 166, 90, 10));
    combo(IDC_SETUP_COUNT, Dlu(110, 164, 80, 14));
    setButton(IDC_SETUP_SET_UPLOAD, Dlu(196, 146, 16, 13));

    (new QGroupBox(QStringLiteral("WiFi Modbus"), this))->setGeometry(Dlu(10, 196, 255, 34));
    AddLabel("Slave Modbus Address", Dlu(15, 212, 90, 10));
    edit(IDC_SETUP_MODBUS, Dlu(110, 210, 80, 13));
    setButton(IDC_SETUP_SET_MODBUS, Dlu(196, 210, 16, 13));

    (new QGroupBox(QStringLiteral("WiFi Network Status"), this))->setGeometry(Dlu(285, 8, 265, 100));
    AddLabel("Server IP", Dlu(295, 24, 60, 10));
    edit(IDC_SETUP_SERVER_IP, Dlu(360, 22, 130, 13))->setReadOnly(true);
    AddLabel("Server Port", Dlu(295, 42, 60, 10));
    edit(IDC_SETUP_SERVER_PORT, Dlu(360, 40, 60, 13))->setReadOnly(true);
    const std::pair<int, const char*> lamps[] = {{IDC_SETUP_LAMP_SERVER, "Server [Corvane - Active]"},
                                                 {IDC_SETUP_LAMP_CLIENT, "Client [Corvane - Passive]"},
                                                 {IDC_SETUP_LAMP_UDP, "UDP"},
                                                 {IDC_SETUP_LAMP_TCP, "TCP"}};
    for (int i = 0; i < 4; ++i) {
        // The table order decides the place: the first two lamps stand in the left column, the
        // last two in the right, and i % 2 picks the line. Entry 3 lands at x 440, y 82.
        const int x = i < 2 ? 295 : 440, y = 62 + (i % 2) * 20;
        AddControl(lamps[i].first, new QLabel, Dlu(x, y, 12, 12));
        AddLabel(lamps[i].second, Dlu(x + 16, y + 1, 110, 10));
        // Gives each lamp a picture and an entry in m_lamps before any reply has arrived.
        SetLamp(lamps[i].first, false);
    }

    (new QGroupBox(QStringLiteral("Tips"), this))->setGeometry(Dlu(285, 114, 265, 116));
    auto* tips = AddControl(IDC_SETUP_TIPS, new QPlainTextEdit, Dlu(292, 126, 251, 98));
    tips->setReadOnly(true);

    // Only the display is hidden; the edit still returns the real characters, which OnSetPasswords
    // needs.
    for (int pwd : {IDC_SETUP_ENQUIRY_PWD, IDC_SETUP_SETUP_PWD})
        ItemAs<QLineEdit>(pwd)->setEchoMode(QLineEdit::Password);

    OnCommand(IDC_SETUP_SET_ID, [this] { OnSetDeviceId(); });
    OnCommand(IDC_SETUP_SET_PWD, [this] { OnSetPasswords(); });
    OnCommand(IDC_SETUP_RESET_PWD, [this] { OnResetPasswords(); });
    OnCommand(IDC_SETUP_SET_CLOCK, [this] { OnSetClock(); });
    OnCommand(IDC_SETUP_SET_INTERVAL, [this] { OnSetLoggingInterval(); });
    OnCommand(IDC_SETUP_SET_UPLOAD, [this] { OnSetUpload(); });
    OnCommand(IDC_SETUP_SET_MODBUS, [this] { OnSetModbusAddress(); });
    OnCommand(IDC_SETUP_NOW, [this] { OnNow(); });
    // These handlers bring short entries to full width when the user leaves the field, which is
    // normally before a Set button acts on them.
    OnNotify(IDC_SETUP_DEVICE_ID, plat::Notify::KillFocus, [this] { OnKillFocusDeviceId(); });
    OnNotify(IDC_SETUP_ENQUIRY_PWD, plat::Notify::KillFocus,
             [this] { OnKillFocusPassword(IDC_SETUP_ENQUIRY_PWD); });
    OnNotify(IDC_SETUP_SETUP_PWD, plat::Notify::KillFocus,
             [this] { OnKillFocusPassword(IDC_SETUP_SETUP_PWD); });
    OnNotify(IDC_SETUP_MODBUS, plat::Notify::KillFocus, [this] { OnKillFocusModbusAddress(); });
}

// Until the lists are filled, Select finds a count of 0 and leaves a combo unselected, so this has
// to run before a reply is parsed.
bool CDeviceSetup::OnInitDialog() {
    FillIntervalLists();
    return true;
}

void CDeviceSetup::FillIntervalLists() {
    Fill(ItemAs<QComboBox>(IDC_SETUP_INTERVAL), LoggingIntervals);
    Fill(ItemAs<QComboBox>(IDC_SETUP_UPLOAD), UploadIntervals);
    Fill(ItemAs<QComboBox>(IDC_SETUP_FORMAT), DataFormats);
    Fill(ItemAs<QComboBox>(IDC_SETUP_COUNT), RecordCounts);
    // Six is the width to which IDs and passwords are padded. QLineEdit applies the limit to text
    // set by code as well, so a longer value from a reply would be shown cut.
    for (int id : {IDC_SETUP_DEVICE_ID, IDC_SETUP_ENQUIRY_PWD, IDC_SETUP_SETUP_PWD})
        ItemAs<QLineEdit>(id)->setMaxLength(6);
    ItemAs<QLineEdit>(IDC_SETUP_MODBUS)->setMaxLength(3);
}

// Leaves the lamps, the tips and m_deviceId alone, so a second-group reply is still matched
// against the last known logger after clearing.
void CDeviceSetup::ClearPage() {
    for (int combo : {IDC_SETUP_INTERVAL, IDC_SETUP_UPLOAD, IDC_SETUP_FORMAT, IDC_SETUP_COUNT})
        ItemAs<QComboBox>(combo)->setCurrentIndex(-1);
    for (int edit : {IDC_SETUP_DEVICE_ID, IDC_SETUP_CLOCK, IDC_SETUP_ENQUIRY_PWD, IDC_SETUP_SETUP_PWD,
                     IDC_SETUP_MODBUS, IDC_SETUP_SERVER_IP, IDC_SETUP_SERVER_PORT})
        SetItemText(edit, "");
}

void CDeviceSetup::SetLamp(int lampId, bool lit) {
    // The state is kept apart from the picture because IsLampLit answers from the map and not from
    // the label.
    m_lamps[lampId] = lit;
    if (auto* lamp = ItemAs<QLabel>(lampId))
        lamp->setPixmap(QPixmap::fromImage(SetupPicture(lit ? IDB_LAMP_ON : IDB_LAMP_OFF)));
}

bool CDeviceSetup::IsLampLit(int lampId) const {
    // Uses find because the method is const and must not add an entry; a lamp that was not set
    // counts as unlit.
    auto it = m_lamps.find(lampId);
    return it != m_lamps.end() && it->second;
}

void CDeviceSetup::ShowTips(const std::string& text) {
    SetItemText(IDC_SETUP_TIPS, text);
}

bool CDeviceSetup::QueueCommand(const std::string& text, int commandId) {
    // The batch holds this one command, and its result goes back to the caller; the setters of
    // this page do not use it.
    return QueueBatch(m_main, this, BATCH_SINGLE, "", {{commandId, text}}, false, true);
}

bool CDeviceSetup::FieldFits(int editId, const std::string& fieldName) {
    if (FitsCommandField(GetItemText(editId)))
        return true;
    plat::MessageBox(this, CommandFieldRefusal(fieldName));
    return false;
}

void CDeviceSetup::OnSetDeviceId() {
    std::string id = GetItemText(IDC_SETUP_DEVICE_ID);
    if (id.empty()) {
        plat::MessageBox(this, "Please fill in Device ID .");
        return;
    }
    if (!FieldFits(IDC_SETUP_DEVICE_ID, "Device ID"))
        return;
    // Pads with zeros as text, so "12" goes out as "000012" even if the focus handler has not run.
    // The field is updated too and shows what was sent.
    if (id.size() < 6) {
        id.insert(0, 6 - id.size(), '0');
        SetItemText(IDC_SETUP_DEVICE_ID, id);
    }
    QueueCommand(CSetupCodes::SetupCode() + "#ST:" + id + "#", CMD_SET_STATION);
}

void CDeviceSetup::OnSetPasswords() {
    const std::string enquiry = GetItemText(IDC_SETUP_ENQUIRY_PWD);
    const std::string setup = GetItemText(IDC_SETUP_SETUP_PWD);
    // Both passwords travel in one "#PS:" command, so both must be filled in even when only one of
    // them changes.
    if (enquiry.empty() || setup.empty()) {
        plat::MessageBox(this, "Please fill in Device Password.");
        return;
    }
    // The second check runs only if the first passes, so the user gets one refusal at a time.
    if (!FieldFits(IDC_SETUP_ENQUIRY_PWD, "Enquiry Password") ||
        !FieldFits(IDC_SETUP_SETUP_PWD, "Setup Password"))
        return;
    QueueCommand(CSetupCodes::SetupCode() + "#PS:" + enquiry + "," + setup + "#", CMD_SET_PASSWORDS);
}

// Shows the factory values and queues them at once; the checks of OnSetPasswords are left out
// because nothing here was typed.
void CDeviceSetup::OnResetPasswords() {
    const std::string enquiry = CSetupCodes::FactoryEnquiryPassword();
    const std::string setup = CSetupCodes::FactorySetupPassword();
    SetItemText(IDC_SETUP_ENQUIRY_PWD, enquiry);
    SetItemText(IDC_SETUP_SETUP_PWD, setup);
    QueueCommand(CSetupCodes::SetupCode() + "#PS:" + enquiry + "," + setup + "#", CMD_SET_PASSWORDS);
}

// The text goes out as it stands in the field; OnNow is the way to fill it in the ten-digit form.
void CDeviceSetup::OnSetClock() {
    SendTypedField(IDC_SETUP_CLOCK, "Please fill in Device Date Time.", "Date / Time", "TM", 11004);
}

void CDeviceSetup::OnSetLoggingInterval() {
    // The code is not the position: "15 Minute" stands at index 3 and is sent as "#SA:2#".
    const char* code = CodeOf(ItemAs<QComboBox>(IDC_SETUP_INTERVAL), LoggingIntervals);
    if (!code) {
        plat::MessageBox(this, "Please select Data Logging Interval.");
        return;
    }
    QueueCommand(CSetupCodes::SetupCode() + "#SA:" + code + "#", 11005);
}

void CDeviceSetup::OnSetUpload() {
    const char* interval = CodeOf(ItemAs<QComboBox>(IDC_SETUP_UPLOAD), UploadIntervals);
    const char* format = CodeOf(ItemAs<QComboBox>(IDC_SETUP_FORMAT), DataFormats);
    const char* count = CodeOf(ItemAs<QComboBox>(IDC_SETUP_COUNT), RecordCounts);
    // The three values share one command, so a single missing one stops it. Only the first gap is
    // reported, in the order interval, format, count.
    const char* missing = !interval ? "Please select GPRS Upload Interval!"
                          : !format ? "Please select GPRS Upload Type!"
                          : !count  ? "Please fill in GPRS Upload Reocrd Count."
                                    : nullptr;
    if (missing) {
        plat::MessageBox(this, missing);
        return;
    }
    // For example, "30 Seconds", "Packet Data" and "02" give "#SD1:01,1,2#".
    QueueCommand(CSetupCodes::SetupCode() + "#SD1:" + interval + "," + format + "," + count + "#", 11009);
}

// Once the focus handler has padded the entry, an address typed as 7 is sent as "#SMAR:007#".
void CDeviceSetup::OnSetModbusAddress() {
    SendTypedField(IDC_SETUP_MODBUS, "Please fill in Modbus Address.", "Slave Modbus Address", "SMAR", 11018);
}

void CDeviceSetup::SendTypedField(int editId, const char* emptyMessage, const char* fieldName,
                                  const char* word, int commandId) {
    const std::string text = GetItemText(editId);
    if (text.empty()) {
        plat::MessageBox(this, emptyMessage);
        return;
    }
    if (FieldFits(editId, fieldName))
        QueueCommand(CSetupCodes::SetupCode() + "#" + word + ":" + text + "#", commandId);
}

void CDeviceSetup::OnNow() {
    // A clock set through SetClock replaces the system time, which makes the result repeatable.
    // The field is only filled here; sending takes the Set button.
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    SetItemText(IDC_SETUP_CLOCK, plat::FormatLocalTime("%y%m%d%H%M", now));
}

// Unlike the passwords, an ID is read as a number: "12a" becomes "000012", and text without a
// leading digit becomes "000000". An empty field stays empty so that OnSetDeviceId can ask for it.
void CDeviceSetup::OnKillFocusDeviceId() {
    const std::string text = GetItemText(IDC_SETUP_DEVICE_ID);
    if (!text.empty() && text.size() <= 5)
        SetItemText(IDC_SETUP_DEVICE_ID, Padded(LeadingNumber(text), "%06d"));
}

// Pads as text and keeps the characters, since a password need not be a number: "ab1" becomes
// "000ab1".
void CDeviceSetup::OnKillFocusPassword(int editId) {
    std::string text = GetItemText(editId);
    if (!text.empty() && text.size() < 6) {
        text.insert(0, 6 - text.size(), '0');
        SetItemText(editId, text);
    }
}

void CDeviceSetup::OnKillFocusModbusAddress() {
    std::string text = GetItemText(IDC_SETUP_MODBUS);
    if (text.empty())
        return;
    // One or two characters are reduced to their leading number, so "7" becomes "007" and "4x"
    // becomes "004". Three characters skip this step and are judged as typed.
    if (text.size() <= 2)
        text = Padded(LeadingNumber(text), "%03d");
    const bool digits = text.find_first_not_of("0123456789") == std::string::npos;
    // The value -1 sends text with other characters, such as "1x2", into the same refusal as
    // "256". The three-character limit of the edit keeps atoi in range.
    const int value = digits ? std::atoi(text.c_str()) : -1;
    if (value < 0 || value > 255) {
        plat::MessageBox(this, "Slave Modbus Address value should be within 0 and 255.");
        SetItemText(IDC_SETUP_MODBUS, "");
        return;
    }
    SetItemText(IDC_SETUP_MODBUS, text);
}

bool CDeviceSetup::ParseGroup1Reply(const std::string& reply) {
    LoggerIdentity identity;
    if (!ReadIdentityReply(reply, identity))
        return true; // not the identity reply: nothing to judge
    // This stands before the first change, so a damaged reply leaves both the page and m_deviceId
    // as they were.
    if (!identity.whole)
        return false;
    m_deviceId = identity.deviceId;
    SetItemText(IDC_SETUP_DEVICE_ID, m_deviceId);
    // The position tells a missing field from an empty one: a missing clock leaves the edit alone,
    // while an empty one clears it.
    int at = -1;
    std::string value = GetReplyField(reply, "TM:", 0, &at);
    if (at >= 0)
        SetItemText(IDC_SETUP_CLOCK, value);
    SetItemText(IDC_SETUP_ENQUIRY_PWD, identity.enquiryPassword);
    SetItemText(IDC_SETUP_SETUP_PWD, identity.setupPassword);
    value = GetReplyField(reply, "SA:", 0, &at);
    if (at >= 0 && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos) {
        // Maps a received code to its place in LoggingIntervals. The one-minute entry has code 5
        // but stands second, so code 5 gives index 1 and code 1 gives index 2. A change to that
        // table must be repeated here.
        static const int indexOfCode[] = {0, 2, 3, 4, 5, 1};
        const int code = std::atoi(value.c_str());
        if (code >= 0 && code <= 5)
            Select(ItemAs<QComboBox>(IDC_SETUP_INTERVAL), indexOfCode[code]);
    }
    value = GetReplyField(reply, "SD1:", 0, &at);
    if (at >= 0) {
        const std::size_t c1 = value.find(',');
        const std::size_t c2 = c1 == std::string::npos ? std::string::npos : value.find(',', c1 + 1);
        const std::string interval = value.substr(0, c1);
        // Without a second comma c2 is npos, the length reaches past the end, and substr returns
        // all the remaining text.
        const std::string format = c1 == std::string::npos ? "" : value.substr(c1 + 1, c2 - c1 - 1);
        const std::string count = c2 == std::string::npos ? "" : value.substr(c2 + 1);
        // Codes "00", "11" and "12" fill the first three places of UploadIntervals; "01" to "10"
        // follow in order, hence the offset of 2. "01" gives index 3, "30 Seconds", and "10" gives
        // 12, "24 Hour".
        const int upload = interval == "00"   ? 0
                           : interval == "11" ? 1
                           : interval == "12" ? 2
                                              : std::atoi(interval.c_str()) + 2;
        Select(ItemAs<QComboBox>(IDC_SETUP_UPLOAD), upload);
        // An empty part needs its own case, because atoi would make 0 of it and select the first
        // entry.
        Select(ItemAs<QComboBox>(IDC_SETUP_FORMAT), format.empty() ? -1 : std::atoi(format.c_str()));
        Select(ItemAs<QComboBox>(IDC_SETUP_COUNT), count.empty() ? -1 : std::atoi(count.c_str()));
    }
    value = GetReplyField(reply, "SMAR:", 0, &at);
    if (at >= 0)
        SetItemText(IDC_SETUP_MODBUS, value);
    return true;
}

void CDeviceSetup::ParseGroup2Reply(const std::string& reply) {
    // The six characters after the six of "#STC2:" are the logger's ID. A reply without that head
    // is taken without the comparison.
    const std::size_t head = reply.find("#STC2:");
    if (head != std::string::npos && reply.substr(head + 6, 6) != m_deviceId)
        return; // the network settings of another logger
    int at = -1;
    const std::string value = GetReplyField(reply, "IP1:", 0, &at);
    if (at < 0)
        return;
    // The first three parts are protocol, role and port; what follows the third comma is the
    // address. "TCP,Client,5000,host" shows port "5000" and address "host".
    std::string parts[3];
    std::size_t from = 0;
    for (std::string& part : parts) {
        const std::size_t comma = value.find(',', from);
        part = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // When the commas run out, the start moves to the end of the text, so the remaining parts
        // come out empty and substr stays within its valid range.
        from = comma == std::string::npos ? value.size() : comma + 1;
    }
    const std::string address = from < value.size() ? value.substr(from) : std::string();
    SetItemText(IDC_SETUP_SERVER_PORT, parts[2]);
    SetItemText(IDC_SETUP_SERVER_IP, address);
    // Each pair of lamps has exactly one lit: any role other than "Server", an empty one included,
    // lights the client lamp, and any protocol other than "UDP" lights TCP.
    const bool server = parts[1] == "Server";
    SetLamp(IDC_SETUP_LAMP_SERVER, server);
    SetLamp(IDC_SETUP_LAMP_CLIENT, !server);
    const bool udp = parts[0] == "UDP";
    SetLamp(IDC_SETUP_LAMP_UDP, udp);
    SetLamp(IDC_SETUP_LAMP_TCP, !udp);
}
