/*
 * Builds the relay tab and moves relay settings between the logger's replies, two lists and the
 * commands sent. The overview list holds what the replies reported, one column per relay. Choosing
 * a relay copies its column into the edit fields and the alarm list, where the user changes it,
 * and the set buttons turn those fields into commands. Sending changes neither the overview nor
 * m_relayOn; these follow from a parsed reply or a confirmed switch command. After a change of
 * model name, ResetRelayList must run again, because the number of channel rows depends on it.
 */
#include "setup/kelmar/pages/CDeviceOutRelay.h"

#include "setup/common/CListCtrl.h"
#include "setup/common/CListCtrlComboBox.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/kelmar/KelmarGlobals.h"
#include "shared/util/Digits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

// Indexed by relay number less one. The ids have a gap after the first, so a button's id must be
// looked up here and not computed.
const int CDeviceOutRelay::ManualButtons[4] = {1246, 1248, 1249, 1250};

namespace {
// The index in each of these four tables is the code digit the logger uses, and the short and long
// tables run in parallel. Reordering an entry changes what is sent and shown.
const char* const AnalogShort[] = {"Off", "1st-H", "1st-L", "1st-H/L", "2nd-H", "2nd-L", "2nd-H/L"};
const char* const AnalogLong[] = {
    "Off",           "1st-High Alarm",       "1st-Low Alarm", "1st-High or Low Alarm", "2nd-High Alarm",
    "2nd-Low Alarm", "2nd-High or Low Alarm"};
const char* const InputShort[] = {"Off", "Close", "Open"};
const char* const InputLong[] = {"Off", "Close-NO", "Open-NC"};

// Rows 0 to 10 are the analog channels and later rows the inputs: row 10 gives "AD11", row 11
// gives "IN01" and row 21 gives "IN11".
std::string ChannelName(int row) {
    char buf[8];
    std::snprintf(buf, sizeof buf, row < 11 ? "AD%02d" : "IN%02d", row < 11 ? row + 1 : row - 10);
    return buf;
}

} // namespace

