/*
 * Builds the analog page, turns its edits into setup commands and fills it from the logger's
 * replies. The tables AnalogRows, SensorRows, LedButtons and LedCombos tie a row to its control
 * ids, so one row index serves construction, sending and parsing. A Set button checks its row,
 * formats one command and hands it to QueueCommand, while the two Parse methods write replies back
 * into the same controls. The mapping boxes follow g_CurrentProfile instead, each time the page is
 * shown. The humidity calibration uses the hidden edits of the third sensor row and leaves the
 * typed value in g_ActualHumidity.
 */
#include "setup/fenwit/pages/CDeviceAnalog.h"

#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"
#include "setup/common/AlertFields.h"
#include "setup/common/AlertValue.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupPictures.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>

namespace {

// The position in this list is the code sent to the logger, so entries must not be reordered:
// "Humidity Sensor" is 3 and "Temperature Sensor 1" is 4. The profile table below must also agree
// with ProfileChannelCodes: profile 0 lists positions 1, 2, 4 and 3 here, and codes 01, 02, 04 and
// 03 there.
const char* const MappingEntries[] = {"Disable",
                                      "Analog Sensor 1",
                                      "Analog Sensor 2",
                                      "Humidity Sensor",
                                      "Temperature Sensor 1",
                                      "Temperature Sensor 2",
                                      "Temperature Sensor 3",
                                      "Temperature Sensor 4",
                                      "Modbus ZAD08",
                                      "Modbus ZAD09",
                                      "Modbus ZAD10",
                                      "Modbus ZAD11"};

// The one mapping entry of each channel under profile 0 to 5, and whether A04 measures humidity.
const char* const ProfileMaps[6][4] = {
    {"Analog Sensor 1", "Analog Sensor 2", "Temperature Sensor 1", "Humidity Sensor"},
    {"Analog Sensor 1", "Analog Sensor 2", "Temperature Sensor 1", "Temperature Sensor 2"},
    {"Analog Sensor 1", "Temperature Sensor 1", "Temperature Sensor 2", "Humidity Sensor"},
    {"Analog Sensor 1", "Temperature Sensor 1", "Temperature Sensor 2", "Temperature Sensor 3"},
    {"Temperature Sensor 1", "Temperature Sensor 2", "Temperature Sensor 3", "Humidity Sensor"},
    {"Temperature Sensor 1", "Temperature Sensor 2", "Temperature Sensor 3", "Temperature Sensor 4"}};

double Number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// True for an empty text as well, so callers rule that out first.
bool AllDigits(const std::string& text) {
    return text.find_first_not_of("0123456789") == std::string::npos;
}

// A start beyond the end gives an empty text, where substr alone would throw. A value that ends
// early gives the part that is there.
std::string Fixed(const std::string& value, std::size_t from, std::size_t length) {
    return from < value.size() ? value.substr(from, length) : std::string();
}

} // namespace

