/*
 * Fills the sensor page from reply text and turns its fields into setting commands. Rows ties each
 * input to its control ids, so the methods work from a row index, 8 being the humidity sensor.
 * Calibration runs over several replies: the click saves the scale in m_previous and sends a 100.0
 * scale, a status reply brings the raw reading, and then the corrected or the saved scale is sent.
 * While m_calibrating is false, the calibration's reply handlers do nothing.
 */
#include "setup/kelmar/pages/CDeviceAnalogIN.h"

#include "platform/ui/Prompt.h"
#include "setup/common/AlertFields.h"
#include "setup/common/AlertValue.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/kelmar/KelmarCommands.h"

#include <QComboBox>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// A row's position fixes its protocol number: row 0 is AIN1, sent as command 12050, and row 8 is
// AIN9. Reordering the rows would send values to another input.
const CDeviceAnalogIN::Row CDeviceAnalogIN::Rows[SensorInputs] = {
    {1107, 1048, 1049, 1050}, {1108, 1052, 1053, 1054}, {1109, 1055, 1056, 1057},
    {1110, 1058, 1059, 1060}, {1111, 1061, 1062, 1063}, {1112, 1064, 1065, 1066},
    {1113, 1067, 1068, 1069}, {1114, 1070, 1071, 1072}, {1115, 1073, 1117, 1118}};
const int CDeviceAnalogIN::LedButtons[4] = {1120, 1121, 1122, 1123};
const int CDeviceAnalogIN::LedCombos[4] = {1280, 1281, 1282, 1283};

namespace {
const char* const CalibrationError =
    "Calibration Actual Humidity error.\nPlease check the Humidity hardware is connected correctly.";

// Numbers above 11 count on as P channels: 12 gives P01, 19 gives P08.
std::string Channel(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, n <= 11 ? "A%02d" : "P%02d", n <= 11 ? n : n - 11);
    return buf;
}
} // namespace

CDeviceAnalogIN::CDeviceAnalogIN(plat::Window* mainWindow, QWidget* parent)
    : CDevicePage(mainWindow, parent) {
    AddGroup("Analog Sensor Setup", QRect(4, 0, 520, 340));
    AddText("Upper Limit", 196, 16, 90);
    AddText("Lower Limit", 296, 16, 90);
    AddText("Start Zero", 396, 16, 90);
    for (int n = 0; n < SensorInputs; ++n) {
        const Row& r = Rows[n];
        const int y = 40 + n * 32;
        AddText(n < 8 ? ("Analog Sensor " + std::to_string(n + 1)).c_str() : "Humidity Sensor", 14, y, 140);
        AddSetButton(r.set, 160, y);
        for (const auto& [id, x] :
             {std::pair{r.upper, 196}, std::pair{r.lower, 296}, std::pair{r.zero, 396}}) {
            // Five characters is also the width of each value in a sensor reply, so a value read
            // from the logger fits its field whole.
            AddControl(id, new QLineEdit, QRect(x, y, 90, 24))->setMaxLength(5);
        }
        OnCommand(r.set, [this, n] { SendSensorSetting(n); });
        OnNotify(r.upper, plat::Notify::KillFocus, [this, n] { OnKillFocusUpperLimit(n); });
        OnNotify(r.lower, plat::Notify::KillFocus, [this, n] { OnKillFocusLowerLimit(n); });
        OnNotify(r.zero, plat::Notify::KillFocus, [this, n] { OnKillFocusStartZero(n); });
    }
    // The humidity row is written by the calibration and by replies only.
    const Row& humidity = Rows[8];
    for (int id : {humidity.upper, humidity.lower, humidity.zero})
        EnableItem(id, false);
    ShowItem(humidity.set, false);

    AddGroup("Humidity Sensor Setup", QRect(534, 0, 360, 110));
    AddSetButton(IDC_AIN_CALIBRATE, 544, 30);
    AddText("Auto Calibration", 576, 30, 110);
    AddControl(IDC_AIN_HUMIDITY_CHANNEL, new QComboBox, QRect(544, 66, 100, 24));
    AddControl(IDC_AIN_ACTUAL_HUMIDITY, new QLineEdit, QRect(654, 66, 100, 24));
    AddText("(RH)", 760, 66, 40);
    auto* channel = ItemAs<QComboBox>(IDC_AIN_HUMIDITY_CHANNEL);
    for (int n = 1; n <= 11; ++n)
        channel->addItem(QString::fromStdString(Channel(n)));
    channel->setCurrentIndex(-1);
    OnCommand(IDC_AIN_CALIBRATE, [this] { OnBnClickedCalibrateHumidity(); });

    AddGroup("LED Display Setup", QRect(534, 116, 360, 170));
    AddText("Channel", 640, 132, 80);
    for (int k = 0; k < 4; ++k) {
        const int y = 156 + k * 32;
        AddText(("LED " + std::to_string(k + 1) + ":").c_str(), 544, y, 50);
        AddSetButton(LedButtons[k], 600, y);
        auto* combo = AddControl(LedCombos[k], new QComboBox, QRect(640, y, 140, 24));
        // Disable takes index 0, so a channel's index equals its number and can be sent as it is:
        // A01 is 1, P01 is 12.
        combo->addItem(QStringLiteral("Disable"));
        for (int n = 1; n <= 19; ++n)
            combo->addItem(QString::fromStdString(Channel(n)));
        combo->setCurrentIndex(-1);
        OnCommand(LedButtons[k], [this, k] { SendLedSetting(k); });
    }
}