// Creates the controls first, then wires their handlers, and fills the lists last, since
// ResetRelayList looks up both lists, both delay fields and both combo boxes by id.
CDeviceOutRelay::CDeviceOutRelay(plat::Window* mainWindow, QWidget* parent)
    : CDevicePage(mainWindow, parent) {
    AddGroup("Current Status", QRect(4, 0, 460, 440));
    auto* overview = AddControl(IDC_RELAY_OVERVIEW, new CListCtrl, QRect(14, 20, 440, 410));
    // The scale is held as a whole percentage so that widths are worked out in integers: at a
    // scale of 1.25 this is 125, and the 135 wide column becomes 168.
    const int scale100 = static_cast<int>(100 * g_DisplayScale);
    // Column 0 has no width and its text stays empty. Names therefore sit in column 1 and relay n
    // in column n + 1, an offset the parsing and selection code depends on.
    overview->InsertColumn(0, "", 0);
    overview->InsertColumn(1, "Channel List", 135 * scale100 / 100);
    for (int n = 1; n <= 4; ++n)
        overview->InsertColumn(n + 1, "Relay_" + std::to_string(n), 76 * scale100 / 100);
    overview->FitColumnsToView();

    AddGroup("Details Setup", QRect(474, 0, 420, 440));
    AddText("Relay Channel No", 484, 22, 120);
    AddChoices(IDC_RELAY_CHOICE, {"Relay_1", "Relay_2", "Relay_3", "Relay_4"}, QRect(610, 22, 120, 24));
    AddText("Turn On / Off", 484, 52, 120);
    AddChoices(IDC_RELAY_ONOFF, {"Off", "On"}, QRect(610, 52, 120, 24));
    AddSetButton(IDC_RELAY_SET_ONOFF, 740, 52);
    AddText("Delay Time (Seconds)", 484, 82, 160);
    AddText("Alarm Triggered", 494, 106, 110);
    // Four characters match the 0000 to 9999 seconds that SendDelay accepts.
    AddControl(IDC_RELAY_ALARM_DELAY, new QLineEdit, QRect(610, 106, 120, 24))->setMaxLength(4);
    AddSetButton(IDC_RELAY_SET_ALARM_DELAY, 740, 106);
    AddText("Command Triggered", 494, 136, 116);
    AddControl(IDC_RELAY_COMMAND_DELAY, new QLineEdit, QRect(610, 136, 120, 24))->setMaxLength(4);
    AddSetButton(IDC_RELAY_SET_COMMAND_DELAY, 740, 136);
    AddText("Associated Alarms", 484, 166, 140);
    AddSetButton(IDC_RELAY_SET_ALARMS, 740, 166);
    auto* alarms = AddControl(IDC_RELAY_ALARMS, new CListCtrl, QRect(484, 194, 300, 190));
    alarms->InsertColumn(0, "", 0);
    alarms->InsertColumn(1, "Channel List", 100 * scale100 / 100);
    alarms->InsertColumn(2, "Relay Control", 180 * scale100 / 100);
    alarms->FitColumnsToView();
    AddText("Manual Test", 484, 392, 100);
    for (int n = 0; n < 4; ++n) {
        AddControl(ManualButtons[n],
                   new QPushButton(QString::fromStdString("Relay " + std::to_string(n + 1))),
                   QRect(574 + n * 76, 392, 72, 28));
        // The relay index is captured by value, as the loop variable is gone by the time the
        // button is pressed.
        OnCommand(ManualButtons[n], [this, n] { OnBnClickedManualTest(n); });
    }
    m_editor = new CListCtrlComboBox;
    m_editor->CreateInList(alarms);
    alarms->onClick = [this](const QPoint& point, Qt::MouseButton) { OnClickAlarmList(point); };

    OnNotify(IDC_RELAY_CHOICE, plat::Notify::SelChange, [this] { OnSelectRelay(); });
    OnCommand(IDC_RELAY_SET_ALARMS, [this] { SendRelayMode(); });
    OnCommand(IDC_RELAY_SET_ALARM_DELAY, [this] { SendAlarmTrigger(); });
    OnCommand(IDC_RELAY_SET_COMMAND_DELAY, [this] { SendCommandTrigger(); });
    OnCommand(IDC_RELAY_SET_ONOFF, [this] { OnBnClickedTurnOnOff(); });
    for (int id : {IDC_RELAY_ALARM_DELAY, IDC_RELAY_COMMAND_DELAY})
        OnNotify(id, plat::Notify::KillFocus, [this, id] { NormaliseDelayTime(id); });
    // Gives every manual test button its unlit lamp.
    for (int n = 0; n < 4; ++n)
        ShowRelayState(n, false);
    ResetRelayList();
}

CDeviceOutRelay::~CDeviceOutRelay() = default;

CListCtrl* CDeviceOutRelay::Overview() const {
    return ItemAs<CListCtrl>(IDC_RELAY_OVERVIEW);
}

CListCtrl* CDeviceOutRelay::Alarms() const {
    return ItemAs<CListCtrl>(IDC_RELAY_ALARMS);
}

// Turns a code digit into overview text, so analog '3' gives "1st-H/L" and input '2' gives "Open".
// A character outside the table gives "Off." with a full stop, which does not compare equal to
// "Off"; CodeOf later maps it to '0'.
std::string CDeviceOutRelay::ShortText(bool analog, char code) {
    const int c = code - '0';
    if (analog)
        return c >= 0 && c <= 6 ? AnalogShort[c] : "Off.";
    return c >= 0 && c <= 2 ? InputShort[c] : "Off.";
}

// Searches both tables without being told the channel kind, which works because their texts differ
// apart from "Off". The search starts at 1, since "Off" reads the same in both forms and falls
// through unchanged, as does an empty cell.
std::string CDeviceOutRelay::LongText(const std::string& shortText) {
    for (int c = 1; c <= 6; ++c)
        if (shortText == AnalogShort[c])
            return AnalogLong[c];
    for (int c = 1; c <= 2; ++c)
        if (shortText == InputShort[c])
            return InputLong[c];
    return shortText;
}

