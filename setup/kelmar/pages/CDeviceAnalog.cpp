/*
 * Shows and sets the alarm settings of the analog channels: mapping, mode, two pairs of high and
 * low levels and a delay. The constructor builds one line of controls per channel from the Rows
 * table and ties their events to the handlers. ParseAnalogReply fills the controls from a logger
 * reply, and SendAlarmSetting turns one line back into a command. Both use the combo index as the
 * protocol code, so the order of the combo entries is part of the protocol.
 */
#include "setup/kelmar/pages/CDeviceAnalog.h"

#include "setup/common/AlertFields.h"
#include "setup/common/AlertValue.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>

// Control ids per channel, index 0 being A01. They follow no formula that holds for every row, the
// first row being the exception, so they are looked up here rather than computed.
const CDeviceAnalog::Row CDeviceAnalog::Rows[AnalogChannels] = {
    {1074, 1075, 1076, 1026, 1027, 1051, 1120, 1131}, {1079, 1077, 1078, 1028, 1029, 1121, 1132, 1142},
    {1082, 1080, 1081, 1030, 1031, 1122, 1133, 1143}, {1085, 1083, 1084, 1032, 1033, 1123, 1134, 1144},
    {1088, 1086, 1087, 1034, 1035, 1124, 1135, 1145}, {1091, 1089, 1090, 1036, 1037, 1125, 1136, 1146},
    {1094, 1092, 1093, 1038, 1039, 1126, 1137, 1147}, {1097, 1095, 1096, 1040, 1041, 1127, 1138, 1148},
    {1100, 1098, 1099, 1042, 1043, 1128, 1139, 1149}, {1103, 1101, 1102, 1044, 1045, 1129, 1140, 1150},
    {1106, 1104, 1105, 1046, 1047, 1130, 1141, 1151}};

namespace {
std::string Format(const char* format, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}
} // namespace

CDeviceAnalog::CDeviceAnalog(plat::Window* mainWindow, QWidget* parent) : CDevicePage(mainWindow, parent) {
    AddGroup("Analog Channel Alarm Setup", QRect(4, 0, 892, 410));
    const char* heads[] = {
        "Channel Mapping",       "Alarm-Mode",           "1st High\nAlert Level", "1st Low\nAlert Level",
        "2nd High\nAlert Level", "2nd Low\nAlert Level", "Alarm\nDelay Time"};
    // The first two columns hold the combos; the five edits below take theirs from columns[e + 2],
    // so the order here must match that of the edits array.
    const int columns[] = {186, 356, 476, 556, 636, 716, 796};
    for (int c = 0; c < 7; ++c)
        AddLabel(heads[c], QRect(columns[c], 16, c < 2 ? 160 : 78, 34))->setWordWrap(true);
    for (int n = 0; n < AnalogChannels; ++n) {
        const Row& r = Rows[n];
        const int y = 52 + n * 32;
        // The temporary strings live until the AddText call ends, so passing their c_str() is
        // valid for the length of that call. The extra blanks before "(A0" keep one-digit channels
        // in line with the others.
        AddText(
            n < 9
                ? ("Analog Channel  " + std::to_string(n + 1) + "    (A0" + std::to_string(n + 1) + ")")
                      .c_str()
                : ("Analog Channel  " + std::to_string(n + 1) + " (A" + std::to_string(n + 1) + ")").c_str(),
            10, y, 150);
        AddSetButton(r.set, 156, y);
        AddControl(r.mapping, new QComboBox, QRect(186, y, 160, 24));
        AddControl(r.mode, new QComboBox, QRect(356, y, 110, 24));
        const int edits[] = {r.high1, r.low1, r.high2, r.low2, r.delay};
        for (int e = 0; e < 5; ++e) {
            auto* edit = AddControl(edits[e], new QLineEdit, QRect(columns[e + 2], y, 72, 24));
            // The fifth edit is the delay with four digits; the alert levels take five characters.
            edit->setMaxLength(e == 4 ? 4 : 5);
        }
        // The low values open once their high value is typed.
        EnableItem(r.low1, false);
        EnableItem(r.low2, false);
        OnCommand(r.set, [this, n] { SendAlarmSetting(n); });
        // Both levels share the same handlers, each working on its own high and low edit. Changing
        // or leaving one pair does not involve the other.
        for (const auto& pair : {std::pair{r.high1, r.low1}, std::pair{r.high2, r.low2}}) {
            // Plain copies: lambdas of every compiler the build takes can capture them.
            const auto high = pair.first;
            const auto low = pair.second;
            OnNotify(high, plat::Notify::EditChange, [this, high, low] { OnChangeAlertHigh(high, low); });
            OnNotify(high, plat::Notify::KillFocus, [this, high, low] { OnKillFocusAlertHigh(high, low); });
            OnNotify(low, plat::Notify::KillFocus, [this, high, low] { OnKillFocusAlertLow(high, low); });
        }
        // Padding waits until the focus leaves, so it does not disturb the user's typing.
        OnNotify(r.delay, plat::Notify::KillFocus, [this, n] { NormaliseAlarmDelay(n); });
    }
    InitPageControls();
}