// Leaves the typed reference humidity and m_previous alone, so a calibration under way can still
// restore its scale.
void CDeviceAnalogIN::ClearPage() {
    for (const Row& r : Rows)
        for (int id : {r.upper, r.lower, r.zero})
            SetItemText(id, "");
    for (int combo : LedCombos)
        ItemAs<QComboBox>(combo)->setCurrentIndex(-1);
    ItemAs<QComboBox>(IDC_AIN_HUMIDITY_CHANNEL)->setCurrentIndex(-1);
}

void CDeviceAnalogIN::ParseSensorReply(const std::string& reply) {
    for (int n = 0; n < SensorInputs; ++n) {
        const std::string value = GetReplyField(reply, "AIN" + std::to_string(n + 1) + ":");
        // Three five-character values and two separators make 17 characters, with values at
        // offsets 0, 6 and 12. A field of another length leaves the row as it was.
        if (value.size() != 17)
            continue;
        SetItemText(Rows[n].upper, value.substr(0, 5));
        SetItemText(Rows[n].lower, value.substr(6, 5));
        SetItemText(Rows[n].zero, value.substr(12, 5));
    }
}

void CDeviceAnalogIN::ParseDpsReply(const std::string& reply) {
    for (int k = 0; k < 4; ++k) {
        int at = -1;
        const std::string value = GetReplyField(reply, "DPS" + std::to_string(k + 1) + ":", 0, &at);
        // A label that is not found, or a reply cut off before the ';', leaves this display's
        // choice as it was.
        if (at < 0 || reply.find(';', static_cast<std::size_t>(at)) == std::string::npos)
            continue;
        auto* combo = ItemAs<QComboBox>(LedCombos[k]);
        // The first two characters are the list index: "13" selects P02. Text that is no number
        // reads as 0, which is Disable; a code past the list's end shows no choice.
        const int code = std::atoi(value.substr(0, 2).c_str());
        combo->setCurrentIndex(code >= 0 && code < combo->count() ? code : -1);
    }
}

// The values are read from the controls, so the calibration has to put its scale into the fields
// before calling this. Row 0 sends the setup code followed by "#AIN1:upper,lower,zero#".
void CDeviceAnalogIN::SendSensorSetting(int row) {
    const Row& r = Rows[row];
    const std::string upper = GetItemText(r.upper), lower = GetItemText(r.lower), zero = GetItemText(r.zero);
    if (upper.empty() || lower.empty() || zero.empty()) {
        Refuse("Please fill in Value!");
        return;
    }
    // A value the focus rules refused has been emptied; one typed past them is not sent either.
    for (const std::string& value : {upper, lower, zero})
        if (CheckNumberText(value) == -1 || FormatAlertValue(value) == "B" || value.size() > 6) {
            Refuse("Analog Sensor " + std::to_string(row + 1) + ": the value \"" + value +
                   "\" is not a number of at most five characters.");
            return;
        }
    // The calibration's first setting goes out under its own command id; the corrected or restored
    // scale later goes as 12058, like an ordinary setting.
    const bool first = row == 8 && m_calibrationFlag == 1;
    SendCommand(first ? CMD_CALIBRATION : 12050 + row, CSetupCodes::SetupCode() + "#AIN" +
                                                           std::to_string(row + 1) + ":" + upper + "," +
                                                           lower + "," + zero + "#");
}

void CDeviceAnalogIN::SendLedSetting(int led) {
    auto* combo = ItemAs<QComboBox>(LedCombos[led]);
    // A combo without a choice has index -1; this check keeps that out of the two-digit code
    // below.
    if (combo->currentText().isEmpty()) {
        Refuse("Channel is empty.");
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "#DPS%d:%02d#", led + 1, combo->currentIndex());
    SendCommand(12080 + led, CSetupCodes::SetupCode() + text);
}

void CDeviceAnalogIN::SetHumidityRow(const std::string& upper, const std::string& lower,
                                     const std::string& zero) {
    SetItemText(Rows[8].upper, upper);
    SetItemText(Rows[8].lower, lower);
    SetItemText(Rows[8].zero, zero);
}

