/*
 * Turns the choices and numbers on a page of register rows, two serial ports and a hidden
 * transducer group into "#word:values#" commands, and puts replies back into the same controls. A
 * combo box choice travels as its position in the list, in both directions, so the item order set
 * in FillLists is part of the protocol. The send methods read the controls when clicked and either
 * refuse incomplete input or pass the command on with its request id. Handlers for lost focus
 * bring typed numbers to the fixed widths that the reply parser also counts on.
 */
#include "setup/kelmar/pages/CDeviceModbusMeter.h"

#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "shared/util/Digits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cstdio>
#include <cstdlib>

namespace {
// Bauds and Rs485Delays are paired by index, so "9600" at index 3 belongs to the delay "19". The
// texts must also equal the items of the RS485 baud list, because the lookup compares strings.
const char* const Bauds[] = {"1200", "2400", "4800", "9600", "19200"};
const char* const Rs485Delays[] = {"154", "78", "39", "19", "11"};

// Guards against a short reply: substr throws when the start lies past the end, so that case gives
// an empty string. A field cut off in the middle gives what is left of it.
std::string Part(const std::string& value, std::size_t from, std::size_t width) {
    return from < value.size() ? value.substr(from, width) : std::string();
}

} // namespace

CDeviceModbusMeter::CDeviceModbusMeter(plat::Window* mainWindow, QWidget* parent)
    : CDevicePage(mainWindow, parent) {
    // The maximum length matches the width to which the focus handlers pad, 3 or 5. The validator
    // admits an empty box, so a missing number has to be caught when sending.
    auto digits = [this](int id, int length, const QRect& rect) {
        auto* edit = AddControl(id, new QLineEdit, rect);
        edit->setMaxLength(length);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    };
    const char* groups[] = {"Floating Point Data Registers", "Integer  Data Registers"};
    for (int g = 0; g < 2; ++g) {
        const int x = 4 + g * 446;
        AddGroup(groups[g], QRect(x, 0, 440, 300));
        AddText("Mapped Channel", x + 8, 16, 100);
        // The meter type's texts are the longest of a row: its box takes the room the others spare.
        AddText("SADR", x + 108, 16, 50);
        AddText("Data ADR", x + 158, 16, 60);
        AddText("Data Type", x + 220, 16, 56);
        AddText("Modbus Meter Type", x + 276, 16, 158);
        for (int r = 0; r < 8; ++r) {
            const Row row = g == 0 ? FloatRow(r) : IntegerRow(r);
            const int y = 40 + r * 32;
            char label[16];
            // The labels count on from different starts: ZAD12 to ZAD19 for the floating point
            // rows, ZP05 to ZP12 for the integer rows. The numbers in the commands run from 1 to 8
            // instead.
            std::snprintf(label, sizeof label, g == 0 ? "ZAD%02d" : "ZP%02d", g == 0 ? 12 + r : 5 + r);
            AddText(label, x + 8, y, 60);
            AddSetButton(row.set, x + 76, y);
            digits(row.slave, 3, QRect(x + 108, y, 44, 24));
            digits(row.address, 5, QRect(x + 158, y, 56, 24));
            AddControl(row.type, new QComboBox, QRect(x + 220, y, 50, 24));
            AddControl(row.meter, new QComboBox, QRect(x + 276, y, 158, 24));
            // The group, row number and control ids are captured by value, as the loop variables
            // are gone by the time a handler runs.
            OnCommand(row.set, [this, g, r] { g == 0 ? SendFloatRegister(r) : SendIntegerRegister(r); });
            OnNotify(row.slave, plat::Notify::KillFocus, [this, row] { NormaliseSlaveAddress(row.slave); });
            OnNotify(row.address, plat::Notify::KillFocus,
                     [this, row] { NormaliseDataAddress(row.address); });
        }
    }
    AddGroup("RS232 Modbus Meter", QRect(4, 306, 440, 132));
    AddControl(IDC_MB_232_SETUP, new QPushButton(QStringLiteral("Communication Setup")),
               QRect(14, 326, 150, 26));
    AddText("Baud Rate", 170, 328, 64);
    AddControl(IDC_MB_232_BAUD, new QComboBox, QRect(234, 326, 80, 24));
    AddText("Parity", 320, 328, 44);
    AddControl(IDC_MB_232_PARITY, new QComboBox, QRect(364, 326, 72, 24));
    AddControl(IDC_MB_232_SEND_COMMAND, new QPushButton(QStringLiteral("Modbus Command")),
               QRect(14, 364, 150, 26));
    AddControl(IDC_MB_232_COMMAND, new QComboBox, QRect(170, 364, 200, 24));
    // The long command names need the second row's width: the delay goes to a row of its own.
    AddGroup("RS485 Modbus Meter", QRect(450, 306, 440, 132));
    AddControl(IDC_MB_485_SETUP, new QPushButton(QStringLiteral("Communication Setup")),
               QRect(460, 326, 150, 26));
    AddText("Baud Rate", 614, 328, 60);
    AddControl(IDC_MB_485_BAUD, new QComboBox, QRect(674, 326, 70, 24));
    AddText("Parity", 748, 328, 40);
    AddControl(IDC_MB_485_PARITY, new QComboBox, QRect(788, 326, 70, 24));
    AddText("Delay Time (ms)", 614, 400, 100);
    digits(IDC_MB_485_DELAY, 3, QRect(714, 400, 50, 24));
    AddControl(IDC_MB_485_SEND_COMMAND, new QPushButton(QStringLiteral("Modbus Command")),
               QRect(460, 364, 150, 26));
    AddControl(IDC_MB_485_COMMAND, new QComboBox, QRect(614, 364, 190, 24));
    // The power transducer group is held: built and filled by replies, never shown.
    AddControl(IDC_MB_SET_TYPE, new QPushButton(QStringLiteral("Type")));
    AddControl(IDC_MB_TYPE, new QComboBox);
    AddControl(IDC_MB_SET_VOLTAGE, new QPushButton(QStringLiteral("Voltage")));
    AddControl(IDC_MB_VOLTAGE, new QLineEdit)->setMaxLength(5);
    AddControl(IDC_MB_SET_CURRENT, new QPushButton(QStringLiteral("Current")));
    AddControl(IDC_MB_CURRENT, new QLineEdit)->setMaxLength(5);
    // Hidden controls still exist under their ids, so the reply parser and the send methods can
    // use them without a special case.
    for (int id : {IDC_MB_SET_TYPE, IDC_MB_TYPE, IDC_MB_SET_VOLTAGE, IDC_MB_VOLTAGE, IDC_MB_SET_CURRENT,
                   IDC_MB_CURRENT})
        ShowItem(id, false);

    OnCommand(IDC_MB_232_SETUP, [this] { SendRs232Setup(); });
    OnCommand(IDC_MB_232_SEND_COMMAND, [this] { SendRs232Command(); });
    OnCommand(IDC_MB_485_SETUP, [this] { SendRs485Setup(); });
    OnCommand(IDC_MB_485_SEND_COMMAND, [this] { SendRs485Command(); });
    OnCommand(IDC_MB_SET_TYPE, [this] { SendTransducerType(); });
    OnCommand(IDC_MB_SET_VOLTAGE, [this] { SendTransducerVoltage(); });
    OnCommand(IDC_MB_SET_CURRENT, [this] { SendTransducerCurrent(); });
    OnNotify(IDC_MB_485_BAUD, plat::Notify::SelChange, [this] { OnSelectRs485Baud(); });
    OnNotify(IDC_MB_485_DELAY, plat::Notify::KillFocus, [this] { NormaliseRs485Delay(); });
    for (int id : {IDC_MB_VOLTAGE, IDC_MB_CURRENT})
        OnNotify(id, plat::Notify::KillFocus, [this, id] { NormaliseTransducerValue(id); });
    // The lists are filled last because FillLists looks up the combo boxes by id and uses them at
    // once; they all have to exist by then.
    FillLists();
}

