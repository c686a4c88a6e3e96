/*
 * Gives alarm text pages their edit rows and the traffic behind them. A text is checked by
 * TakeText, then sent by SendSlotText with its slot and length in front. ReadSlot asks for a slot,
 * and ShowSlotText puts the answer into the matching edit, using a function from the derived page
 * that turns a row into an edit id.
 */
#include "setup/kelmar/pages/CAlarmTextPage.h"

#include "platform/ui/Prompt.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/CommandFields.h"
#include "setup/common/SetupPictures.h"

#include "platform/ui/ImageButton.h"

#include <QLineEdit>

#include <cstdio>

CAlarmTextPage::CAlarmTextPage(plat::Window* mainWindow, QWidget* parent) : CDevicePage(mainWindow, parent) {}

void CAlarmTextPage::AddEditRow(int setId, int editId, int readId, int x, int y, int maxLength) {
    AddSetButton(setId, x, y);
    AddControl(editId, new QLineEdit, QRect(x + 30, y, 300, 24))->setMaxLength(maxLength);
    auto* read = AddControl(readId, new plat::ImageButton, QRect(x + 334, y, 26, 24));
    SetSetButtonPictures(*read);
    read->SetTooltipText(QStringLiteral("Read"));
}

// Shows the reason itself when it returns false, so callers just stop. The text argument is
// overwritten even then.
bool CAlarmTextPage::TakeText(int editId, std::string& text) {
    text = GetItemText(editId);
    if (text.empty()) {
        plat::MessageBox(this, "Channel Content is empty", "Error", plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    // This counts bytes while the edit's own limit counts characters, so a text with non-ASCII
    // characters may fit the edit and still be refused here.
    if (text.size() > MaxText) {
        plat::MessageBox(this, "Channel Content over 45 byte!", "Error", plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    // The length goes ahead of the text, but a "#" would still end the command there.
    if (!FitsModuleText(text, false)) {
        plat::MessageBox(this, ModuleTextRefusal("Channel Content", false), "Error",
                         plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    return true;
}

void CAlarmTextPage::SendSlotText(int slot, int commandId, int editId) {
    std::string text;
    if (!TakeText(editId, text))
        return;
    char head[32];
    // Slot 22 with the text "HIGH" gives "#SMS22:0,04,HIGH#". Two digits are enough for the length
    // because TakeText stops at 45.
    std::snprintf(head, sizeof head, "#SMS%02d:0,%02d,", slot, static_cast<int>(text.size()));
    SendCommand(commandId, CSetupCodes::SetupCode() + head + text + "#");
}

void CAlarmTextPage::ReadSlot(int slot, int commandId) {
    char word[16];
    std::snprintf(word, sizeof word, "#EMS:%02d#", slot);
    SendCommand(commandId, CSetupCodes::EnquiryCode() + word);
}

void CAlarmTextPage::ShowSlotText(const std::string& reply, int firstSlot, int (*editOfRow)(int row)) {
    // The reply "23->LOW" with firstSlot 22 gives row 1 and the text "LOW"; "05->LOW" gives row
    // -17 and is ignored.
    const std::size_t arrow = reply.find("->");
    if (arrow == std::string::npos || reply.size() < 2 || reply[0] < '0' || reply[0] > '9' ||
        reply[1] < '0' || reply[1] > '9')
        return;
    // Only a slot of the column that asked has an edit here.
    const int row = (reply[0] - '0') * 10 + (reply[1] - '0') - firstSlot;
    if (row < 0 || row >= Rows)
        return;
    // The arrow is two characters long; a reply that ends right after it empties the edit.
    SetItemText(editOfRow(row), reply.substr(arrow + 2));
}
