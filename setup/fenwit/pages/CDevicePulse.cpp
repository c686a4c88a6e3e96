/*
 * Edits the operation mode and alarm delay of four digital inputs and sends a row as one setting
 * through the setup page's command queue. FillInputModeLists derives each input's kind from the
 * current profile, fills the mode combo to suit and records the kind in m_kinds. ParseInputReply
 * relies on that record to turn a reported code into a list position, so the lists must be filled
 * before a reply is parsed. Sending goes the other way, from the selected text to its code.
 */
#include "setup/fenwit/pages/CDevicePulse.h"

#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupPictures.h"
#include "setup/fenwit/FenwitGlobals.h"
#include "setup/fenwit/pages/CDeviceSetup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct ModeEntry {
    const char* text;
    int code;
};

// The order here fixes the combo positions ParseInputReply computes, and these can differ from the
// codes: for the power input, "Power Loss Alarm" has code 3 but stands at position 2.
std::vector<ModeEntry> Entries(CDevicePulse::InputKind kind) {
    switch (kind) {
    case CDevicePulse::InputKind::PowerInput:
        return {{"Disable", 0},
                {"Power Resume Alarm", 2},
                {"Power Loss Alarm", 3},
                {"Power Resume/Loss Alarm", 4}};
    case CDevicePulse::InputKind::Contact:
        return {{"Disable", 0},
                {"Pulse Sensor Input Enable", 1},
                {"NO-Close Triggered Alarm", 2},
                {"NC-Open Triggered Alarm", 3},
                {"Change State Triggered Alarm", 4}};
    case CDevicePulse::InputKind::Temperature:
        return {{"Disable", 0}, {"Temperature Sensor", 5}};
    default:
        return {{"Disable", 0}};
    }
}

// Searches the lists without knowing the input's kind. That works because the one text they share,
// "Disable", has code 0 in all of them; -1 means the text is unknown.
int CodeOfEntry(const std::string& text) {
    for (auto kind : {CDevicePulse::InputKind::PowerInput, CDevicePulse::InputKind::Contact,
                      CDevicePulse::InputKind::Temperature})
        for (const ModeEntry& entry : Entries(kind))
            if (text == entry.text)
                return entry.code;
    return -1;
}