void CDeviceModbusMeter::FillLists() {
    auto fill = [this](int id, std::initializer_list<const char*> items) {
        auto* combo = ItemAs<QComboBox>(id);
        combo->clear();
        for (const char* item : items)
            combo->addItem(QString::fromLatin1(item));
        // Qt selects the first item added to an empty combo box. Going back to -1 keeps "nothing
        // chosen" distinct from item 0, which the send methods depend on to refuse a missing
        // choice.
        combo->setCurrentIndex(-1);
    };
    for (int r = 0; r < 8; ++r) {
        // Here the item text equals its position, so the number shown is the number sent. The
        // floating point rows stop at 6 and the integer rows at 8; a reply with type 7 for a
        // floating point row leaves its box without a choice.
        fill(FloatRow(r).type, {"0", "1", "2", "3", "4", "5", "6"});
        fill(IntegerRow(r).type, {"0", "1", "2", "3", "4", "5", "6", "7", "8"});
        for (int meter : {FloatRow(r).meter, IntegerRow(r).meter})
            fill(meter, {"No Meter Connection", "RS485 Modbus Meter", "RS232 Modbus Meter"});
    }
    for (int id : {IDC_MB_232_BAUD, IDC_MB_485_BAUD})
        fill(id, {"1200", "2400", "4800", "9600", "19200"});
    for (int id : {IDC_MB_232_PARITY, IDC_MB_485_PARITY})
        fill(id, {"NONE", "ODD ", "EVEN"});
    // Positions in the two command lists are the command numbers on the wire, and the lists differ
    // from index 4 on. Inserting an item in the middle would change the meaning of those after it.
    fill(IDC_MB_232_COMMAND, {"Disconnect RS232", "PLC Protocol", "Modbus-RS232_03", "Modbus-RS232_04",
                              "ABB Flow Meter #1", "ABB Flow Meter #2"});
    fill(IDC_MB_485_COMMAND,
         {"Disconnect RS485", "PLC Protocol", "Modbus-RS485_03", "Modbus-RS485_04", "MF Gas Flow Meter",
          "ABB Flow Meter", "Ultrasonic Water Meter #1", "Ultrasonic Water Meter #2"});
    fill(IDC_MB_TYPE, {"Disable", "PX-WN71", "PX-WN72", "PX-WN73", "PX-WN74", "PX-WB75"});
}

