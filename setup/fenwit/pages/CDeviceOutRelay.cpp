/*
 * Builds a page for two relays, turns its controls into text commands for the logger, and turns
 * replies into list cells and lamps. The overview holds the last known values; choosing a relay
 * copies its column into the edits and the associated list, and the send handlers read those back.
 * A single command goes through QueueCommand, and a display change that depends on it waits in
 * m_confirmed under the command id until OnCommandAnswered runs or drops it. OnInitDialog has to
 * come first, as it creates the columns and combo entries the other methods index.
 */
#include "setup/fenwit/pages/CDeviceOutRelay.h"

#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/CListCtrlComboBox.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupPictures.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"
#include "shared/util/Digits.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int AnalogChannels = 4;
constexpr int FirstChannelRow = 3;

// The index in these tables is the code digit of the CO field. Short texts go into the overview,
// long ones into the associated list, and both tables of a pair must keep the same order for
// OnSelectRelay to translate.
const char* const AnalogShort[] = {"Off", "1st-H", "1st-L", "1st-H/L", "2nd-H", "2nd-L", "2nd-H/L"};
const char* const AnalogLong[] = {
    "Off",           "1st-High Alarm",       "1st-Low Alarm", "1st-High or Low Alarm", "2nd-High Alarm",
    "2nd-Low Alarm", "2nd-High or Low Alarm"};
const char* const DigitalShort[] = {"Off", "Close", "Open", "Open/Close"};
const char* const DigitalLong[] = {"Off", "Close-NO", "Open-NC", "Open-NC or Close-NO"};

// Takes the zero-based channel; the digital inputs start again at one, so channel 5 gives IN02.
std::string ChannelName(int channel) {
    char name[8];
    std::snprintf(name, sizeof name, channel < AnalogChannels ? "AD%02d" : "IN%02d",
                  channel < AnalogChannels ? channel + 1 : channel - AnalogChannels + 1);
    return name;
}

QIcon AlarmIcon() {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(150, 30, 30));
    painter.setBrush(QColor(230, 60, 50));
    painter.drawEllipse(4, 4, 10, 10);
    return QIcon(pixmap);
}

void SetCell(CListCtrl* list, int row, int column, const std::string& text, bool marked) {
    list->SetItemText(row, column, text);
    if (QTableWidgetItem* cell = list->item(row, column))
        cell->setIcon(marked ? AlarmIcon() : QIcon());
}

// Reads the leading digits and stops at the first other character: "5" gives "0005", "12a" gives
// "0012", and text without a leading digit gives "0000". The bound on number ends the loop before
// long input can overflow the int.
std::string Padded4(const std::string& text) {
    int number = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && number < 10000; ++i)
        number = number * 10 + (text[i] - '0');
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", number);
    return buf;
}

} // namespace