// The way back from the alarm list to the wire: "2nd-Low Alarm" gives '5' and "Open-NC" gives '2'.
// Off, an empty cell or an unknown text all give '0'.
char CDeviceOutRelay::CodeOf(const std::string& longText) {
    for (int c = 1; c <= 6; ++c)
        if (longText == AnalogLong[c])
            return static_cast<char>('0' + c);
    for (int c = 1; c <= 2; ++c)
        if (longText == InputLong[c])
            return static_cast<char>('0' + c);
    return '0';
}

// Rebuilds both lists for the current model, 16 channels for Kelmar-B and 22 otherwise, and drops
// the values shown before.
void CDeviceOutRelay::ResetRelayList() {
    CListCtrl* overview = Overview();
    CListCtrl* alarms = Alarms();
    overview->DeleteAllItems();
    alarms->DeleteAllItems();
    int row = 0;
    // These three rows come before the channels, so channel i is row i + 3 in the overview but row
    // i in the alarm list.
    for (const char* head : {"Operation Mode", "Alarm Delay Time", "Command Delay Time"})
        overview->SetItemText(overview->InsertItem(row++, ""), 1, head);
    for (int i = 0; i < Channels(); ++i) {
        overview->SetItemText(overview->InsertItem(row++, ""), 1, ChannelName(i));
        const int a = alarms->InsertItem(i, "");
        alarms->SetItemText(a, 1, ChannelName(i));
        alarms->SetItemText(a, 2, "Off");
    }
    SetItemText(IDC_RELAY_ALARM_DELAY, "");
    SetItemText(IDC_RELAY_COMMAND_DELAY, "");
    // With no relay selected, ChosenRelay returns 0 and the set buttons refuse until the user
    // picks one.
    ItemAs<QComboBox>(IDC_RELAY_CHOICE)->setCurrentIndex(-1);
    ItemAs<QComboBox>(IDC_RELAY_ONOFF)->setCurrentIndex(-1);
}

// Fills one overview column per relay from the settings reply: delays in rows 1 and 2, alarm codes
// from row 3 down. The details side is not refreshed here; it takes the new values when a relay is
// next selected.
void CDeviceOutRelay::ParseRelaySettings(const std::string& reply) {
    CListCtrl* overview = Overview();
    // The length of the first relay's code string tells the logger's size. Eight codes mean four
    // analog channels and two relays; other lengths are read as eleven analog channels and four
    // relays.
    const bool small = GetReplyField(reply, "CO1:").size() == 8;
    const int analogCount = small ? 4 : 11;
    const int relays = small ? 2 : 4;
    for (int n = 1; n <= relays; ++n) {
        const int column = n + 1;
        overview->SetItemText(1, column, GetReplyField(reply, "BTM" + std::to_string(n) + ":"));
        overview->SetItemText(2, column, GetReplyField(reply, "CTM" + std::to_string(n) + ":"));
        const std::string codes = GetReplyField(reply, "CO" + std::to_string(n) + ":");
        for (int j = 0; j < static_cast<int>(codes.size()); ++j) {
            // With four analog channels, code 4 is the first input and goes to row 14, the row of
            // IN01, leaving rows 7 to 13 alone.
            const bool analog = j < analogCount;
            // Each input code goes under its own channel, whatever the number of analog channels.
            const int row = analog ? 3 + j : 14 + (j - analogCount);
            // Row 24, IN11, is the last row an input code may fill, so surplus characters are
            // dropped.
            if (!analog && j - analogCount >= 11)
                break;
            const std::string text = ShortText(analog, codes[static_cast<std::size_t>(j)]);
            overview->SetItemText(row, column, text);
            // An "Off" cell gets an empty icon so that a lamp from an earlier reply does not stay
            // behind.
            if (QTableWidgetItem* cell = overview->item(row, column))
                cell->setIcon(text == "Off" ? QIcon() : QIcon(LampPixmap(true)));
        }
    }
}