// An entry's position is its mapping code: 0 is Disable, 1 to 8 the analog sensors, 9 humidity, 10
// and 11 temperature, up to 19 for "Modbus ZAD19". A new entry in the middle would shift the codes
// after it.
std::vector<std::string> CDeviceAnalog::MappingEntries(const std::string& model) {
    std::vector<std::string> entries = {"Disable"};
    for (int s = 1; s <= 8; ++s)
        entries.push_back("Analog Sensor " + std::to_string(s));
    entries.push_back("Humidity Sensor");
    entries.push_back("Temperature Sensor 1");
    entries.push_back("Temperature Sensor 2");
    // For "Kelmar-B" codes 12 to 17 become "Temperature Sensor 3" to "Temperature Sensor 8" (12 -
    // 9 = 3); other models show "Modbus ZAD12" to "Modbus ZAD17".
    for (int s = 12; s <= 17; ++s)
        entries.push_back(model == "Kelmar-B" ? "Temperature Sensor " + std::to_string(s - 9)
                                              : "Modbus ZAD" + std::to_string(s));
    entries.push_back("Modbus ZAD18");
    entries.push_back("Modbus ZAD19");
    return entries;
}

void CDeviceAnalog::FillMapping(int comboId) {
    auto* combo = ItemAs<QComboBox>(comboId);
    combo->clear();
    for (const std::string& entry : MappingEntries(m_modelName))
        combo->addItem(QString::fromStdString(entry));
    // Qt selects the first entry added to an empty combo; -1 undoes this, so that "Disable" does
    // not look like a setting read from the logger.
    combo->setCurrentIndex(-1);
}

void CDeviceAnalog::InitPageControls() {
    for (const Row& r : Rows) {
        FillMapping(r.mapping);
        auto* mode = ItemAs<QComboBox>(r.mode);
        mode->clear();
        // The positions are the mode codes 0, 1 and 2 that are sent and read.
        mode->addItems({QStringLiteral("Disable"), QStringLiteral("Enable 1st Level"),
                        QStringLiteral("Enable 1st 2nd Levels")});
        mode->setCurrentIndex(-1);
    }
}

// Clears the selections and texts but keeps the combo entries, so the page can be filled again
// without InitPageControls.
void CDeviceAnalog::ClearPage() {
    for (const Row& r : Rows) {
        ItemAs<QComboBox>(r.mapping)->setCurrentIndex(-1);
        ItemAs<QComboBox>(r.mode)->setCurrentIndex(-1);
        for (int id : {r.high1, r.low1, r.high2, r.low2, r.delay})
            SetItemText(id, "");
    }
}

void CDeviceAnalog::ParseAnalogReply(const std::string& reply) {
    // Each search starts where the last field was found, so the fields are expected in channel
    // order. A missing channel leaves the start where it was.
    int start = 0;
    for (int n = 0; n < AnalogChannels; ++n) {
        const Row& r = Rows[n];
        // The entries depend on m_modelName, so they are rebuilt for the current model before a
        // code is selected.
        FillMapping(r.mapping);
        int at = -1;
        const std::string value = GetReplyField(reply, Format("AD%02d:", n + 1), start, &at);
        if (at < 0)
            continue;
        start = at;
        if (value.empty())
            continue;
        // Cuts a fixed-width piece out of the value. The test on from is needed because substr
        // throws when the start lies beyond the end; a short value gives empty pieces instead.
        auto part = [&](std::size_t from, std::size_t width) {
            return from < value.size() ? value.substr(from, width) : std::string();
        };
        auto* mapping = ItemAs<QComboBox>(r.mapping);
        const int code = std::atoi(part(0, 2).c_str());
        // A code without an entry shows no selection instead of a wrong sensor.
        mapping->setCurrentIndex(code >= 0 && code < mapping->count() ? code : -1);
        auto* mode = ItemAs<QComboBox>(r.mode);
        const int modeCode = std::atoi(part(3, 1).c_str());
        // atoi turns an empty piece into 0, which would show as "Disable", so a missing mode is
        // tested first.
        mode->setCurrentIndex(part(3, 1).empty() || modeCode >= mode->count() ? -1 : modeCode);
        // The offsets skip the commas: "03,1,045.0,010.0,0030,050.0,005.0" has the first high
        // level at 5, the first low at 11, the delay at 17, the second high at 22 and the second
        // low at 28.
        SetItemText(r.high1, part(5, 5));
        SetItemText(r.low1, part(11, 5));
        SetItemText(r.delay, part(17, 4));
        SetItemText(r.high2, part(22, 5));
        SetItemText(r.low2, part(28, 5));
    }
}