CDeviceOutRelay::CDeviceOutRelay(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow), m_editor(std::make_unique<CListCtrlComboBox>()) {
    auto setButton = [this](int id, const QRect& r) {
        SetSetButtonPictures(*AddControl(id, new plat::ImageButton, r));
    };
    (new QGroupBox(QStringLiteral("Current Status"), this))->setGeometry(Dlu(5, 4, 250, 240));
    auto* overview = AddControl(IDC_RELAY_OVERVIEW, new CListCtrl, Dlu(12, 16, 236, 222));
    (void)overview;

    (new QGroupBox(QStringLiteral("Details Setup"), this))->setGeometry(Dlu(262, 4, 293, 240));
    AddLabel("Relay Channel No", Dlu(270, 18, 70, 9));
    AddControl(IDC_RELAY_CHOICE, new QComboBox, Dlu(345, 16, 70, 14));
    AddLabel("Turn On / Off", Dlu(270, 36, 70, 9));
    AddControl(IDC_RELAY_ON_OFF, new QComboBox, Dlu(345, 34, 70, 14));
    setButton(IDC_RELAY_SET_ON_OFF, Dlu(420, 34, 16, 13));
    (new QGroupBox(QStringLiteral("Delay Time (Seconds)"), this))->setGeometry(Dlu(268, 52, 180, 46));
    AddLabel("Alarm Triggered", Dlu(274, 64, 70, 9));
    AddControl(IDC_RELAY_ALARM_DELAY, new QLineEdit, Dlu(345, 62, 50, 13))->setMaxLength(4);
    setButton(IDC_RELAY_SET_ALARM_DELAY, Dlu(400, 62, 16, 13));
    AddLabel("Command Triggered", Dlu(274, 80, 70, 9));
    AddControl(IDC_RELAY_COMMAND_DELAY, new QLineEdit, Dlu(345, 78, 50, 13))->setMaxLength(4);
    setButton(IDC_RELAY_SET_COMMAND_DELAY, Dlu(400, 78, 16, 13));
    AddLabel("Associated Alarms", Dlu(270, 102, 80, 9));
    AddControl(IDC_RELAY_ASSOCIATED, new CListCtrl, Dlu(270, 112, 180, 128));
    setButton(IDC_RELAY_SET_ASSOCIATED, Dlu(455, 112, 16, 13));
    (new QGroupBox(QStringLiteral("Manual Test"), this))->setGeometry(Dlu(480, 52, 70, 100));
    // Four buttons are created, but the last two are hidden and get no handler. The handler passes
    // r + 1 because OnBnClickedManualTest counts relays from one.
    for (int r = 0; r < 4; ++r) {
        auto* button = AddControl(RelayTestButtons[r], new plat::ImageButton, Dlu(488, 66 + r * 20, 14, 14));
        QLabel* label = AddLabel("Relay " + std::to_string(r + 1), Dlu(506, 68 + r * 20, 40, 9));
        if (r >= Relays) {
            button->hide(); // the logger has two relays
            label->hide();
        } else {
            OnCommand(RelayTestButtons[r], [this, r] { OnBnClickedManualTest(r + 1); });
        }
    }

    OnCommand(IDC_RELAY_SET_ON_OFF, [this] { OnBnClickedTurnOnOff(); });
    OnCommand(IDC_RELAY_SET_ALARM_DELAY, [this] { SendAlarmTrigger(); });
    OnCommand(IDC_RELAY_SET_COMMAND_DELAY, [this] { SendCommandTrigger(); });
    OnCommand(IDC_RELAY_SET_ASSOCIATED, [this] { SendRelayMode(); });
    OnNotify(IDC_RELAY_CHOICE, plat::Notify::SelChange, [this] { OnSelectRelay(); });
    OnNotify(IDC_RELAY_ALARM_DELAY, plat::Notify::KillFocus,
             [this] { NormaliseDelayTime(IDC_RELAY_ALARM_DELAY); });
    OnNotify(IDC_RELAY_COMMAND_DELAY, plat::Notify::KillFocus,
             [this] { NormaliseDelayTime(IDC_RELAY_COMMAND_DELAY); });
    Associated()->onClick = [this](const QPoint& p, Qt::MouseButton) { OnClickAlarmList(p); };
}

CDeviceOutRelay::~CDeviceOutRelay() {
    m_editor.reset(); // before the list it lives in
}

CListCtrl* CDeviceOutRelay::Overview() const {
    return ItemAs<CListCtrl>(IDC_RELAY_OVERVIEW);
}

CListCtrl* CDeviceOutRelay::Associated() const {
    return ItemAs<CListCtrl>(IDC_RELAY_ASSOCIATED);
}

bool CDeviceOutRelay::OnInitDialog() {
    CListCtrl* overview = Overview();
    CListCtrl* associated = Associated();
    // Columns and the in-place editor are made once; a later call just resets the contents. Column
    // 0 is an empty one of no width, so relay n, counted from one, has its values in column n + 1.
    if (overview->GetHeaderItemCount() == 0) {
        auto scaled = [](int width) { return static_cast<int>(width * g_DisplayScale); };
        overview->InsertColumn(0, "", 0);
        overview->InsertColumn(1, "Channel List", scaled(150));
        overview->InsertColumn(2, "Relay_1", scaled(110));
        overview->InsertColumn(3, "Relay_2", scaled(110));
        associated->InsertColumn(0, "", 0);
        associated->InsertColumn(1, "Channel List", scaled(110));
        associated->InsertColumn(2, "Relay Control", scaled(150));
        m_editor->CreateInList(associated);
    }
    for (int r = 0; r < Relays; ++r)
        ShowRelayState(r, false);
    auto* onOff = ItemAs<QComboBox>(IDC_RELAY_ON_OFF);
    onOff->clear();
    onOff->addItems({QStringLiteral("Off"), QStringLiteral("On")});
    auto* choice = ItemAs<QComboBox>(IDC_RELAY_CHOICE);
    choice->clear();
    for (int r = 1; r <= Relays; ++r)
        choice->addItem(QStringLiteral("Relay_%1").arg(r));
    for (unsigned char& flag : m_flags)
        flag = 0;
    ResetRelayList();
    return true;
}