// Takes a relay index from 0 to 3 and changes only the display: the button's lamp and the state
// row, where relay 0 is column 2. Callers record the state in m_relayOn themselves.
void CDeviceOutRelay::ShowRelayState(int relay, bool on) {
    if (auto* button = ItemAs<QPushButton>(ManualButtons[relay]))
        button->setIcon(QIcon(LampPixmap(on)));
    CListCtrl* overview = Overview();
    overview->SetItemText(0, relay + 2, on ? "On" : "Off");
    if (QTableWidgetItem* cell = overview->item(0, relay + 2))
        cell->setIcon(on ? QIcon(LampPixmap(true)) : QIcon());
}

void CDeviceOutRelay::ParseRelayStatus(const std::string& reply) {
    const std::string states = GetReplyField(reply, "O01:");
    unsigned char flags[4] = {0, 0, 0, 0};
    // The page has four relays: characters beyond them are not relays of this logger.
    for (std::size_t i = 0; i < states.size() && i < 4; ++i) {
        // Only '1' counts as on, so "0100" shows relay 2 on and the others off.
        flags[i] = states[i] == '1' ? 1 : 0;
        ShowRelayState(static_cast<int>(i), flags[i] != 0);
    }
    for (int i = 0; i < 4; ++i)
        m_relayOn[i] = flags[i];
}

// Reads the new state from the command that was sent. For relay index 1 and "...#O2:1#", the text
// between "#O2:" and the next '#' is "1", so relay 2 becomes on. A command without this relay's
// marker changes nothing, and one lacking the closing '#' counts as off. The index must be 0 to 3.
void CDeviceOutRelay::OnSwitchConfirmed(int relay, const std::string& sentCommand) {
    const std::string marker = "#O" + std::to_string(relay + 1) + ":";
    const std::size_t at = sentCommand.find(marker);
    if (at == std::string::npos)
        return;
    const std::size_t from = at + marker.size();
    const std::size_t end = sentCommand.find('#', from);
    const bool on = end != std::string::npos && sentCommand.substr(from, end - from) == "1";
    m_relayOn[relay] = on ? 1 : 0;
    ShowRelayState(relay, on);
}

// Takes the number from the last character of the entry, "Relay_3" giving 3, which holds while
// relay numbers have one digit.
int CDeviceOutRelay::ChosenRelay() const {
    const std::string text = GetItemText(IDC_RELAY_CHOICE);
    return text.empty() ? 0 : text.back() - '0';
}

void CDeviceOutRelay::OnSelectRelay() {
    const int n = ChosenRelay();
    if (n < 1 || n > 4)
        return;
    CListCtrl* overview = Overview();
    const int column = n + 1;
    // An empty overview cell means no delay has been read, so what the edit field holds is kept.
    if (!overview->GetItemText(1, column).empty())
        SetItemText(IDC_RELAY_ALARM_DELAY, overview->GetItemText(1, column));
    if (!overview->GetItemText(2, column).empty())
        SetItemText(IDC_RELAY_COMMAND_DELAY, overview->GetItemText(2, column));
    ItemAs<QComboBox>(IDC_RELAY_ONOFF)->setCurrentIndex(overview->GetItemText(0, column) == "Off" ? 0 : 1);
    CListCtrl* alarms = Alarms();
    // Skips the three heading rows and widens the short text to the form the drop-down offers and
    // CodeOf understands.
    for (int i = 0; i < alarms->GetItemCount(); ++i)
        alarms->SetItemText(i, 2, LongText(overview->GetItemText(i + 3, column)));
}

// Opens the drop-down only over the "Relay Control" column of a real row. Its entries are refilled
// on each click because analog rows, 0 to 10, and input rows offer different choices.
void CDeviceOutRelay::OnClickAlarmList(const QPoint& point) {
    int row = -1, column = -1;
    if (!CListCtrlEditBase::HitTestCell(point, *Alarms(), row, column) || row < 0 || column != 2)
        return;
    m_editor->clear();
    if (row < 11) {
        for (const char* text : AnalogLong)
            m_editor->addItem(QString::fromLatin1(text));
    } else {
        for (const char* text : InputLong)
            m_editor->addItem(QString::fromLatin1(text));
    }
    m_editor->ShowEditor(row, column);
}