// Empty text passes too, so the senders and the focus handler test for it first.
bool AllDigits(const std::string& text) {
    return text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

CDevicePulse::CDevicePulse(CDeviceSetup* setupPage, QWidget* parent)
    : CSetupPage(parent), m_setup(setupPage) {
    (new QGroupBox(QStringLiteral("Digital Input  Setup"), this))->setGeometry(Dlu(5, 4, 400, 100));
    AddLabel("Operation Mode", Dlu(125, 14, 100, 9));
    AddLabel("Alarm Delay Time", Dlu(265, 14, 80, 9));
    for (int n = 0; n < 4; ++n) {
        const DigitalRow& row = DigitalRows[n];
        const int y = 26 + n * 18;
        SetSetButtonPictures(*AddControl(row.setButton, new plat::ImageButton, Dlu(12, y, 16, 13)));
        AddControl(row.label,
                   new QLabel(QString::fromStdString("Digital Input " + std::to_string(n + 1) + "    (IN0" +
                                                     std::to_string(n + 1) + ")")),
                   Dlu(32, y + 2, 90, 9));
        AddControl(row.mode, new QComboBox, Dlu(125, y, 135, 14));
        AddControl(row.delay, new QLineEdit, Dlu(265, y, 45, 13));
        OnCommand(row.setButton, [this, n] { SendInputSetting(n); });
        OnNotify(row.delay, plat::Notify::KillFocus, [this, n] { NormaliseAlarmDelay(n); });
    }
}

// Counts inputs from zero. The first is the power input whatever the profile; under profile 3,
// inputs 1 and 2 (IN02 and IN03) are temperature inputs and input 3 (IN04) is a contact.
CDevicePulse::InputKind CDevicePulse::KindOf(int input, int profile) {
    if (input == 0)
        return InputKind::PowerInput;
    if (profile < 0 || profile > 5)
        return InputKind::None;
    // Temperature inputs from IN02 on: one under profiles 1 and 2, two under 3 and 4, three under 5.
    const int temperatures = profile == 0 ? 0 : profile <= 2 ? 1 : profile <= 4 ? 2 : 3;
    return input <= temperatures ? InputKind::Temperature : InputKind::Contact;
}

// Has to run again when g_CurrentProfile changes, since ClearPage leaves the lists and m_kinds
// alone. It also drops the shown mode and delay.
void CDevicePulse::FillInputModeLists() {
    const int profile = g_CurrentProfile;
    for (int n = 0; n < 4; ++n) {
        m_kinds[n] = KindOf(n, profile);
        auto* combo = ItemAs<QComboBox>(DigitalRows[n].mode);
        combo->clear();
        for (const ModeEntry& entry : Entries(m_kinds[n]))
            combo->addItem(QString::fromLatin1(entry.text));
        combo->setCurrentIndex(-1);
        SetItemText(DigitalRows[n].delay, "");
    }
}

void CDevicePulse::ClearPage() {
    for (const DigitalRow& row : DigitalRows) {
        ItemAs<QComboBox>(row.mode)->setCurrentIndex(-1);
        SetItemText(row.delay, "");
    }
}

// Returns without a message when no mode is selected. For input 1 with "Temperature Sensor" and
// 0030, the command is "#DI02:5,0030#" after the setup code, with id 13002. A longer delay is cut
// to its first four digits.
void CDevicePulse::SendInputSetting(int input) {
    const DigitalRow& row = DigitalRows[input];
    auto* combo = ItemAs<QComboBox>(row.mode);
    if (combo->currentIndex() < 0)
        return;
    const int code = CodeOfEntry(combo->currentText().toStdString());
    if (code < 0)
        return;
    const std::string delay = GetItemText(row.delay);
    char message[96];
    if (delay.empty()) {
        std::snprintf(message, sizeof message, "Digital Input %d (IN%02d) Alarm Delay Time is Empty !",
                      input + 1, input + 1);
        plat::MessageBox(this, message);
        return;
    }
    if (!AllDigits(delay)) {
        std::snprintf(message, sizeof message,
                      "Digital Input %d (IN%02d) Alarm Delay Time is Illegal Characters !", input + 1,
                      input + 1);
        plat::MessageBox(this, message);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s#DI%02d:%d,%s#", CSetupCodes::SetupCode().c_str(), input + 1, code,
                  delay.substr(0, 4).c_str());
    m_setup->QueueCommand(text, 13001 + input);
}

// "7" becomes 0007 and "12345" becomes 1234. Text with other characters is cleared before the
// message, so a further loss of focus finds the field empty and returns.
void CDevicePulse::NormaliseAlarmDelay(int input) {
    const int id = DigitalRows[input].delay;
    std::string text = GetItemText(id);
    if (text.empty())
        return;
    if (!AllDigits(text)) {
        SetItemText(id, "");
        char message[96];
        std::snprintf(message, sizeof message,
                      "Digital Input %d (IN%02d) Alarm Delay Time is Illegal Characters !", input + 1,
                      input + 1);
        plat::MessageBox(this, message);
        return;
    }
    if (text.size() > 4)
        text = text.substr(0, 4);
    char padded[16];
    std::snprintf(padded, sizeof padded, "%04d", std::atoi(text.c_str()));
    SetItemText(id, padded);
}

void CDevicePulse::ParseInputReply(const std::string& reply) {
    for (int n = 0; n < 4; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "DI%02d:", n + 1);
        const std::string value = GetReplyField(reply, key);
        // Six characters are one code digit, a separator that is not checked, and four delay
        // digits, as in "3,0030". Another length leaves the row untouched.
        if (value.size() != 6)
            continue;
        const std::string delay = value.substr(2);
        SetItemText(DigitalRows[n].delay, AllDigits(delay) ? delay : std::string());
        if (value[0] < '0' || value[0] > '9')
            continue;
        const int c = value[0] - '0';
        // The position that shows code c in this input's list, -1 for none, -2 to keep the choice.
        int position = -2;
        // Codes 6 to 9 keep the choice for every kind. The power list lacks code 1, so codes 2 to
        // 4 move down by one: 3 gives position 2. Contact codes 0 to 4 are their own positions,
        // and a temperature input shows code 1 like code 5.
        switch (m_kinds[n]) {
        case InputKind::PowerInput:
            position = c == 0 ? 0 : c == 1 || c == 5 ? -1 : c <= 4 ? c - 1 : -2;
            break;
        case InputKind::Contact:
            position = c <= 4 ? c : c == 5 ? -1 : -2;
            break;
        case InputKind::Temperature:
            position = c == 0 ? 0 : c == 1 || c == 5 ? 1 : c <= 4 ? -1 : -2;
            break;
        case InputKind::None:
            position = c == 0 ? 0 : c == 1 || c == 5 || (n == 1 && c <= 4) ? -1 : -2;
            break;
        }
        if (position != -2)
            ItemAs<QComboBox>(DigitalRows[n].mode)->setCurrentIndex(position);
    }
}
