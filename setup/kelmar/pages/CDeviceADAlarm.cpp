/*
 * Builds a page with a high and a low alarm text for each of eleven analog channels, plus one text
 * for the return to normal. Channel texts travel through the slot functions of CAlarmTextPage:
 * high texts use slots 0 to 10 and low texts 22 to 32. The return text has no slot and uses its
 * own "FTS" command and reply. Rows count from 0, so row 0 is A01.
 */
#include "setup/kelmar/pages/CDeviceADAlarm.h"

#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"

#include <cstdio>

CDeviceADAlarm::CDeviceADAlarm(plat::Window* mainWindow, QWidget* parent)
    : CAlarmTextPage(mainWindow, parent) {
    AddGroup("Alarm Message Setup", QRect(4, 0, 892, 440));
    AddText("Alert High", 180, 16, 120);
    AddText("Alert Low", 560, 16, 120);
    // The header's id functions each cover eleven consecutive ids: HighEdit ends at 1036 and
    // LowEdit starts at 1037. A larger Rows would make them overlap.
    for (int n = 0; n < Rows; ++n) {
        char label[40];
        std::snprintf(label, sizeof label, "Analog Channel %d (A%02d)", n + 1, n + 1);
        const int y = 40 + n * 32;
        AddText(label, 10, y, 150);
        AddEditRow(HighSet(n), HighEdit(n), HighRead(n), 160, y);
        AddEditRow(LowSet(n), LowEdit(n), LowRead(n), 530, y);
        // The row is captured by value, since n is gone by the time a button is pressed.
        OnCommand(HighSet(n), [this, n] { SendAlertHighText(n); });
        OnCommand(LowSet(n), [this, n] { SendAlertLowText(n); });
        OnCommand(HighRead(n), [this, n] { ReadAlertHighText(n); });
        OnCommand(LowRead(n), [this, n] { ReadAlertLowText(n); });
    }
    AddText("Alert Resumes normal ", 10, 40 + Rows * 32, 150);
    // This row sits below the last channel, at 40 + 11 * 32 = 392, and its text is limited to 16
    // characters.
    AddEditRow(IDC_ADALARM_RESUME_SET, IDC_ADALARM_RESUME, IDC_ADALARM_RESUME_READ, 160, 40 + Rows * 32, 16);
    OnCommand(IDC_ADALARM_RESUME_SET, [this] { SendResumeText(); });
    OnCommand(IDC_ADALARM_RESUME_READ, [this] { ReadResumeText(); });
}

void CDeviceADAlarm::SendAlertHighText(int row) {
    SendSlotText(row, 19000 + row, HighEdit(row));
}

void CDeviceADAlarm::SendAlertLowText(int row) {
    // Low texts continue the command ids right after the high ones: rows 0 to 10 give 19011 to
    // 19021, while their slots start at 22.
    SendSlotText(22 + row, 19011 + row, LowEdit(row));
}

void CDeviceADAlarm::SendResumeText() {
    std::string text;
    if (!TakeText(IDC_ADALARM_RESUME, text))
        return;
    char head[16];
    // "OK" gives "#FTS:02,OK#", with the length as two digits but no slot number.
    std::snprintf(head, sizeof head, "#FTS:%02d,", static_cast<int>(text.size()));
    SendCommand(19055, CSetupCodes::SetupCode() + head + text + "#");
}

void CDeviceADAlarm::ReadAlertHighText(int row) {
    ReadSlot(row, 19100 + row);
}

void CDeviceADAlarm::ReadAlertLowText(int row) {
    ReadSlot(22 + row, 19111 + row);
}

void CDeviceADAlarm::ReadResumeText() {
    // The return text is not read through ReadSlot; this sends the enquiry under CMD_GROUP9's id,
    // and ParseFtsReply picks the "FTS:" field out of a reply.
    SendCommand(10010, CSetupCodes::EnquiryCode() + "#CHEACK9#");
}

void CDeviceADAlarm::ParseAlertHighTextReply(const std::string& reply) {
    ShowSlotText(reply, 0, &HighEdit);
}

void CDeviceADAlarm::ParseAlertLowTextReply(const std::string& reply) {
    // The first slot must match the 22 used for sending and reading, or texts would land in the
    // wrong row.
    ShowSlotText(reply, 22, &LowEdit);
}

void CDeviceADAlarm::ParseFtsReply(const std::string& reply) {
    // Starting at -1 lets the test below tell a missing field from an empty one, which clears the
    // edit.
    int at = -1;
    const std::string text = GetReplyField(reply, "FTS:", 0, &at);
    // Without "FTS:" or a ";" after it nothing changes.
    if (at >= 0 && reply.find(';', static_cast<std::size_t>(at)) != std::string::npos)
        SetItemText(IDC_ADALARM_RESUME, text);
}