// The row order is fixed, three heads and then the eight channels, because the parsers and senders
// address rows by number. With no relay selected afterwards, ChosenRelay gives -1 and the send
// handlers refuse until one is picked.
void CDeviceOutRelay::ResetRelayList() {
    CListCtrl* overview = Overview();
    CListCtrl* associated = Associated();
    overview->DeleteAllItems();
    associated->DeleteAllItems();
    int row = 0;
    for (const char* head : {"Operation Mode", "Alarm Delay Time", "Command Delay Time"})
        overview->SetItemText(overview->InsertItem(row++, ""), 1, head);
    for (int channel = 0; channel < Channels; ++channel) {
        overview->SetItemText(overview->InsertItem(row++, ""), 1, ChannelName(channel));
        const int a = associated->InsertItem(channel, "");
        associated->SetItemText(a, 1, ChannelName(channel));
        associated->SetItemText(a, 2, "Off");
    }
    SetItemText(IDC_RELAY_ALARM_DELAY, "");
    SetItemText(IDC_RELAY_COMMAND_DELAY, "");
    ItemAs<QComboBox>(IDC_RELAY_CHOICE)->setCurrentIndex(-1);
    ItemAs<QComboBox>(IDC_RELAY_ON_OFF)->setCurrentIndex(-1);
}

// Counts relays from zero, so relay 1 is the one headed Relay_2, in column 3. The range check
// comes first because relay indexes RelayTestButtons.
void CDeviceOutRelay::ShowRelayState(int relay, bool on) {
    if (relay < 0 || relay >= Relays)
        return;
    if (auto* button = ItemAs<plat::ImageButton>(RelayTestButtons[relay])) {
        const QImage picture = SetupPicture(on ? IDB_LAMP_ON : IDB_LAMP_OFF);
        button->SetImages(picture, picture, Qt::white);
    }
    SetCell(Overview(), 0, relay + 2, on ? "On" : "Off", on);
}

// Each relay has its own numbered fields: BTM and CTM hold the delays, CO one digit per channel.
// With CO1 as "13000020", AD01 shows 1st-H, AD02 1st-H/L and IN03 Open, the rest Off. A shorter
// value leaves the later rows as they were.
void CDeviceOutRelay::ParseRelaySettings(const std::string& reply) {
    CListCtrl* overview = Overview();
    for (int n = 1; n <= Relays; ++n) {
        const int column = n + 1;
        overview->SetItemText(1, column, GetReplyField(reply, "BTM" + std::to_string(n) + ":"));
        overview->SetItemText(2, column, GetReplyField(reply, "CTM" + std::to_string(n) + ":"));
        const std::string codes = GetReplyField(reply, "CO" + std::to_string(n) + ":");
        // Four analog codes, then the digital inputs'; a longer value has no rows for the rest.
        for (int j = 0; j < static_cast<int>(codes.size()) && j < Channels; ++j) {
            const int code = codes[static_cast<std::size_t>(j)] - '0';
            const bool analog = j < AnalogChannels;
            const int known = analog ? 7 : 4;
            // A digit outside the table becomes "Off." with a full stop, which differs from "Off"
            // and so gets the mark. It matches no long text either, so once OnSelectRelay has
            // copied it, SendRelayMode refuses until that row is set anew.
            const std::string text = code >= 0 && code < known
                                         ? (analog ? AnalogShort[code] : DigitalShort[code])
                                         : std::string("Off.");
            SetCell(overview, j + FirstChannelRow, column, text, text != "Off");
        }
    }
}

// With "10", relay 1 is shown on and relay 2 off; a character other than '1' counts as off. The
// flags stored at the end are what OnBnClickedManualTest inverts.
void CDeviceOutRelay::ParseRelayStatus(const std::string& reply) {
    const std::string states = GetReplyField(reply, "O01:");
    unsigned char flags[Relays] = {0, 0};
    // One character per relay; a longer value speaks of relays this logger does not have.
    for (std::size_t i = 0; i < states.size() && i < static_cast<std::size_t>(Relays); ++i) {
        flags[i] = states[i] == '1' ? 1 : 0;
        ShowRelayState(static_cast<int>(i), flags[i] != 0);
    }
    for (int r = 0; r < Relays; ++r)
        m_flags[r] = flags[r];
}