void CDeviceModbusMeter::ClearPage() {
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->setCurrentIndex(-1);
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->clear();
}

// Leading zeros do no harm, so "03" selects item 3. An empty text or a number beyond the list
// clears the choice rather than keeping an old one that the reply did not confirm.
void CDeviceModbusMeter::SelectNumber(int comboId, const std::string& number) {
    auto* combo = ItemAs<QComboBox>(comboId);
    const int index = number.empty() ? -1 : std::atoi(number.c_str());
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Fields are looked up independently, so a reply may carry just some of them, and the controls of
// a field that isn't found keep what they show. The position in "at" tells a missing field from
// one that is present but empty; the latter clears its control.
void CDeviceModbusMeter::ParseModbusReply(const std::string& reply) {
    int at = -1;
    std::string value = GetReplyField(reply, "RS232B:", 0, &at);
    // The exact length makes the fixed offsets valid. "3,0,02" selects item 3 (9600), item 0
    // (NONE) and command 2 (Modbus-RS232_03); a value of another length is ignored as a whole.
    if (at >= 0 && value.size() == 6) {
        SelectNumber(IDC_MB_232_BAUD, value.substr(0, 1));
        SelectNumber(IDC_MB_232_PARITY, value.substr(2, 1));
        SelectNumber(IDC_MB_232_COMMAND, value.substr(4, 2));
    }
    value = GetReplyField(reply, "RS45B:", 0, &at);
    if (at >= 0) {
        // The layout is baud, parity and a three-digit delay, as in "3,0,019". The RS485 command
        // is not part of it and comes in its own field, MR45X.
        SelectNumber(IDC_MB_485_BAUD, Part(value, 0, 1));
        SelectNumber(IDC_MB_485_PARITY, Part(value, 2, 1));
        SetItemText(IDC_MB_485_DELAY, Part(value, 4, 3));
    }
    value = GetReplyField(reply, "YB:", 0, &at);
    if (at >= 0)
        SelectNumber(IDC_MB_TYPE, value);
    value = GetReplyField(reply, "YV:", 0, &at);
    if (at >= 0)
        SetItemText(IDC_MB_VOLTAGE, value);
    value = GetReplyField(reply, "YA:", 0, &at);
    if (at >= 0)
        SetItemText(IDC_MB_CURRENT, value);
    value = GetReplyField(reply, "MR45X:", 0, &at);
    if (at >= 0)
        SelectNumber(IDC_MB_485_COMMAND, value);
    for (int n = 1; n <= 8; ++n)
        for (const auto& [key, row] :
             {std::pair{"ZDAD", FloatRow(n - 1)}, std::pair{"ZDPU", IntegerRow(n - 1)}}) {
            // The register rows are tested by value, not by position: an empty field counts as
            // absent and leaves the row alone. In "001,00100,3,1" the slave starts at offset 0,
            // the address at 4, the type at 10 and the meter at 12, which holds only while the
            // first two are padded to 3 and 5 digits.
            value = GetReplyField(reply, key + std::to_string(n) + ":");
            if (value.empty())
                continue;
            SetItemText(row.slave, Part(value, 0, 3));
            SetItemText(row.address, Part(value, 4, 5));
            SelectNumber(row.type, Part(value, 10, 1));
            SelectNumber(row.meter, Part(value, 12, 1));
        }
}

// Builds one register command from a row's four controls. With word "ZDAD", number 1, slave 001,
// address 00100, type 3 and meter choice 1, the part after the setup code is
// "#ZDAD1:001,00100,3,1#". The two numbers go out just as they stand in the boxes, so their
// padding comes from the focus handlers.
void CDeviceModbusMeter::SendRegister(const Row& row, const char* word, int number, int id) {
    const std::string slave = GetItemText(row.slave), address = GetItemText(row.address);
    const int type = ItemAs<QComboBox>(row.type)->currentIndex();
    const int meter = ItemAs<QComboBox>(row.meter)->currentIndex();
    // An empty field or a missing choice would go out as ",,-1,-1", which sets nothing sensible.
    if (!AllDigits(slave) || !AllDigits(address) || type < 0 || meter < 0) {
        Refuse(std::string(word) + std::to_string(number) +
               ": fill in SADR and Data ADR and choose the Data Type and the Modbus Meter Type.");
        return;
    }
    SendCommand(id, CSetupCodes::SetupCode() + "#" + word + std::to_string(number) + ":" + slave + "," +
                        address + "," + std::to_string(type) + "," + std::to_string(meter) + "#");
}

void CDeviceModbusMeter::SendFloatRegister(int row) {
    // Rows count from 0 and registers from 1, so row 0 is ZDAD1 under request id 14001. The
    // integer rows start at 14050, which keeps the two id ranges apart.
    SendRegister(FloatRow(row), "ZDAD", row + 1, 14001 + row);
}

void CDeviceModbusMeter::SendIntegerRegister(int row) {
    SendRegister(IntegerRow(row), "ZDPU", row + 1, 14050 + row);
}

// Reads both choices of a port and refuses at the first one missing, so the user sees one message
// at a time. The outputs are written in either case and may be -1; they are usable only after a
// true return.
bool CDeviceModbusMeter::LineChoices(int baudId, int parityId, int& baud, int& parity) {
    baud = ItemAs<QComboBox>(baudId)->currentIndex();
    parity = ItemAs<QComboBox>(parityId)->currentIndex();
    if (baud < 0) {
        Refuse("Please fill in Baud Rate.");
        return false;
    }
    if (parity < 0) {
        Refuse("Please fill in Parity.");
        return false;
    }
    return true;
}

void CDeviceModbusMeter::SendRs232Setup() {
    int baud = 0, parity = 0;
    if (LineChoices(IDC_MB_232_BAUD, IDC_MB_232_PARITY, baud, parity))
        SendCommand(14103, CSetupCodes::SetupCode() + "#MR232B:" + std::to_string(baud) + "," +
                               std::to_string(parity) + "#");
}

void CDeviceModbusMeter::SendRs485Setup() {
    int baud = 0, parity = 0;
    if (!LineChoices(IDC_MB_485_BAUD, IDC_MB_485_PARITY, baud, parity))
        return;
    const std::string delay = GetItemText(IDC_MB_485_DELAY);
    if (delay.empty()) {
        Refuse("Please fill in Delay Time.");
        return;
    }
    // Padded with zeros by hand: a "%03s" pads with blanks.
    const std::string padded = delay.size() < 3 ? std::string(3 - delay.size(), '0') + delay : delay;
    SendCommand(14105, CSetupCodes::SetupCode() + "#MR485B:" + std::to_string(baud) + "," +
                           std::to_string(parity) + "," + padded + "#");
}

// Shared by both ports, which differ in the list, the word and the request id. The list position
// goes out in two digits: "Modbus-RS485_04" at index 3 becomes "#MR485X:03#".
void CDeviceModbusMeter::SendPortCommand(int comboId, const char* word, int id) {
    const int command = ItemAs<QComboBox>(comboId)->currentIndex();
    if (command < 0) {
        Refuse("Please fill in Modbus Command.");
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "#%s:%02d#", word, command);
    SendCommand(id, CSetupCodes::SetupCode() + text);
}

void CDeviceModbusMeter::SendRs232Command() {
    SendPortCommand(IDC_MB_232_COMMAND, "MR232X", 14104);
}

void CDeviceModbusMeter::SendRs485Command() {
    SendPortCommand(IDC_MB_485_COMMAND, "MR485X", 14106);
}

void CDeviceModbusMeter::SendTransducerType() {
    const int type = ItemAs<QComboBox>(IDC_MB_TYPE)->currentIndex();
    // Without a choice nothing is sent and no message appears, unlike the port commands; the
    // voltage and current methods treat an empty box the same way.
    if (type >= 0)
        SendCommand(14100, CSetupCodes::SetupCode() + "#YB:" + std::to_string(type) + "#");
}

void CDeviceModbusMeter::SendTransducerVoltage() {
    const std::string value = GetItemText(IDC_MB_VOLTAGE);
    // The value is free text placed between '#' marks, so it has to pass the framing check first;
    // a true result there means it was refused and must not be sent.
    if (!value.empty() && !RefuseUnframable(value, "The voltage"))
        SendCommand(14101, CSetupCodes::SetupCode() + "#YV:" + value + "#");
}

void CDeviceModbusMeter::SendTransducerCurrent() {
    const std::string value = GetItemText(IDC_MB_CURRENT);
    if (!value.empty() && !RefuseUnframable(value, "The current"))
        SendCommand(14102, CSetupCodes::SetupCode() + "#YA:" + value + "#");
}

// Replaces whatever delay was in the box with the one that belongs to the chosen rate. A text that
// matches no table entry, such as no choice at all, empties the box, and the RS485 setup then asks
// for a delay.
void CDeviceModbusMeter::OnSelectRs485Baud() {
    const std::string baud = GetItemText(IDC_MB_485_BAUD);
    std::string delay;
    for (int i = 0; i < 5; ++i)
        if (baud == Bauds[i])
            delay = Rs485Delays[i];
    SetItemText(IDC_MB_485_DELAY, delay);
}

// Pads a number with leading zeros to the given width and rejects it from the limit upwards, the
// limit itself included. With width 3 and limit 256, "7" becomes "007", "255" stays, and "256"
// brings the message and an emptied box. An empty box is left alone, so passing through it raises
// no message.
void CDeviceModbusMeter::NormaliseNumber(int editId, std::size_t width, long limit, const char* message) {
    std::string text = GetItemText(editId);
    if (text.empty())
        return;
    const long number = std::strtol(text.c_str(), nullptr, 10);
    if (text.size() < width) {
        char buf[16];
        // The star takes the field width from an int argument, hence the cast. Base 10 above keeps
        // "010" at ten instead of reading it as octal.
        std::snprintf(buf, sizeof buf, "%0*ld", static_cast<int>(width), number);
        text = buf;
    }
    if (number >= limit) {
        Refuse(message);
        SetItemText(editId, "");
        return;
    }
    SetItemText(editId, text);
}

void CDeviceModbusMeter::NormaliseSlaveAddress(int editId) {
    NormaliseNumber(editId, 3, 256, "SADR value should be within 1 and 255.");
}

void CDeviceModbusMeter::NormaliseDataAddress(int editId) {
    // Five characters fit in the box, so values up to 99999 can be typed; the limit is what stops
    // 65536 and above.
    NormaliseNumber(editId, 5, 65536, "Data ADR value should be within 1 and 65535.");
}

void CDeviceModbusMeter::NormaliseRs485Delay() {
    NormaliseNumber(IDC_MB_485_DELAY, 3, 256, "Delay Time value should be within 1 and 255.");
}

// Fills a voltage or current up to five characters, the length its box allows. Whole numbers gain
// a point and zeros: "7" becomes "7.000", "42" becomes "42.00" and "123" becomes "123.0". Four
// digits leave no room for a decimal, so "1234" becomes "01234".
void CDeviceModbusMeter::NormaliseTransducerValue(int editId) {
    const std::string text = GetItemText(editId);
    if (text.empty())
        return;
    const std::size_t point = text.find('.');
    char buf[16];
    if (point == std::string::npos) {
        const int number = std::atoi(text.c_str());
        const char* format = text.size() == 1   ? "%d.000"
                             : text.size() == 2 ? "%d.00"
                             : text.size() == 3 ? "%d.0"
                                                : "%05d";
        // Five characters without a point are already full and stay untouched, so the "%05d"
        // format is reached only by a four-character text.
        if (text.size() >= 5)
            return;
        std::snprintf(buf, sizeof buf, format, number);
        SetItemText(editId, buf);
        return;
    }
    // A text starting with the point has no whole part to build on, so the box is emptied, without
    // a message.
    if (point == 0) {
        SetItemText(editId, "");
        return;
    }
    if (point <= 3) {
        // The point and the digits before it use point + 1 of the five places, which leaves 4 -
        // point for decimals: "1.5" has its point at 1 and becomes "1.500", "12.5" becomes
        // "12.50". With the point at index 4, as in "1234.", nothing is left to fill and the text
        // stays.
        const std::size_t decimals = 4 - point;
        std::string filled = text;
        while (filled.size() - point - 1 < decimals)
            filled += '0';
        SetItemText(editId, filled);
    }
}