void CDeviceAnalogIN::OnBnClickedCalibrateHumidity() {
    if (GetItemText(IDC_AIN_HUMIDITY_CHANNEL).empty()) {
        Refuse("Please select Analog Channel for Actual Humidity.");
        return;
    }
    if (GetItemText(IDC_AIN_ACTUAL_HUMIDITY).empty()) {
        Refuse("Please fill in Actual Humidity.");
        return;
    }
    // The old scale must be copied before SetHumidityRow overwrites the fields, because a refused
    // setting and a failed reading both restore from m_previous.
    const Row& h = Rows[8];
    m_previous[0] = GetItemText(h.upper);
    m_previous[1] = GetItemText(h.lower);
    m_previous[2] = GetItemText(h.zero);
    // Without the scale read first, a failed calibration could not give the logger its scale back.
    for (const std::string& value : m_previous)
        if (value.empty()) {
            Refuse("Read the sensor inputs first (Check): the humidity sensor's scale is put back if the "
                   "calibration fails.");
            return;
        }
    // The factor is later computed as actual * 100 / raw, so the raw reading has to be taken under
    // this 100.0 scale.
    SetHumidityRow("100.0", "0.000", "0.000");
    m_calibrating = true;
    m_calibrationFlag = 1;
    SendSensorSetting(8);
    m_calibrationFlag = 0;
}

// Unlike OnCalibrationSetReply, this also sends the saved scale, because the logger has been given
// the 100.0 one. Clearing m_calibrating first keeps later replies from being taken for calibration
// answers.
void CDeviceAnalogIN::RestoreHumidityScale() {
    m_calibrating = false;
    SetHumidityRow(m_previous[0], m_previous[1], m_previous[2]);
    SendSensorSetting(8);
}

void CDeviceAnalogIN::OnCalibrationSetReply(const std::string&) {
    // The logger kept its scale: nothing to put back, and its readings mean nothing for the factor.
    if (!m_calibrating)
        return;
    m_calibrating = false;
    SetHumidityRow(m_previous[0], m_previous[1], m_previous[2]);
}

void CDeviceAnalogIN::OnCalibrationStatusReply(const std::string& reply) {
    if (!m_calibrating)
        return;
    std::string channel = GetItemText(IDC_AIN_HUMIDITY_CHANNEL);
    // The choice can have been emptied since the click, for instance by ClearPage; A09 is read
    // then.
    if (channel.empty())
        channel = "A09";
    int at = -1;
    const std::string value = GetReplyField(reply, channel + ":", 0, &at);
    // A status reply without the channel restores the scale with no error message, unlike the
    // failures below.
    if (at < 0) {
        RestoreHumidityScale();
        return;
    }
    const double raw = std::strtod(value.c_str(), nullptr);
    auto fail = [&] {
        plat::MessageBox(this, CalibrationError, "Error", plat::MB_OK | plat::MB_ICONERROR);
        RestoreHumidityScale();
    };
    // The negated test also catches NaN. Text without a number reads as 0 and fails too, which
    // keeps zero out of the division below.
    if (!(raw > 0) || raw > 170) {
        fail();
        return;
    }
    const double actual = std::strtod(GetItemText(IDC_AIN_ACTUAL_HUMIDITY).c_str(), nullptr);
    char buf[64];
    // A reference of 55 with a raw reading of 50 gives 55 * 100 / 50 = 110 as the new upper limit.
    std::snprintf(buf, sizeof buf, "%f", actual * 100 / raw);
    const std::string v = FormatAlertValue(buf);
    // A result above 170 counts as a failure as well: reference 90 with raw reading 50 gives 180.
    if (v == "F" || v == "B" || AlertNumber(v) > 170) {
        fail();
        return;
    }
    m_calibrating = false;
    SetHumidityRow(v, "0.000", "0.000");
    // Leaves a gap before the next command; the thread handling the reply is blocked for these 20
    // ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SendSensorSetting(8);
}

// The page only says which field was left; the shared AlertFields rule does the checking and
// reaches the row's three fields through their ids.
void CDeviceAnalogIN::OnKillFocusUpperLimit(int row) {
    const Row& r = Rows[row];
    AlertFields::OnKillFocusScale(*this, AlertFields::Scale::Upper, r.upper, r.lower, r.zero);
}

void CDeviceAnalogIN::OnKillFocusLowerLimit(int row) {
    const Row& r = Rows[row];
    AlertFields::OnKillFocusScale(*this, AlertFields::Scale::Lower, r.upper, r.lower, r.zero);
}

void CDeviceAnalogIN::OnKillFocusStartZero(int row) {
    const Row& r = Rows[row];
    AlertFields::OnKillFocusScale(*this, AlertFields::Scale::Zero, r.upper, r.lower, r.zero);
}