// Places the controls and connects their handlers; the entries of the mode and LED boxes and the
// length limits follow in OnInitDialog.
CDeviceAnalog::CDeviceAnalog(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow) {
    auto setButton = [this](int id, const QRect& r) {
        SetSetButtonPictures(*AddControl(id, new plat::ImageButton, r));
    };

    (new QGroupBox(QStringLiteral("Analog Channel Alarm Setup"), this))->setGeometry(Dlu(5, 4, 550, 96));
    const char* heads[] = {"Channel Mapping", "Alarm-Mode", "1st High", "1st Low",
                           "2nd High",        "2nd Low",    "Delay"};
    const int headX[] = {130, 215, 295, 340, 385, 430, 475};
    for (int i = 0; i < 7; ++i)
        AddLabel(heads[i], Dlu(headX[i], 14, 85, 9));
    for (int n = 0; n < 4; ++n) {
        const AnalogRow& row = AnalogRows[n];
        const int y = 26 + n * 18;
        setButton(row.setButton, Dlu(12, y, 16, 13));
        AddLabel("Analog Channel  " + std::to_string(n + 1) + "    (A0" + std::to_string(n + 1) + ")",
                 Dlu(32, y + 2, 96, 9));
        // Disabled because the profile decides the mapping, not the user.
        AddControl(row.mapping, new QComboBox, Dlu(130, y, 80, 14))->setEnabled(false);
        AddControl(row.mode, new QComboBox, Dlu(215, y, 75, 14));
        const int edits[] = {row.high1, row.low1, row.high2, row.low2};
        // The offsets 295 + e * 45 give 295, 340, 385 and 430, the same columns as the four level
        // headings above. The odd positions are the low values.
        for (int e = 0; e < 4; ++e) {
            auto* edit = AddControl(edits[e], new QLineEdit, Dlu(295 + e * 45, y, 40, 13));
            if (e % 2 == 1)
                edit->setEnabled(false); // a low value waits for its high value
        }
        AddControl(row.delay, new QLineEdit, Dlu(475, y, 35, 13));
        // Captures a copy of the row, so the handler keeps its ids after the loop has moved on.
        // The high edit passes its low partner along, because the two are handled as a pair.
        OnNotify(row.high1, plat::Notify::EditChange,
                 [this, row] { OnChangeAlertHigh(row.high1, row.low1); });
        OnNotify(row.high2, plat::Notify::EditChange,
                 [this, row] { OnChangeAlertHigh(row.high2, row.low2); });
        OnNotify(row.high1, plat::Notify::KillFocus,
                 [this, row] { OnKillFocusAlertHigh(row.high1, row.low1); });
        OnNotify(row.high2, plat::Notify::KillFocus,
                 [this, row] { OnKillFocusAlertHigh(row.high2, row.low2); });
        OnNotify(row.low1, plat::Notify::KillFocus,
                 [this, row] { OnKillFocusAlertLow(row.high1, row.low1); });
        OnNotify(row.low2, plat::Notify::KillFocus,
                 [this, row] { OnKillFocusAlertLow(row.high2, row.low2); });
        OnNotify(row.delay, plat::Notify::KillFocus, [this, n] { NormaliseAlarmDelay(n); });
        OnCommand(row.setButton, [this, n] { SendAlarmSetting(n); });
    }

    (new QGroupBox(QStringLiteral("Analog Sensor Setup"), this))->setGeometry(Dlu(5, 104, 300, 110));
    AddLabel("Upper Limit", Dlu(115, 114, 50, 9));
    AddLabel("Lower Limit", Dlu(165, 114, 50, 9));
    AddLabel("Start Zero", Dlu(215, 114, 50, 9));
    const char* sensorLabels[] = {"Analog Sensor 1", "Analog Sensor 2", "", "Analog Sensor 4"};
    for (int r = 0; r < 4; ++r) {
        const SensorRow& row = SensorRows[r];
        const int y = 126 + r * 18;
        if (row.setButton)
            setButton(row.setButton, Dlu(12, y, 16, 13));
        // The third row gets no label of its own: the calibration label takes that place.
        QLabel* label = r == 2 ? nullptr : AddLabel(sensorLabels[r], Dlu(32, y + 2, 80, 9));
        const int edits[] = {row.upper, row.lower, row.zero};
        for (int e = 0; e < 3; ++e)
            AddControl(edits[e], new QLineEdit, Dlu(115 + e * 50, y, 45, 13));
        OnNotify(row.upper, plat::Notify::KillFocus, [this, r] { OnKillFocusUpperLimit(r); });
        OnNotify(row.lower, plat::Notify::KillFocus, [this, r] { OnKillFocusLowerLimit(r); });
        OnNotify(row.zero, plat::Notify::KillFocus, [this, r] { OnKillFocusStartZero(r); });
        if (row.setButton)
            OnCommand(row.setButton, [this, r] { SendSensorSetting(r); });
        // Input 3's edits only carry its scale for the calibration; input 4 is not shown at all.
        if (r >= 2) {
            for (int edit : edits)
                ShowItem(edit, false);
            if (row.setButton)
                ShowItem(row.setButton, false);
            if (label)
                label->hide();
        }
    }
    // Stands at 162, which is 126 + 2 * 18, the place of the hidden third sensor row.
    setButton(IDC_ANALOG_CALIBRATE, Dlu(12, 162, 16, 13));
    AddControl(IDC_ANALOG_CALIBRATE_LABEL, new QLabel(QStringLiteral("Humidity Auto Calibration")),
               Dlu(32, 164, 90, 9));
    AddControl(IDC_ANALOG_ACTUAL_HUMIDITY, new QLineEdit, Dlu(125, 162, 45, 13));
    AddControl(IDC_ANALOG_RH_LABEL, new QLabel(QStringLiteral("(RH)")), Dlu(174, 164, 20, 9));
    OnCommand(IDC_ANALOG_CALIBRATE, [this] { OnBnClickedCalibrateHumidity(); });
    OnNotify(IDC_ANALOG_ACTUAL_HUMIDITY, plat::Notify::KillFocus, [this] { OnEnKillfocusActualHumidity(); });

    (new QGroupBox(QStringLiteral("LED Display Setup"), this))->setGeometry(Dlu(310, 104, 245, 110));
    AddLabel("Channel", Dlu(380, 114, 50, 9));
    for (int k = 0; k < 4; ++k) {
        const int y = 126 + k * 18;
        setButton(LedButtons[k], Dlu(318, y, 16, 13));
        AddLabel("LED " + std::to_string(k + 1), Dlu(340, y + 2, 35, 9));
        AddControl(LedCombos[k], new QComboBox, Dlu(380, y, 70, 14));
        OnCommand(LedButtons[k], [this, k] { SendLedSetting(k); });
    }
}