int CDeviceOutRelay::ChosenRelay() const {
    const int index = ItemAs<QComboBox>(IDC_RELAY_CHOICE)->currentIndex();
    return index >= 0 && index < Relays ? index : -1;
}

void CDeviceOutRelay::OnSelectRelay() {
    const std::string text = GetItemText(IDC_RELAY_CHOICE);
    if (text.empty())
        return;
    // The relay number is the entry's last character: "Relay_2" gives 2 and so column 3. This
    // needs relay numbers of a single digit.
    const int column = (text.back() - '0') + 1;
    if (column < 2 || column > Relays + 1)
        return;
    CListCtrl* overview = Overview();
    if (!overview->GetItemText(1, column).empty())
        SetItemText(IDC_RELAY_ALARM_DELAY, overview->GetItemText(1, column));
    if (!overview->GetItemText(2, column).empty())
        SetItemText(IDC_RELAY_COMMAND_DELAY, overview->GetItemText(2, column));
    ItemAs<QComboBox>(IDC_RELAY_ON_OFF)->setCurrentIndex(overview->GetItemText(0, column) == "Off" ? 0 : 1);
    for (int i = 0; i < Channels; ++i) {
        std::string cell = overview->GetItemText(i + FirstChannelRow, column);
        const bool analog = i < AnalogChannels;
        // Code 0 is skipped because "Off" is the same in both tables. After a hit the cell holds a
        // long text that equals no short one, so the loop can run on without a second replacement.
        for (int code = 1; code < (analog ? 7 : 4); ++code)
            if (cell == (analog ? AnalogShort[code] : DigitalShort[code]))
                cell = analog ? AnalogLong[code] : DigitalLong[code];
        Associated()->SetItemText(i, 2, cell);
    }
}

// Clicks outside column 2 are ignored. The editor is refilled for the clicked row, since analog
// and digital rows offer different texts; these are the texts SendRelayMode looks up.
void CDeviceOutRelay::OnClickAlarmList(const QPoint& point) {
    int row = -1, column = -1;
    if (!CListCtrlEditBase::HitTestCell(point, *Associated(), row, column) || row < 0 || column != 2)
        return;
    m_editor->clear();
    if (row < AnalogChannels)
        for (const char* text : AnalogLong)
            m_editor->addItem(QString::fromLatin1(text));
    else
        for (const char* text : DigitalLong)
            m_editor->addItem(QString::fromLatin1(text));
    m_editor->ShowEditor(row, column);
}

// Sends the eight rows as one digit string, with two enquiries in the same batch. With AD02 on
// "1st-Low Alarm" and the rest Off, relay 1 gets "#CO1:02000000#" after the setup code. The
// overview is not written here, and nothing is put in m_confirmed.
void CDeviceOutRelay::SendRelayMode() {
    const int relay = ChosenRelay();
    if (relay < 0) {
        plat::MessageBox(this, "Relay Channel Control Error");
        return;
    }
    std::string digits;
    for (int i = 0; i < Channels; ++i) {
        const std::string text = Associated()->GetItemText(i, 2);
        const bool analog = i < AnalogChannels;
        for (int code = 0; code < (analog ? 7 : 4); ++code)
            if (text == (analog ? AnalogLong[code] : DigitalLong[code]))
                digits += static_cast<char>('0' + code);
    }
    // The texts within a table differ, so a row adds one digit or none. Fewer than eight digits
    // means a row held an unknown text, and sending them would shift the later channels' codes.
    if (digits.size() != static_cast<std::size_t>(Channels)) {
        plat::MessageBox(this, "Device Channel Control Error");
        return;
    }
    const int n = relay + 1;
    const std::string text = CSetupCodes::SetupCode() + "#CO" + std::to_string(n) + ":" + digits + "#";
    const std::string& enquiry = CSetupCodes::EnquiryCode();
    if (QueueBatch(
            m_main, this, BATCH_RELAY_1 - 1 + n, "",
            {{15020 + n, text}, {CMD_GROUP5, enquiry + "#CHEACK5#"}, {CMD_STATUS, enquiry + "#STATUS#"}}))
        g_LastCommandMap.Set(15020 + n, text);
}

