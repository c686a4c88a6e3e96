/*
 * Edits how the digital inputs act, which source feeds each pulse channel, and the starting counts
 * of the pulse inputs. Each row of controls is tied to its index through the id tables, and its
 * set button sends that row alone. Replies are parsed back into the same controls, so a reply
 * overwrites unsent edits. List positions and wire codes agree except in the mode lists of inputs
 * that cannot count pulses, where ModeCode and ParseInputReply convert in opposite directions.
 * FillInputModeLists must run again after the model name changes, to show or hide the rows of IN06
 * to IN11.
 */
#include "setup/kelmar/pages/CDevicePulse.h"

#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cstdio>
#include <cstdlib>

// The last id of a row is its label, zero for IN01 to IN05. Those rows are never hidden, so their
// labels need no id.
const CDevicePulse::InputRow CDevicePulse::Inputs[DigitalInputs] = {
    {1109, 1111, 1333, 0},    {1110, 1112, 1334, 0},    {1113, 1114, 1335, 0},    {1115, 1116, 1336, 0},
    {1117, 1118, 1337, 0},    {1119, 1120, 1338, 1290}, {1121, 1122, 1339, 1291}, {1123, 1124, 1340, 1292},
    {1125, 1126, 1341, 1293}, {1127, 1128, 1342, 1294}, {1129, 1130, 1343, 1295}};
// Buttons and combo boxes pair up by index, which is the pulse channel less one.
const int CDevicePulse::PulseButtons[PulseChannels] = {1108, 1131, 1134, 1136, 1138, 1140, 1142, 1144};
const int CDevicePulse::PulseCombos[PulseChannels] = {1132, 1133, 1135, 1137, 1139, 1141, 1143, 1145};
// The second and third ids are not in rising order, so pair a button with its field by index only.
const int CDevicePulse::StartButtons[4] = {1146, 1148, 1147, 1149};
const int CDevicePulse::StartEdits[4] = {1026, 1027, 1028, 1029};