bool CDeviceAnalog::OnInitDialog() {
    for (const AnalogRow& row : AnalogRows) {
        // The limits match the widths that ParseAnalogReply cuts out: five characters for a level
        // such as "20.00", four for a delay.
        for (int edit : {row.high1, row.low1, row.high2, row.low2})
            ItemAs<QLineEdit>(edit)->setMaxLength(5);
        ItemAs<QLineEdit>(row.delay)->setMaxLength(4);
        auto* mode = ItemAs<QComboBox>(row.mode);
        mode->clear();
        // The index is the mode digit in the command and in the reply, so the order is fixed:
        // "Enable 1st Level" is 1.
        mode->addItems({QStringLiteral("Disable"), QStringLiteral("Enable 1st Level"),
                        QStringLiteral("Enable 1st 2nd Levels")});
        mode->setCurrentIndex(0);
    }
    for (int combo : LedCombos) {
        auto* led = ItemAs<QComboBox>(combo);
        led->clear();
        // The index is the channel number sent and read, with 0 for "Disable" and 3 for A03.
        led->addItems({QStringLiteral("Disable"), QStringLiteral("A01"), QStringLiteral("A02"),
                       QStringLiteral("A03"), QStringLiteral("A04")});
        // Nothing is selected until a reply or the user chooses; SendLedSetting refuses the empty
        // box.
        led->setCurrentIndex(-1);
    }
    return true;
}

void CDeviceAnalog::showEvent(QShowEvent* event) {
    CSetupPage::showEvent(event);
    // Refilled at every show, since the profile may have changed while the page was hidden.
    FillChannelMapsForProfile();
}

int CDeviceAnalog::MappingCode(const std::string& entry) {
    for (int code = 0; code < static_cast<int>(std::size(MappingEntries)); ++code)
        if (entry == MappingEntries[code])
            return code;
    return -1;
}

void CDeviceAnalog::FillChannelMapsForProfile() {
    // Read once into a local, so that the range check and the table index use the same value even
    // if another thread stores a new profile in between.
    const int profile = g_CurrentProfile;
    const bool known = profile >= 0 && profile <= 5;
    for (int n = 0; n < 4; ++n) {
        auto* combo = ItemAs<QComboBox>(AnalogRows[n].mapping);
        // Cleared even for an unknown profile: the empty box is what makes SendAlarmSetting refuse
        // to send.
        combo->clear();
        if (known) {
            combo->addItem(QString::fromLatin1(ProfileMaps[profile][n]));
            combo->setCurrentIndex(0);
        }
    }
    if (!known)
        return; // the calibration controls keep their visibility
    // Only A04 can measure humidity in the table, under profiles 0, 2 and 4, so the calibration
    // controls show for those three.
    const bool humidity = std::string(ProfileMaps[profile][3]) == "Humidity Sensor";
    for (int id :
         {IDC_ANALOG_CALIBRATE, IDC_ANALOG_CALIBRATE_LABEL, IDC_ANALOG_ACTUAL_HUMIDITY, IDC_ANALOG_RH_LABEL})
        ShowItem(id, humidity);
}