void CDeviceAnalog::OnChangeAlertHigh(int highId, int lowId) {
    AlertFields::OnChangeHigh(*this, highId, lowId);
}

void CDeviceAnalog::OnKillFocusAlertHigh(int highId, int lowId) {
    AlertFields::OnKillFocusHigh(*this, highId, lowId);
}

void CDeviceAnalog::OnKillFocusAlertLow(int highId, int lowId) {
    AlertFields::OnKillFocusLow(*this, highId, lowId);
}

// Pads a typed delay to the four digits that SendAlarmSetting demands: "30" becomes "0030". An
// empty edit stays empty, and a refused text stays as typed.
void CDeviceAnalog::NormaliseAlarmDelay(int channel) {
    const int id = Rows[channel].delay;
    const std::string text = GetItemText(id);
    if (text.empty())
        return;
    // The point and the minus sign are ruled out separately, as a delay is a whole number without
    // a sign.
    if (text.find_first_of(".-") != std::string::npos || CheckNumberText(text) == -1) {
        Refuse("Analog Channel " + std::to_string(channel + 1) + " Alarm Delay Time must be digits only.");
        return;
    }
    if (text.size() < 4)
        SetItemText(id, std::string(4 - text.size(), '0') + text);
}

void CDeviceAnalog::SendAlarmSetting(int channel) {
    const Row& r = Rows[channel];
    const int mapping = ItemAs<QComboBox>(r.mapping)->currentIndex();
    const int mode = ItemAs<QComboBox>(r.mode)->currentIndex();
    // An index of -1 means nothing is selected, and it must not reach the command as a code.
    if (mapping < 0 || mode < 0) {
        Refuse("Please Select Alarm Map /Model.");
        return;
    }
    const std::string high1 = GetItemText(r.high1), low1 = GetItemText(r.low1);
    const std::string high2 = GetItemText(r.high2), low2 = GetItemText(r.low2);
    // Both levels are required even when the mode is "Disable" or first level only, because the
    // command carries the four values in every mode.
    if (high1.empty() || low1.empty() || high2.empty() || low2.empty()) {
        Refuse("Please fill in Alarm Value.");
        return;
    }
    const std::string delay = GetItemText(r.delay);
    if (delay.empty()) {
        Refuse("Please fill in Alarm Delay Time.");
        return;
    }
    // A value the focus rules refused is still in its edit as typed: it is not sent.
    for (const std::string& value : {high1, low1, high2, low2})
        if (CheckNumberText(value) == -1 || FormatAlertValue(value) == "B" || value.size() > 6) {
            Refuse("Analog Channel " + std::to_string(channel + 1) + ": the alert value \"" + value +
                   "\" is not a number of at most five characters.");
            return;
        }
    // A delay of "30" is refused here unless NormaliseAlarmDelay has already padded it.
    // ParseAnalogReply, too, reads the delay as four characters.
    if (delay.size() != 4 || delay.find_first_not_of("0123456789") != std::string::npos) {
        Refuse("Analog Channel " + std::to_string(channel + 1) + " Alarm Delay Time must be digits only.");
        return;
    }
    char text[128];
    // The delay stands between the two levels, in the order ParseAnalogReply reads. Channel 0 with
    // mapping 3 and mode 1 gives, for example, "#AD01:03,1,045.0,010.0,0030,050.0,005.0#".
    std::snprintf(text, sizeof text, "#AD%02d:%02d,%d,%s,%s,%s,%s,%s#", channel + 1, mapping, mode,
                  high1.c_str(), low1.c_str(), delay.c_str(), high2.c_str(), low2.c_str());
    // The command id tells the channels apart: 12000 for A01, 12001 for A02 and so on.
    SendCommand(12000 + channel, CSetupCodes::SetupCode() + text);
}
