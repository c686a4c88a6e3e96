/*
 * Shows which alarm channels reach which phone and sends the choices for one phone at a time.
 * Replies fill the status list, where column n belongs to phone n; selecting a phone copies that
 * column into the details list, where cells are edited through a drop-down. Sending encodes the
 * details list as one digit per channel and leaves the status list as it was until a reply is
 * parsed. ResetPhoneLists has to follow a change of model name, which decides the number of rows.
 */
#include "setup/kelmar/pages/CDevicePhone.h"

#include "platform/ui/ImageButton.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/CListCtrlComboBox.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupPictures.h"
#include "setup/kelmar/KelmarGlobals.h"

#include <QComboBox>
#include <QPushButton>

#include <cstdio>

namespace {
// The index is the digit on the wire, used in both directions, so the order must not change.
const char* const CellTexts[] = {"None", "SMS", "Call", "Both"};

// Row 10 gives "AD11" and row 11 gives "IN01", the point where analog channels end and inputs
// begin.
std::string ChannelName(int row) {
    char buf[8];
    std::snprintf(buf, sizeof buf, row < 11 ? "AD%02d" : "IN%02d", row < 11 ? row + 1 : row - 10);
    return buf;
}
} // namespace

// Lists and combo box are created before ResetPhoneLists fills them at the end. The reset button
// exists but is hidden.
CDevicePhone::CDevicePhone(plat::Window* mainWindow, QWidget* parent) : CDevicePage(mainWindow, parent) {
    AddGroup("Current Status", QRect(4, 0, 640, 440));
    auto* status = AddControl(IDC_PHONE_STATUS, new CListCtrl, QRect(14, 20, 620, 410));
    status->InsertColumn(0, "Channel List", static_cast<int>(80 * g_DisplayScale));
    for (int n = 1; n <= Phones; ++n)
        status->InsertColumn(n, "Phone_" + std::to_string(n), static_cast<int>(63 * g_DisplayScale));
    AddGroup("Details Setup", QRect(654, 0, 240, 440));
    AddText("Select Phone Number", 664, 22, 140);
    auto* choice = AddControl(IDC_PHONE_CHOICE, new QComboBox, QRect(664, 46, 120, 24));
    for (int n = 1; n <= Phones; ++n)
        choice->addItem(QString::fromStdString("Phone_" + std::to_string(n)));
    choice->setCurrentIndex(-1);
    auto* details = AddControl(IDC_PHONE_DETAILS, new CListCtrl, QRect(664, 78, 220, 320));
    details->InsertColumn(0, "Channel List", static_cast<int>(100 * g_DisplayScale));
    details->InsertColumn(1, "Phone Alarm", static_cast<int>(100 * g_DisplayScale));
    AddText("Associated Alarms", 664, 406, 120);
    AddSetButton(IDC_PHONE_SEND, 790, 404);
    AddControl(IDC_PHONE_RESET, new QPushButton);
    ShowItem(IDC_PHONE_RESET, false);
    m_editor = new CListCtrlComboBox;
    m_editor->CreateInList(details);
    details->onClick = [this](const QPoint& point, Qt::MouseButton) { OnClickDetails(point); };
    OnNotify(IDC_PHONE_CHOICE, plat::Notify::SelChange, [this] { OnSelectPhone(); });
    OnCommand(IDC_PHONE_SEND, [this] { OnBnClickedSend(); });
    OnCommand(IDC_PHONE_RESET, [this] { OnBnClickedReset(); });
    ResetPhoneLists();
}

CDevicePhone::~CDevicePhone() = default;

CListCtrl* CDevicePhone::Status() const {
    return ItemAs<CListCtrl>(IDC_PHONE_STATUS);
}

CListCtrl* CDevicePhone::Details() const {
    return ItemAs<CListCtrl>(IDC_PHONE_DETAILS);
}

std::string CDevicePhone::CellText(char digit) {
    return digit >= '0' && digit <= '3' ? CellTexts[digit - '0'] : std::string();
}

// Status cells start empty, meaning nothing read yet, while details start at "None", which is sent
// as '0'.
void CDevicePhone::ResetPhoneLists() {
    CListCtrl* status = Status();
    CListCtrl* details = Details();
    status->DeleteAllItems();
    details->DeleteAllItems();
    for (int i = 0; i < Rows(); ++i) {
        status->InsertItem(i, ChannelName(i));
        details->SetItemText(details->InsertItem(i, ChannelName(i)), 1, "None");
    }
}