// Leaves the mapping boxes alone, because they follow the profile and not a reply. Index -1 leaves
// a mode unselected, unlike 0, which would be "Disable" and could be sent.
void CDeviceAnalog::ClearPage() {
    for (const AnalogRow& row : AnalogRows) {
        ItemAs<QComboBox>(row.mode)->setCurrentIndex(-1);
        for (int edit : {row.high1, row.low1, row.high2, row.low2, row.delay})
            SetItemText(edit, "");
    }
    for (int combo : LedCombos)
        ItemAs<QComboBox>(combo)->setCurrentIndex(-1);
    for (const SensorRow& row : SensorRows)
        for (int edit : {row.upper, row.lower, row.zero})
            SetItemText(edit, "");
}

bool CDeviceAnalog::QueueCommand(int commandId, const std::string& text) {
    // This id comes from SendSensorSetting for row 2. The batch then writes the scale, reads the
    // status and ends with the factor command, whose text only holds the place in the list until
    // it is replaced. Any other id makes a batch of one command.
    if (commandId == CMD_CALIBRATION_SCALE)
        return QueueBatch(m_main, this, BATCH_CALIBRATION, "",
                          {{commandId, text},
                           {CMD_STATUS, CSetupCodes::EnquiryCode() + "#STATUS#"},
                           {CMD_CALIBRATION_FACTOR, text}}); // replaced before it is sent
    return QueueBatch(m_main, this, BATCH_SINGLE, "", {{commandId, text}});
}

// Checks the row from left to right and stops at the first problem with a message, so nothing is
// queued unless every field of the row is usable.
void CDeviceAnalog::SendAlarmSetting(int channel) {
    const AnalogRow& row = AnalogRows[channel];
    auto* mapping = ItemAs<QComboBox>(row.mapping);
    // The box is empty while no valid profile is known, which gives -1 here and ends in the
    // message below.
    const int code = mapping->currentIndex() < 0 ? -1 : MappingCode(mapping->currentText().toStdString());
    if (code < 0) {
        plat::MessageBox(this, "Please Select Channel Map.");
        return;
    }
    const int mode = ItemAs<QComboBox>(row.mode)->currentIndex();
    if (mode < 0) {
        plat::MessageBox(this, "Please Select Alarm Model.");
        return;
    }
    const std::string high1 = GetItemText(row.high1), low1 = GetItemText(row.low1);
    const std::string high2 = GetItemText(row.high2), low2 = GetItemText(row.low2);
    if (high1.empty() || low1.empty() || high2.empty() || low2.empty()) {
        plat::MessageBox(this, "Please fill in Alarm Value.");
        return;
    }
    const std::string delay = GetItemText(row.delay);
    if (delay.empty()) {
        plat::MessageBox(this, "Please fill in Alarm Delay Time.");
        return;
    }
    // A value that its edit refused (it keeps what was typed) is not sent as it stands.
    for (const std::string& value : {high1, low1, high2, low2})
        if (CheckNumberText(value) == -1 || FormatAlertValue(value) != value) {
            plat::MessageBox(this, "Analog Channel Alert Value " + value + " is Illegal Characters !");
            return;
        }
    // The delay must already have its four digits: "0030" passes and "30" does not.
    // NormaliseAlarmDelay pads it when the edit loses the focus.
    if (!AllDigits(delay) || delay.size() != 4) {
        plat::MessageBox(this, "Analog Channel Alarm Delay Time is Illegal Characters !");
        return;
    }
    char text[96];
    // The delay stands between the first and the second pair of levels, the order that
    // ParseAnalogReply reads back. Channel 0 with "Analog Sensor 1", mode 1, levels 20.00, 5.000,
    // 30.00 and 1.000 and delay 0002 gives "#AD01:01,1,20.00,5.000,0002,30.00,1.000#" after the
    // setup code.
    std::snprintf(text, sizeof text, "%s#AD%02d:%02d,%d,%s,%s,%s,%s,%s#", CSetupCodes::SetupCode().c_str(),
                  channel + 1, code, mode, high1.c_str(), low1.c_str(), delay.c_str(), high2.c_str(),
                  low2.c_str());
    QueueCommand(12000 + channel, text);
}

