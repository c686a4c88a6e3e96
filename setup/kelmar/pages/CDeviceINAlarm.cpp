/*
 * Builds the rows of paired message texts and maps a row to its control ids, slot numbers and
 * command ids, leaving sending, reading and display to inherited helpers. A button's handler
 * passes its row to a send or read method, and the parse methods bring replies back to the edits
 * from the same first slots, 11 and 33. The model name has to be set before the rows are shown,
 * since it decides whether the later ones appear.
 */
#include "setup/kelmar/pages/CDeviceINAlarm.h"

#include <QLabel>

#include <cstdio>

namespace {
// An entry of 0 gives the row a plain text label without an id, so hiding by model can start no
// earlier than index 5.
constexpr int RowLabel[] = {0, 0, 0, 0, 0, 1296, 1297, 1298, 1299, 1300, 1301};
}

CDeviceINAlarm::CDeviceINAlarm(plat::Window* mainWindow, QWidget* parent)
    : CAlarmTextPage(mainWindow, parent) {
    AddGroup("Alarm Message Setup", QRect(4, 0, 892, 410));
    AddText("Power Resume Message / Alert ON Message Content ", 180, 16, 340);
    AddText("Power Loss Message / Alert OFF Message Content", 560, 16, 330);
    for (int n = 0; n < Rows; ++n) {
        char label[40];
        if (n == 0)
            std::snprintf(label, sizeof label, "Power Source Alarm(IN 01)");
        else
            std::snprintf(label, sizeof label, "Digital Input %02d (IN %02d)", n + 1, n + 1);
        const int y = 40 + n * 32;
        if (RowLabel[n])
            AddControl(RowLabel[n], new QLabel(QString::fromLatin1(label)), QRect(10, y, 150, 22));
        else
            AddText(label, 10, y, 150);
        AddEditRow(OnSet(n), OnEdit(n), OnRead(n), 160, y);
        AddEditRow(OffSet(n), OffEdit(n), OffRead(n), 530, y);
        OnCommand(OnSet(n), [this, n] { SendAlertOnText(n); });
        OnCommand(OffSet(n), [this, n] { SendAlertOffText(n); });
        OnCommand(OnRead(n), [this, n] { ReadAlertOnText(n); });
        OnCommand(OffRead(n), [this, n] { ReadAlertOffText(n); });
    }
}

void CDeviceINAlarm::ClearPage() {
    for (int n = 0; n < Rows; ++n) {
        SetItemText(OnEdit(n), "");
        SetItemText(OffEdit(n), "");
    }
    ShowRowsByModel();
}

void CDeviceINAlarm::ShowRowsByModel() {
    // The B model has five inputs.
    const bool show = m_modelName != "Kelmar-B";
    for (int n = 5; n < Rows; ++n)
        for (int id : {RowLabel[n], OnSet(n), OnEdit(n), OnRead(n), OffSet(n), OffEdit(n), OffRead(n)})
            ShowItem(id, show);
}

void CDeviceINAlarm::SendAlertOnText(int row) {
    // Slot and command id both move with the row: row 2 writes slot 13 under 19024, and its off
    // text slot 35 under 19035.
    SendSlotText(11 + row, 19022 + row, OnEdit(row));
}

void CDeviceINAlarm::SendAlertOffText(int row) {
    SendSlotText(33 + row, 19033 + row, OffEdit(row));
}

void CDeviceINAlarm::ReadAlertOnText(int row) {
    ReadSlot(11 + row, 19122 + row);
}

void CDeviceINAlarm::ReadAlertOffText(int row) {
    ReadSlot(33 + row, 19133 + row);
}

void CDeviceINAlarm::ParseAlertOnTextReply(const std::string& reply) {
    ShowSlotText(reply, 11, &OnEdit);
}

void CDeviceINAlarm::ParseAlertOffTextReply(const std::string& reply) {
    ShowSlotText(reply, 33, &OffEdit);
}