// idBase lies one below the command id of the first relay. For BTM with idBase 14999, the second
// relay and delay 0030, the id is 15001, the command "#BTM2:0030#" after the setup code, and the
// cell to change row 1, column 3.
void CDeviceOutRelay::SendDelay(int editId, const char* word, int idBase, int row, const char* emptyMessage,
                                const char* field) {
    const int relay = ChosenRelay();
    if (relay < 0) {
        plat::MessageBox(this, "Relay Channel Control Error");
        return;
    }
    const std::string delay = GetItemText(editId);
    if (delay.empty()) {
        plat::MessageBox(this, emptyMessage);
        return;
    }
    if (!AllDigits(delay)) {
        plat::MessageBox(this, std::string(field) + " is Illegal Characters !");
        return;
    }
    const int n = relay + 1;
    const int id = idBase + n;
    // QueueCommand erases what waits under this id, so the display change has to be stored after
    // it. It keeps a copy of the delay, because the edit may have changed by the time the answer
    // comes.
    if (QueueCommand(CSetupCodes::SetupCode() + "#" + word + std::to_string(n) + ":" + delay + "#", id))
        m_confirmed[id] = [this, row, n, delay] { Overview()->SetItemText(row, n + 1, delay); };
}

void CDeviceOutRelay::SendAlarmTrigger() {
    SendDelay(IDC_RELAY_ALARM_DELAY, "BTM", 14999, 1, "Alarm Triggered is empty.", "Alarm Triggered");
}

void CDeviceOutRelay::SendCommandTrigger() {
    SendDelay(IDC_RELAY_COMMAND_DELAY, "CTM", 15010, 2, "Command Triggered is empty.", "Command Triggered");
}

// The combo index is itself the state sent, 0 for Off and 1 for On. The id equals SwitchRelay's
// for the same relay, so queuing drops a display change still waiting from a manual test.
void CDeviceOutRelay::OnBnClickedTurnOnOff() {
    const int state = ItemAs<QComboBox>(IDC_RELAY_ON_OFF)->currentIndex();
    if (state < 0) {
        plat::MessageBox(this, "Relay Turn on /off Error");
        return;
    }
    const int relay = ChosenRelay();
    if (relay < 0) {
        plat::MessageBox(this, "Relay Channel Control Error");
        return;
    }
    // Nothing is shown: the next status reply tells the relay's state.
    QueueCommand(CSetupCodes::SetupCode() + "#O" + std::to_string(relay + 1) + ":" + std::to_string(state) +
                     "#",
                 15031 + relay);
}

// Asks for the opposite of the last known state. The flag changes on an answer, not on the click,
// so a second click before that asks for the same state again.
void CDeviceOutRelay::OnBnClickedManualTest(int relay) {
    SwitchRelay(relay, m_flags[relay - 1] == 0 ? 1 : 0);
}

void CDeviceOutRelay::SwitchRelay(int relay, int state) {
    const int id = 15030 + relay;
    if (QueueCommand(
            CSetupCodes::SetupCode() + "#O" + std::to_string(relay) + ":" + std::to_string(state) + "#", id))
        m_confirmed[id] = [this, relay, state] {
            ShowRelayState(relay - 1, state != 0);
            m_flags[relay - 1] = state ? 1 : 0;
        };
}

// Four characters are left as they are, so "12ab" stays for SendDelay to refuse, while "12a"
// becomes 0012.
void CDeviceOutRelay::NormaliseDelayTime(int editId) {
    const std::string text = GetItemText(editId);
    if (!text.empty() && text.size() < 4)
        SetItemText(editId, Padded4(text));
}

bool CDeviceOutRelay::QueueCommand(const std::string& text, int commandId) {
    // A command that a batch refuses leaves nothing waiting for a confirmation.
    m_confirmed.erase(commandId);
    const bool queued = QueueBatch(m_main, this, BATCH_SINGLE, "", {{commandId, text}});
    // Ids 15031 to 15034, the range used for switching relays, stay out of g_LastCommandMap; the
    // delay settings go in.
    if (queued && (commandId < 15031 || commandId > 15034))
        g_LastCommandMap.Set(commandId, text);
    return queued;
}

// An id with nothing waiting, such as one from OnBnClickedTurnOnOff, is ignored. The entry is
// moved out and erased before it runs, so it is used at most once; after a failed command it is
// dropped and the display stays as it was.
void CDeviceOutRelay::OnCommandAnswered(int commandId, bool succeeded) {
    auto it = m_confirmed.find(commandId);
    if (it == m_confirmed.end())
        return;
    const std::function<void()> show = std::move(it->second);
    m_confirmed.erase(it);
    if (succeeded)
        show();
}