// Handles a range of phones from one reply, giving each phone's string its own column and each
// character its row. Characters beyond the last row, as with 22 codes on a 16-row model, are
// ignored.
void CDevicePhone::ParsePhones(const std::string& reply, int first, int last) {
    CListCtrl* status = Status();
    for (int n = first; n <= last; ++n) {
        int at = -1;
        const std::string value = GetReplyField(reply, "CPH" + std::to_string(n) + ":", 0, &at);
        if (at < 0)
            continue; // a phone the answer does not name keeps its column
        for (int i = 0; i < static_cast<int>(value.size()) && i < status->GetItemCount(); ++i)
            status->SetItemText(i, n, CellText(value[static_cast<std::size_t>(i)]));
    }
}

// This reply and the one for phones 5 to 8 each touch only their own four columns, so they can
// arrive in either order.
void CDevicePhone::ParsePhones1To4Reply(const std::string& reply) {
    ParsePhones(reply, 1, 4);
}

void CDevicePhone::ParsePhones5To8Reply(const std::string& reply) {
    ParsePhones(reply, 5, 8);
}

// Reads a reply about a single phone by position: the digit follows "CPH", one separator is
// skipped, and the codes start five characters in. "CPH3:12" puts "SMS" and "Call" in the first
// two rows of column 3. Unlike ParsePhones, it shows "None" for a character outside '1' to '3'.
void CDevicePhone::ParseCphReply(const std::string& reply) {
    const std::size_t at = reply.find("CPH");
    if (at == std::string::npos || at + 3 >= reply.size())
        return;
    // The phone's digit comes from the text: only phones 1 to 8 have a column.
    const int n = reply[at + 3] - '0';
    if (n < 1 || n > Phones)
        return;
    // The length test keeps substr from throwing when the text ends before the codes begin; no
    // rows change then.
    const std::string digits = reply.size() > at + 5 ? reply.substr(at + 5, Channels) : std::string();
    CListCtrl* status = Status();
    for (int i = 0; i < static_cast<int>(digits.size()) && i < status->GetItemCount(); ++i) {
        const char d = digits[static_cast<std::size_t>(i)];
        status->SetItemText(i, n, d >= '1' && d <= '3' ? CellText(d) : std::string("None"));
    }
}

// Replaces the details with the chosen phone's status column, so edits not yet sent are lost. The
// number is the last character of "Phone_8", which relies on one-digit phone numbers.
void CDevicePhone::OnSelectPhone() {
    const std::string text = GetItemText(IDC_PHONE_CHOICE);
    const int n = text.empty() ? 0 : text.back() - '0';
    if (n < 1 || n > Phones)
        return;
    CListCtrl* status = Status();
    CListCtrl* details = Details();
    for (int i = 0; i < details->GetItemCount(); ++i)
        details->SetItemText(i, 1, status->GetItemText(i, n));
}

// Only the "Phone Alarm" column opens the drop-down, and each row offers the same four choices.
void CDevicePhone::OnClickDetails(const QPoint& point) {
    int row = -1, column = -1;
    if (!CListCtrlEditBase::HitTestCell(point, *Details(), row, column) || row < 0 || column != 1)
        return;
    m_editor->clear();
    for (const char* text : CellTexts)
        m_editor->addItem(QString::fromLatin1(text));
    m_editor->ShowEditor(row, column);
}

// Builds one digit for each of the 22 channels and sends them for the selected phone. Phone_3 is
// index 2, so it goes out as "#CPH3:" under id 16003.
void CDevicePhone::OnBnClickedSend() {
    auto* choice = ItemAs<QComboBox>(IDC_PHONE_CHOICE);
    if (GetItemText(IDC_PHONE_CHOICE).empty()) {
        Refuse("Please Select Channel first.");
        return;
    }
    CListCtrl* details = Details();
    std::string digits;
    for (int i = 0; i < Channels; ++i) {
        const std::string cell = i < details->GetItemCount() ? details->GetItemText(i, 1) : std::string();
        // Starts from '0', which also covers "None", an empty cell and channels the shorter list
        // does not have.
        char d = '0';
        for (int c = 1; c <= 3; ++c)
            if (cell == CellTexts[c])
                d = static_cast<char>('0' + c);
        digits += d;
    }
    if (digits.size() != Channels) {
        Refuse("Value Invaid.");
        return;
    }
    const int index = choice->currentIndex();
    SendCommand(16001 + index,
                CSetupCodes::SetupCode() + "#CPH" + std::to_string(index + 1) + ":" + digits + "#");
}

// Clears only the details list; the logger learns of it when the user presses the send button.
void CDevicePhone::OnBnClickedReset() {
    CListCtrl* details = Details();
    for (int i = 0; i < details->GetItemCount(); ++i)
        details->SetItemText(i, 1, "None");
}