// Sends the whole alarm list of the chosen relay as one string of 22 codes, under id 15020 plus
// the relay number.
void CDeviceOutRelay::SendRelayMode() {
    const int n = ChosenRelay();
    if (n < 1) {
        Refuse("Relay Channel Control Error");
        return;
    }
    std::string codes;
    // The string keeps its full length on a shorter list: with 16 rows, the last six codes are
    // '0'.
    for (int i = 0; i < 22; ++i)
        codes += i < Alarms()->GetItemCount() ? CodeOf(Alarms()->GetItemText(i, 2)) : '0';
    SendCommand(15020 + n, CSetupCodes::SetupCode() + "#CO" + std::to_string(n) + ":" + codes + "#");
}

// Shared by both delay buttons; returns true only when a command went out. Relay 3 with alarm
// delay "0030" sends "#BTM3:0030#" under id 14999 + 3 = 15002.
bool CDeviceOutRelay::SendDelay(int editId, const char* word, int idBase, const char* emptyText) {
    const int n = ChosenRelay();
    if (n < 1) {
        Refuse("Relay Channel Control Error");
        return false;
    }
    const std::string delay = GetItemText(editId);
    if (delay.empty()) {
        Refuse(emptyText);
        return false;
    }
    // The logger counts seconds: a delay with other characters would be taken for another number.
    if (!AllDigits(delay)) {
        Refuse(std::string(editId == IDC_RELAY_ALARM_DELAY ? "Alarm Triggered" : "Command Triggered") +
               " must be digits only (0000 to 9999 seconds).");
        return false;
    }
    SendCommand(idBase + n, CSetupCodes::SetupCode() + "#" + word + std::to_string(n) + ":" + delay + "#");
    return true;
}

// The base is one below the first id because relay numbers start at 1: alarm delays use 15000 to
// 15003 and command delays 15011 to 15014.
void CDeviceOutRelay::SendAlarmTrigger() {
    SendDelay(IDC_RELAY_ALARM_DELAY, "BTM", 14999, "Alarm Triggered is empty.");
}

void CDeviceOutRelay::SendCommandTrigger() {
    SendDelay(IDC_RELAY_COMMAND_DELAY, "CTM", 15010, "Command Triggered is empty.");
}

// The list's position is itself the state to send, 0 for off and 1 for on. ChosenRelay counts from
// 1 and SwitchRelay from 0, hence the subtraction.
void CDeviceOutRelay::OnBnClickedTurnOnOff() {
    const int state = ItemAs<QComboBox>(IDC_RELAY_ONOFF)->currentIndex();
    if (state < 0) {
        Refuse("Relay Turn on /off Error");
        return;
    }
    const int n = ChosenRelay();
    if (n < 1) {
        Refuse("Relay Channel Control Error");
        return;
    }
    SwitchRelay(n - 1, state);
}

// Asks for the opposite of the last known state. Until a confirmation or status reply updates
// m_relayOn, pressing again sends the same request.
void CDeviceOutRelay::OnBnClickedManualTest(int relay) {
    SwitchRelay(relay, m_relayOn[relay] == 0 ? 1 : 0);
}

// Takes the relay from 0 but writes it from 1: index 1 switched on sends "#O2:1#" under id 15032.
// The display waits for OnSwitchConfirmed or a status reply.
void CDeviceOutRelay::SwitchRelay(int relay, int on) {
    SendCommand(15031 + relay,
                CSetupCodes::SetupCode() + "#O" + std::to_string(relay + 1) + ":" + std::to_string(on) + "#");
}

// On leaving the field, pads a short delay to four digits, so "30" becomes "0030"; an empty field
// stays empty.
void CDeviceOutRelay::NormaliseDelayTime(int editId) {
    const std::string text = GetItemText(editId);
    if (text.empty() || text.size() == 4)
        return;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", std::atoi(text.c_str()));
    SetItemText(editId, buf);
}