namespace {
bool IsAllDigits(const std::string& text) {
    // Empty text passes too, so callers that need a value test for emptiness first.
    return text.find_first_not_of("0123456789") == std::string::npos;
}

// For formats with one or two integer fields; an unused second argument is ignored. Text beyond 63
// characters is cut.
std::string Formatted(const char* format, int a, int b = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// IN02 to IN05 can count pulses; their lists hold every code in place.
bool CountsPulses(int input) {
    return input >= 1 && input <= 4;
}
} // namespace

// Builds the rows from the id tables and binds each handler to its row index by value. The mode
// lists are filled last, once every combo box exists.
CDevicePulse::CDevicePulse(plat::Window* mainWindow, QWidget* parent) : CDevicePage(mainWindow, parent) {
    AddGroup("Digital Input  Setup", QRect(4, 0, 520, 400));
    AddText("Operation Mode", 196, 16, 140);
    AddText("Alarm Delay Time", 420, 16, 100);
    for (int n = 0; n < DigitalInputs; ++n) {
        const InputRow& r = Inputs[n];
        const int y = 40 + n * 32;
        const std::string label = Formatted("Digital Input %d (IN%02d)", n + 1, n + 1);
        if (r.label)
            AddControl(r.label, new QLabel(QString::fromStdString(label)), QRect(14, y, 150, 22));
        else
            AddText(label.c_str(), 14, y, 150);
        AddSetButton(r.set, 164, y);
        AddControl(r.mode, new QComboBox, QRect(196, y, 216, 24));
        AddControl(r.delay, new QLineEdit, QRect(420, y, 90, 24));
        OnCommand(r.set, [this, n] { SendInputSetting(n); });
        OnNotify(r.delay, plat::Notify::KillFocus, [this, n] { NormaliseAlarmDelay(n); });
    }
    AddGroup("Pulse Channel Mapping", QRect(534, 0, 360, 290));
    for (int p = 0; p < PulseChannels; ++p) {
        const int y = 24 + p * 32;
        AddText(Formatted("Pulse Channel %d (P%02d)", p + 1, p + 1).c_str(), 544, y, 130);
        AddSetButton(PulseButtons[p], 676, y);
        auto* combo = AddControl(PulseCombos[p], new QComboBox, QRect(708, y, 180, 24));
        // The order of entries is the code sent: 0 disables, 1 to 4 are IN02 to IN05, and from 5
        // on the code equals the ZP number, so "Modbus ZP07" is 7.
        combo->addItem(QStringLiteral("Disable"));
        for (int i = 2; i <= 5; ++i)
            combo->addItem(QString::fromStdString(Formatted("Pulse Sensor Input (IN%02d)", i)));
        for (int z = 5; z <= 12; ++z)
            combo->addItem(QString::fromStdString(Formatted("Modbus ZP%02d", z)));
        combo->setCurrentIndex(-1);
        OnCommand(PulseButtons[p], [this, p] { SendPulseMapping(p); });
    }
    AddGroup("Pulse Start Zero", QRect(534, 296, 360, 150));
    for (int k = 0; k < 4; ++k) {
        const int y = 316 + k * 30;
        AddText(Formatted("Sensor Pulse Input_%02d", k + 1).c_str(), 544, y, 140);
        AddSetButton(StartButtons[k], 686, y);
        auto* edit = AddControl(StartEdits[k], new QLineEdit, QRect(718, y, 140, 24));
        // Eight digits at most, and digits only by the validator below, keep the value within an
        // int when atoi reads it.
        edit->setMaxLength(8);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        OnCommand(StartButtons[k], [this, k] { SendPulseStart(k); });
        OnNotify(StartEdits[k], plat::Notify::KillFocus, [this, k] { OnKillFocusPulseStart(k); });
    }
    FillInputModeLists();
}

// The position in the returned list matters, as ModeCode derives the wire code from it. Only the
// lists of IN02 to IN05 have the pulse entry.
std::vector<std::string> CDevicePulse::ModeEntries(int input) {
    if (input == 0)
        return {"Disable", "Power Resume Alarm", "Power Loss Alarm", "Power Loss/Resume Alarm"};
    if (CountsPulses(input))
        return {"Disable", "Pulse Sensor Input Enable", "NO-Close Triggered Alarm", "NC-Open Triggered Alarm",
                "Change State Triggered Alarm"};
    return {"Disable", "NO-Close Triggered", "NC-Open Triggered Alarm", "Change State Triggered Alarm"};
}

// Lists without the pulse entry skip code 1, so later positions move up by one. "NC-Open Triggered
// Alarm" is position 2 for IN07 and position 3 for IN03, and both send 3.
int CDevicePulse::ModeCode(int input, int position) {
    if (CountsPulses(input) || position == 0)
        return position;
    return position + 1;
}

// Refilling clears the selection of every mode list, so modes already read must be parsed again
// afterwards.
void CDevicePulse::FillInputModeLists() {
    const bool modelB = m_modelName == "Kelmar-B";
    for (int n = 0; n < DigitalInputs; ++n) {
        auto* combo = ItemAs<QComboBox>(Inputs[n].mode);
        combo->clear();
        combo->setPlaceholderText(QString());
        for (const std::string& entry : ModeEntries(n))
            combo->addItem(QString::fromStdString(entry));
        combo->setCurrentIndex(-1);
        // The B model has no inputs IN06 to IN11.
        if (n >= 5)
            for (int id : {Inputs[n].set, Inputs[n].mode, Inputs[n].delay, Inputs[n].label})
                ShowItem(id, !modelB);
    }
}

void CDevicePulse::ClearPage() {
    for (int id : StartEdits)
        SetItemText(id, "");
    for (const InputRow& r : Inputs) {
        SetItemText(r.delay, "");
        ItemAs<QComboBox>(r.mode)->setCurrentIndex(-1);
        // Removes a "Mode code 1" hint that an earlier reply may have left in the empty list.
        ItemAs<QComboBox>(r.mode)->setPlaceholderText(QString());
    }
    for (int id : PulseCombos)
        ItemAs<QComboBox>(id)->setCurrentIndex(-1);
}

// Takes two-digit codes only: "07" for a channel selects "Modbus ZP07". Another length leaves the
// list as it was, and a number past the last entry clears the selection.
void CDevicePulse::ParsePulseModeReply(const std::string& reply) {
    for (int p = 0; p < PulseChannels; ++p) {
        const std::string value = GetReplyField(reply, "INP" + std::to_string(p + 1) + ":");
        if (value.size() != 2)
            continue;
        auto* combo = ItemAs<QComboBox>(PulseCombos[p]);
        const int code = std::atoi(value.c_str());
        combo->setCurrentIndex(code >= 0 && code < combo->count() ? code : -1);
    }
}

// Splits a six-character value such as "3,0030" into its first character, the mode, and its last
// four, the delay. For IN08, code 3 becomes position 2, undoing ModeCode; for IN02 to IN05 the
// code is the position.
void CDevicePulse::ParseInputReply(const std::string& reply) {
    for (int n = 0; n < DigitalInputs; ++n) {
        const InputRow& r = Inputs[n];
        const std::string value = GetReplyField(reply, Formatted("DI%02d:", n + 1));
        if (value.size() == 6) {
            auto* combo = ItemAs<QComboBox>(r.mode);
            const int code = value[0] - '0';
            combo->setPlaceholderText(QString());
            int position = code;
            if (!CountsPulses(n) && code >= 2)
                position = code - 1;
            if (!CountsPulses(n) && code == 1) {
                // No entry of these lists stands for code 1: say so instead of showing another mode.
                position = -1;
                combo->setPlaceholderText(QStringLiteral("Mode code 1"));
            }
            combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : -1);
        }
        // Runs even when the length is not six: the mode then stays, but the delay field is still
        // replaced, and emptied if the text is not all digits.
        const std::string delay = value.size() > 4 ? value.substr(value.size() - 4) : value;
        SetItemText(r.delay, IsAllDigits(delay) ? delay : std::string());
    }
}