void CDeviceAnalog::SendSensorSetting(int row) {
    const SensorRow& r = SensorRows[row];
    const std::string upper = GetItemText(r.upper), lower = GetItemText(r.lower), zero = GetItemText(r.zero);
    // Also guards the calibration: the third row's edits are hidden, so they stay empty until
    // ParseSensorReply fills them from an AIN3 value.
    if (upper.empty() || lower.empty() || zero.empty()) {
        plat::MessageBox(this, "Please fill in Value!");
        return;
    }
    for (const std::string& value : {upper, lower, zero})
        if (CheckNumberText(value) == -1) {
            plat::MessageBox(this, "Analog Channel Alert  is Illegal Characters !");
            return;
        }
    // Row 2 gives id 12052 and an "#AIN3:" command; QueueCommand recognises that id and makes the
    // calibration batch of it.
    QueueCommand(12050 + row, CSetupCodes::SetupCode() + "#AIN" + std::to_string(row + 1) + ":" + upper +
                                  "," + lower + "," + zero + "#");
}

void CDeviceAnalog::SendLedSetting(int led) {
    auto* combo = ItemAs<QComboBox>(LedCombos[led]);
    if (combo->currentText().isEmpty()) {
        plat::MessageBox(this, "Channel is empty.");
        return;
    }
    char text[48];
    // LED index 1 set to A03 gives "#DPS2:03#" after the setup code, under id 12081. "Disable" is
    // sent as 00.
    std::snprintf(text, sizeof text, "%s#DPS%d:%02d#", CSetupCodes::SetupCode().c_str(), led + 1,
                  combo->currentIndex());
    QueueCommand(12080 + led, text);
}

// Brings a typed humidity to five characters, or returns an empty text when it is not a number
// between 0 and 100. Both the focus handler and the calibration button use the empty result as the
// refusal.
std::string CDeviceAnalog::HumidityText(const std::string& typed) {
    if (CheckNumberText(typed) == -1)
        return std::string();
    const double x = Number(typed);
    // The limits themselves are refused. Written as a negated range so that a NaN, for which each
    // comparison is false, is refused too.
    if (!(x > 0 && x < 100))
        return std::string();
    char buf[32];
    // "%f" writes six decimals, so there are always five characters to take. The rest is cut off
    // and not rounded: 45.678 becomes "45.67" and 7.5 becomes "7.500".
    std::snprintf(buf, sizeof buf, "%f", x);
    std::string text(buf, 5);
    if (text[4] == '.')
        text = "0" + text.substr(0, 4);
    return text;
}

void CDeviceAnalog::RefuseHumidity() {
    plat::MessageBox(this, "Actual Humidity should be more than 0 and less than 100 (RH).");
}

void CDeviceAnalog::OnEnKillfocusActualHumidity() {
    const std::string typed = GetItemText(IDC_ANALOG_ACTUAL_HUMIDITY);
    // Leaving the edit empty is allowed and brings no message; only the calibration button insists
    // on a value.
    if (typed.empty())
        return;
    const std::string text = HumidityText(typed);
    if (text.empty()) {
        SetItemText(IDC_ANALOG_ACTUAL_HUMIDITY, "");
        RefuseHumidity();
        return;
    }
    SetItemText(IDC_ANALOG_ACTUAL_HUMIDITY, text);
}

void CDeviceAnalog::OnBnClickedCalibrateHumidity() {
    // Cleared before the check, so that a refused request does not leave the humidity of an
    // earlier one behind.
    g_ActualHumidity.clear();
    const std::string typed = GetItemText(IDC_ANALOG_ACTUAL_HUMIDITY);
    if (HumidityText(typed).empty()) {
        RefuseHumidity();
        return;
    }
    // Must be set before the batch is queued, since the batch runs on another thread. The text is
    // kept as it stands in the edit, not as HumidityText formats it.
    g_ActualHumidity = typed;
    // Input 3's scale as the logger last reported it, then the status read (id 12052 makes the
    // calibration batch).
    SendSensorSetting(2);
}

void CDeviceAnalog::OnChangeAlertHigh(int high, int low) {
    AlertFields::OnChangeHigh(*this, high, low);
}

void CDeviceAnalog::OnKillFocusAlertHigh(int high, int low) {
    AlertFields::OnKillFocusHigh(*this, high, low);
}

void CDeviceAnalog::OnKillFocusAlertLow(int high, int low) {
    AlertFields::OnKillFocusLow(*this, high, low);
}

void CDeviceAnalog::NormaliseAlarmDelay(int channel) {
    const int id = AnalogRows[channel].delay;
    const std::string text = GetItemText(id);
    if (text.empty())
        return;
    if (!AllDigits(text)) {
        // The text stays in the edit for the user to correct; SendAlarmSetting refuses it until
        // then.
        plat::MessageBox(this, "Analog Channel " + std::to_string(channel + 1) +
                                   " Alarm Delay Time is Illegal Characters !");
        return;
    }
    // Pads on the left, so the value stays the same: "30" becomes "0030".
    if (text.size() < 4)
        SetItemText(id, std::string(4 - text.size(), '0') + text);
}

void CDeviceAnalog::OnKillFocusUpperLimit(int row) {
    const SensorRow& r = SensorRows[row];
    // The Scale value names the edit that lost the focus; the ids of the whole row go along with
    // it.
    AlertFields::OnKillFocusScale(*this, AlertFields::Scale::Upper, r.upper, r.lower, r.zero);
}

void CDeviceAnalog::OnKillFocusLowerLimit(int row) {
    const SensorRow& r = SensorRows[row];
    AlertFields::OnKillFocusScale(*this, AlertFields::Scale::Lower, r.upper, r.lower, r.zero);
}

void CDeviceAnalog::OnKillFocusStartZero(int row) {
    const SensorRow& r = SensorRows[row];
    AlertFields::OnKillFocusScale(*this, AlertFields::Scale::Zero, r.upper, r.lower, r.zero);
}

void CDeviceAnalog::ParseAnalogReply(const std::string& reply) {
    // The search moves forward through the reply, so the channels are expected in the order AD01
    // to AD04. A missing one does not move the start.
    int start = 0;
    for (int n = 0; n < 4; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "AD%02d:", n + 1);
        int at = -1;
        const std::string value = GetReplyField(reply, key, start, &at);
        if (at < 0)
            continue; // the next key is looked for from the same place
        start = at;
        if (value.empty())
            continue;
        // The mapping code (characters 0-1) follows the profile here and is not applied.
        const AnalogRow& row = AnalogRows[n];
        // The value has fixed columns. In "01,1,20.00,5.000,0002,30.00,1.000" the mode is at 3,
        // the first levels at 5 and 11, the delay at 17 and the second levels at 22 and 28. Fixed
        // turns a column missing from a short value into an empty text.
        const std::string mode = Fixed(value, 3, 1);
        auto* modes = ItemAs<QComboBox>(row.mode);
        // A mode that is not a digit, or a digit beyond the three entries such as '3', leaves the
        // box without a selection.
        const int position = mode.size() == 1 && mode[0] >= '0' && mode[0] <= '9' ? mode[0] - '0' : -1;
        modes->setCurrentIndex(position < modes->count() ? position : -1);
        SetItemText(row.high1, Fixed(value, 5, 5));
        SetItemText(row.low1, Fixed(value, 11, 5));
        SetItemText(row.delay, Fixed(value, 17, 4));
        SetItemText(row.high2, Fixed(value, 22, 5));
        SetItemText(row.low2, Fixed(value, 28, 5));
    }
    for (int k = 0; k < 4; ++k) {
        int at = -1;
        // Searched from the start of the reply for each LED, so the order of the DPS fields does
        // not matter.
        const std::string value = GetReplyField(reply, "DPS" + std::to_string(k + 1) + ":", 0, &at);
        // The channel is the value's first two digits; a value of just those two is taken too.
        if (at < 0 || value.size() < 2 || !AllDigits(value.substr(0, 2)))
            continue;
        const int channel = std::atoi(value.substr(0, 2).c_str());
        auto* combo = ItemAs<QComboBox>(LedCombos[k]);
        // A channel above 4 has no entry in the box and leaves the selection as it was.
        if (channel < combo->count())
            combo->setCurrentIndex(channel);
    }
}

void CDeviceAnalog::ParseSensorReply(const std::string& reply) {
    for (int r = 0; r < 4; ++r) {
        int at = -1;
        const std::string value = GetReplyField(reply, "AIN" + std::to_string(r + 1) + ":", 0, &at);
        // Three numbers of five characters and two separators make 17, as in "20.00,0.000,0.000",
        // with the numbers at 0, 6 and 12. A value of another length leaves its row untouched.
        if (at < 0 || value.size() != 17)
            continue;
        // The hidden rows are filled too: the third one supplies the scale that the humidity
        // calibration sends.
        SetItemText(SensorRows[r].upper, value.substr(0, 5));
        SetItemText(SensorRows[r].lower, value.substr(6, 5));
        SetItemText(SensorRows[r].zero, value.substr(12, 5));
    }
}