// With no mode chosen, nothing is sent and nothing is said. IN07 in its second mode with delay
// "0030" sends "#DI07:2,0030#" under id 13007.
void CDevicePulse::SendInputSetting(int input) {
    const InputRow& r = Inputs[input];
    const int position = ItemAs<QComboBox>(r.mode)->currentIndex();
    if (position < 0)
        return;
    // These rows are hidden on this model.
    if (m_modelName == "Kelmar-B" && input >= 5)
        return;
    const std::string delay = GetItemText(r.delay);
    if (delay.empty()) {
        Refuse(Formatted("Digital Input %d (IN%02d) Alarm Delay Time is Empty !", input + 1, input + 1));
        return;
    }
    // Typed past the focus rule, a delay that is no number is not sent.
    if (!IsAllDigits(delay)) {
        Refuse(Formatted("Digital Input %d (IN%02d) Alarm Delay Time is Illegal Characters !", input + 1,
                         input + 1));
        return;
    }
    // The command carries at most four delay digits, whatever the length of the typed text.
    SendCommand(13001 + input, CSetupCodes::SetupCode() +
                                   Formatted("#DI%02d:%d,", input + 1, ModeCode(input, position)) +
                                   delay.substr(0, 4) + "#");
}

// Channel index 2 with "Modbus ZP07" selected sends "#INP3:07#" under id 13053.
void CDevicePulse::SendPulseMapping(int channel) {
    const int position = ItemAs<QComboBox>(PulseCombos[channel])->currentIndex();
    if (position < 0)
        return;
    SendCommand(13051 + channel, CSetupCodes::SetupCode() + Formatted("#INP%d:%02d#", channel + 1, position));
}

// Pads to eight digits here as well, so the command does not depend on the focus handler: "250"
// for the first input sends "#LP1:00000250#". An empty field sends nothing.
void CDevicePulse::SendPulseStart(int pulseInput) {
    const std::string text = GetItemText(StartEdits[pulseInput]);
    if (text.empty())
        return;
    SendCommand(13101 + pulseInput,
                CSetupCodes::SetupCode() + Formatted("#LP%d:%08d#", pulseInput + 1, std::atoi(text.c_str())));
}

// Brings a delay to exactly four digits on leaving the field: "7" becomes "0007" and "12345" is
// cut to "1234".
void CDevicePulse::NormaliseAlarmDelay(int input) {
    const int id = Inputs[input].delay;
    std::string text = GetItemText(id);
    if (text.empty())
        return;
    if (!IsAllDigits(text)) {
        // Emptied before the message box opens, so if focus changes run this handler again it
        // finds nothing to refuse.
        SetItemText(id, "");
        Refuse(Formatted("Digital Input %d (IN%02d) Alarm Delay Time is Illegal Characters !", input + 1,
                         input + 1));
        return;
    }
    if (text.size() > 4)
        text = text.substr(0, 4);
    else if (text.size() < 4)
        text = Formatted("%04d", std::atoi(text.c_str()));
    SetItemText(id, text);
}

// Pads a shorter count with zeros to eight digits, the width SendPulseStart sends; an empty field
// stays empty and so remains unsent.
void CDevicePulse::OnKillFocusPulseStart(int pulseInput) {
    const int id = StartEdits[pulseInput];
    const std::string text = GetItemText(id);
    if (text.empty() || text.size() >= 8)
        return;
    SetItemText(id, Formatted("%08d", std::atoi(text.c_str())));
}
