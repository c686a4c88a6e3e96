/*
 * Shows the known loggers in a list and sends connect and disconnect requests for them to the main
 * window. The entries live in g_AddressBook, keyed by device ID; the list is only a view of them,
 * with passwords masked. LoadAddressBook replaces both from the file, while adding or deleting
 * changes the map first and then calls RefreshDeviceList, which rebuilds the list and saves. A
 * click copies a row into the fields above, and the buttons act on those fields. The encoding
 * found on loading is used for display and for writing back.
 */
#include "setup/kelmar/CAddressBook.h"

#include "platform/system/System.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/TextCodec.h"
#include "setup/common/AddressBookFile.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/CListCtrlEditBase.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/SetupMessages.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarGlobals.h"
#include "setup/kelmar/KelmarText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The circle is 12 pixels wide inside a 14 pixel picture, which leaves a margin for the outline
// and its smoothed edge.
QPixmap StatusPicture(bool connected) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(connected ? QColor(0, 190, 0) : QColor(200, 40, 40));
    painter.drawEllipse(1, 1, 12, 12);
    return pixmap;
}

// The "Connect Status" cell shows a picture in place of its "1" or "0".
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class is not called, so neither the cell's text nor its selection background is
    // drawn, only the picture.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Any text but "1" gives the red picture, including the empty status that rows have right
        // after loading.
        const bool connected = index.data(Qt::DisplayRole).toString() == QStringLiteral("1");
        const QPixmap picture = StatusPicture(connected);
        const QRect r = option.rect;
        painter->drawPixmap(r.left() + (r.width() - picture.width()) / 2,
                            r.top() + (r.height() - picture.height()) / 2, picture);
    }
};

// The five attributes of KelmarTool's file, in their order.
const std::vector<AddressBookField>& BookFields() {
    // Reading and writing use this same table, so a field added here takes part in both. m_usbLink
    // is not listed, so the connection state is not kept in the file.
    static const std::vector<AddressBookField> fields = {
        {"Device_ID", &AddressBookRecord::Device_ID, false},
        {"Device_Type", &AddressBookRecord::Device_Type, false},
        {"Enquiry_PWD", &AddressBookRecord::Enquiry_PWD, true},
        {"Setup_PWD", &AddressBookRecord::Setup_PWD, true},
        {"Device_USBCom", &AddressBookRecord::Device_USBCom, false}};
    return fields;
}

// A password that this user's key cannot open stays in the book as the sealed text: written
// back as it stands and shown as not opened, until the logger tells its passwords again.
std::string ShownSecret(const std::string& password) {
    return plat::IsUnopenedSecret(password) ? std::string(kUnopenedPasswordMark) : MaskedSecret(password);
}

// Turns a port text into a combo index by skipping its first three characters: "COM5" gives 4. A
// text too short to hold a number, or without one in that place, gives -1.
int PortIndex(const std::string& portText) {
    if (portText.size() <= 3)
        return -1;
    return std::atoi(portText.c_str() + 3) - 1;
}
} // namespace

CAddressBook::CAddressBook(plat::Window* mainWindow, QWidget* parent)
    : plat::Dialog(parent), m_main(mainWindow) {
    AddControl(
        IDC_BOOK_GROUP,
        new QGroupBox(QStringLiteral("Device ID                Enquiry Password          Setup Password"
                                     "            USB Port")),
        QRect(10, 10, 900, 70));
    auto* id = AddControl(IDC_BOOK_DEVICE_ID, new QLineEdit, QRect(20, 40, 150, 24));
    auto* enquiry = AddControl(IDC_BOOK_ENQUIRY_PWD, new QLineEdit, QRect(190, 40, 150, 24));
    auto* setup = AddControl(IDC_BOOK_SETUP_PWD, new QLineEdit, QRect(360, 40, 150, 24));
    // The fields only show the chosen row; a length limit would cut a longer ID that a book file
    // holds, and Delete would then act on another logger's entry.
    for (QLineEdit* edit : {id, enquiry, setup})
        edit->setReadOnly(true);
    AddControl(IDC_BOOK_PORT, new QComboBox, QRect(530, 40, 110, 24));
    AddControl(IDC_BOOK_CONNECT, new QPushButton(QStringLiteral("Connect")), QRect(660, 38, 80, 28));
    AddControl(IDC_BOOK_DISCONNECT, new QPushButton(QStringLiteral("Disconnect")), QRect(750, 38, 80, 28));
    AddControl(IDC_BOOK_DELETE, new QPushButton(QStringLiteral("Delete")), QRect(840, 38, 60, 28));
    AddControl(IDC_BOOK_ADD, new QPushButton(QStringLiteral("Add")), QRect(840, 8, 60, 24));
    AddControl(IDC_BOOK_FOCUS_SINK, new QLineEdit, QRect(0, 0, 1, 1));
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")), QRect(0, 0, 1, 1));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")), QRect(0, 0, 1, 1));
    // These controls exist so that their IDs can be used, but they are not shown.
    for (int hidden : {IDC_BOOK_ADD, IDC_BOOK_FOCUS_SINK, plat::IDOK, plat::IDCANCEL})
        ShowItem(hidden, false);

    auto* list = AddControl(IDC_BOOK_LIST, new CListCtrl, QRect(10, 90, 900, 420));
    // A view does not take ownership of its delegate; the list as parent is what deletes it.
    list->setItemDelegateForColumn(BookStatusColumn, new StatusDelegate(list));
    list->onClick = [this](const QPoint& p, Qt::MouseButton) { OnListClick(p); };
    list->onDoubleClick = [this](const QPoint& p) { OnListDoubleClick(p); };

    OnCommand(IDC_BOOK_CONNECT, [this] { OnBnClickedConnect(); });
    OnCommand(IDC_BOOK_DISCONNECT, [this] { OnBnClickedDisconnect(); });
    OnCommand(IDC_BOOK_DELETE, [this] { OnBnClickedDelete(); });
    OnCommand(IDC_BOOK_ADD, [this] { OnBnClickedAdd(); });
    OnNotify(IDC_BOOK_DEVICE_ID, plat::Notify::KillFocus, [this] { OnKillFocusDeviceId(); });
    // Comes last because it needs the list and the three edits to exist. It applies the initial
    // encoding until a file has been read.
    ShowBookEncoding();
}

CListCtrl* CAddressBook::List() const {
    return ItemAs<CListCtrl>(IDC_BOOK_LIST);
}

std::string CAddressBook::BookPath() {
    return plat::JoinPath(plat::GetExeFolder(), "Addressbook.xml");
}

bool CAddressBook::OnInitDialog() {
    m_bookPath = BookPath();
    CListCtrl* list = List();
    // Columns, like the ports below, are added only when there are none, so running this again
    // does not double them.
    if (list->columnCount() == 0) {
        const int width = static_cast<int>(120 * g_DisplayScale);
        // The empty column of width 0 takes index 0, so the visible data starts at column 1, as
        // InsertRow and CellText expect.
        list->InsertColumn(0, "", 0);
        int c = 1;
        for (const char* caption :
             {"Device ID", "Model", "Enquiry Password", "Setup Password", "USB Port ", "Connect Status"})
            list->InsertColumn(c++, caption, width);
    }
    // If the file cannot be read, the dialog still opens with the list as it was.
    LoadAddressBook();
    auto* combo = ItemAs<QComboBox>(IDC_BOOK_PORT);
    if (combo->count() == 0)
        for (int port = 1; port <= 16; ++port)
            combo->addItem(QStringLiteral("COM%1").arg(port));
    // Undoes Qt's own selection of the first entry, so that Connect asks for a port instead of
    // using COM1 unasked.
    combo->setCurrentIndex(-1);
    return true;
}

void CAddressBook::InsertRow(int row, const AddressBookRecord& record, const std::string& status) {
    CListCtrl* list = List();
    // The cells are filled at the row the list reports back, not at the one that was asked for.
    row = list->InsertItem(row, "");
    list->SetItemText(row, 1, record.Device_ID);
    list->SetItemText(row, 2, record.Device_Type);
    list->SetItemText(row, 3, ShownSecret(record.Enquiry_PWD));
    list->SetItemText(row, 4, ShownSecret(record.Setup_PWD));
    list->SetItemText(row, 5, record.Device_USBCom);
    list->SetItemText(row, BookStatusColumn, status);
}

std::string CAddressBook::CellText(int row, int column) const {
    return List()->GetItemText(row, column);
}

void CAddressBook::ShowBookEncoding() {
    // The fields and the list show the file's texts by what it declares, and type in it.
    List()->SetTextEncoding(m_bookEncoding);
    for (int field : {IDC_BOOK_DEVICE_ID, IDC_BOOK_ENQUIRY_PWD, IDC_BOOK_SETUP_PWD})
        SetItemEncoding(field, m_bookEncoding);
}

bool CAddressBook::LoadAddressBook() {
    if (m_bookPath.empty())
        m_bookPath = BookPath();
    std::vector<AddressBookRecord> records;
    // Leaving here, before anything is cleared, keeps the current list and g_AddressBook when the
    // read fails.
    if (!ReadAddressBookFile(m_bookPath, BookFields(), records, m_bookEncoding))
        return false;
    List()->DeleteAllItems();
    // The encoding may have changed with the file, so it is set before the new rows are filled.
    ShowBookEncoding();
    g_AddressBook.clear();
    int row = 0;
    // Each record gets a row, but records with the same ID share one map entry, where the last one
    // wins.
    for (const AddressBookRecord& record : records) {
        InsertRow(row++, record, "");
        g_AddressBook[record.Device_ID] = record;
    }
    return true;
}

bool CAddressBook::SaveAddressBook() {
    if (m_bookPath.empty())
        m_bookPath = BookPath();
    std::vector<AddressBookRecord> records;
    // Saves from the map and not from the list, whose password cells hold only masks or the mark
    // for an unopened password.
    for (const auto& [key, record] : g_AddressBook)
        records.push_back(record);
    return WriteAddressBookFile(m_bookPath, BookFields(), records, m_bookEncoding);
}

void CAddressBook::ClearFields() {
    SetItemText(IDC_BOOK_DEVICE_ID, "");
    SetItemText(IDC_BOOK_ENQUIRY_PWD, "");
    SetItemText(IDC_BOOK_SETUP_PWD, "");
    ItemAs<QComboBox>(IDC_BOOK_PORT)->setCurrentIndex(-1);
}

void CAddressBook::SelectPort(const std::string& portText) {
    auto* combo = ItemAs<QComboBox>(IDC_BOOK_PORT);
    const int index = PortIndex(portText);
    // A port the combo does not offer, such as "COM20" with index 19 among 16 entries, clears the
    // selection.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Fills the fields from given values where ShowRow takes them from the list. Passwords come in as
// stored and are masked here; one that could not be opened leaves its field empty.
void CAddressBook::ShowEntry(const std::string& deviceId, const std::string& enquiryPassword,
                             const std::string& setupPassword, const std::string& portText) {
    SetItemText(IDC_BOOK_DEVICE_ID, deviceId);
    SetItemText(IDC_BOOK_ENQUIRY_PWD,
                plat::IsUnopenedSecret(enquiryPassword) ? std::string() : MaskedSecret(enquiryPassword));
    SetItemText(IDC_BOOK_SETUP_PWD,
                plat::IsUnopenedSecret(setupPassword) ? std::string() : MaskedSecret(setupPassword));
    SelectPort(portText);
}

void CAddressBook::ShowRow(int row) {
    SetItemText(IDC_BOOK_DEVICE_ID, CellText(row, 1));
    // The six-character fields show the mask; a password not opened leaves them empty.
    for (auto [id, column] : {std::pair{IDC_BOOK_ENQUIRY_PWD, 3}, std::pair{IDC_BOOK_SETUP_PWD, 4}}) {
        const std::string shown = CellText(row, column);
        SetItemText(id, shown == kUnopenedMark ? std::string() : shown);
    }
    SelectPort(CellText(row, 5));
    // Asked after all fields are filled, so the row is already visible behind the message, and one
    // message covers both passwords.
    if (CellText(row, 3) == kUnopenedMark || CellText(row, 4) == kUnopenedMark)
        plat::MessageBox(this, "The stored passwords of logger " + CellText(row, 1) +
                                   " could not be opened with this user's key (Addressbook.xml was written "
                                   "by another user or on another machine). They stay in the file as they "
                                   "are until the logger is connected again, which reads them anew.");
}

void CAddressBook::RefreshDeviceList() {
    List()->DeleteAllItems();
    ClearFields();
    // Inserting at row 0 pushes earlier rows down, so the list shows the map's order reversed. The
    // status is taken anew from m_usbLink.
    for (const auto& [key, record] : g_AddressBook)
        InsertRow(0, record, record.m_usbLink == 1 ? "1" : "0");
    SaveAddressBook();
}

// Without a main window the request is dropped. In this class code 3 goes with a port text to
// connect, and code 6 with "USB" to disconnect.
void CAddressBook::SendRequest(int code, const std::string& text) {
    if (m_main)
        m_main->SendMessage(WM_SETUP_REQUEST, static_cast<plat::WPARAM>(code), TextParam(text));
}

void CAddressBook::OnBnClickedConnect() {
    const std::string port = GetItemText(IDC_BOOK_PORT);
    if (port.empty()) {
        plat::MessageBox(this, "Please Select USB Port!");
        return;
    }
    // An existing link is given up before the new one is requested. Leaving the loop right after
    // the request also means that the iterator is not used again if handling it changes the book.
    for (const auto& [key, record] : g_AddressBook)
        if (record.m_usbLink == 1) {
            SendRequest(6, "USB");
            break;
        }
    SendRequest(3, port);
}

// Sends one request for the first linked entry and nothing when no logger is linked.
void CAddressBook::OnBnClickedDisconnect() {
    for (const auto& [key, record] : g_AddressBook)
        if (record.m_usbLink == 1) {
            SendRequest(6, "USB");
            return;
        }
}

void CAddressBook::OnBnClickedDelete() {
    // The field is read-only and holds the ID of the row last shown, so it decides which entry
    // goes.
    const std::string id = GetItemText(IDC_BOOK_DEVICE_ID);
    if (id.empty()) {
        plat::MessageBox(this, "Please select device records.");
        return;
    }
    auto it = g_AddressBook.find(id);
    if (it == g_AddressBook.end())
        return;
    ClearFields();
    // Only the map is changed here; the refresh that follows removes the row and writes the file
    // without the entry.
    g_AddressBook.erase(it);
    RefreshDeviceList();
}

void CAddressBook::OnBnClickedAdd() {
    const std::string id = GetItemText(IDC_BOOK_DEVICE_ID);
    if (id.empty()) {
        plat::MessageBox(this, "Please fill in Device ID");
        return;
    }
    // The reverse of PortIndex: index 4 gives "COM5". With no selection the port is stored empty.
    const int index = ItemAs<QComboBox>(IDC_BOOK_PORT)->currentIndex();
    const std::string port = index >= 0 ? "COM" + std::to_string(index + 1) : std::string();
    auto it = g_AddressBook.find(id);
    if (it == g_AddressBook.end()) {
        AddressBookRecord record;
        record.Device_ID = id;
        record.Enquiry_PWD = CSetupCodes::FactoryEnquiryPassword();
        record.Setup_PWD = CSetupCodes::FactorySetupPassword();
        record.Device_USBCom = port;
        g_AddressBook[id] = record;
    } else {
        // A known ID is reset, not duplicated: it gets the factory passwords and the chosen port
        // and counts as not linked, while its Device_Type stays.
        it->second.Enquiry_PWD = CSetupCodes::FactoryEnquiryPassword();
        it->second.Setup_PWD = CSetupCodes::FactorySetupPassword();
        it->second.Device_USBCom = port;
        it->second.Device_ID = id;
        it->second.m_usbLink = 0;
    }
    RefreshDeviceList();
    ClearFields();
}

void CAddressBook::OnKillFocusDeviceId() {
    SetItemText(IDC_BOOK_DEVICE_ID, kelmar_text::PaddedStationId(GetItemText(IDC_BOOK_DEVICE_ID)));
}

void CAddressBook::OnListClick(const QPoint& point) {
    CListCtrl* list = List();
    // A click that leaves no row selected empties the fields, so that Delete has no entry left to
    // act on.
    if (list->SelectedRows().empty()) {
        ClearFields();
        if (QWidget* sink = Item(IDC_BOOK_FOCUS_SINK))
            sink->setFocus();
        return;
    }
    int row = -1, column = -1;
    if (!CListCtrlEditBase::HitTestCell(point, *list, row, column) || row < 0)
        return;
    ShowRow(row);
}

void CAddressBook::OnListDoubleClick(const QPoint& point) {
    CListCtrl* list = List();
    int row = -1, column = -1;
    if (!CListCtrlEditBase::HitTestCell(point, *list, row, column) || row < 0)
        return;
    ShowRow(row);
    // The map is asked by the ID in the row, because the link state is not read from the status
    // cell.
    auto it = g_AddressBook.find(CellText(row, 1));
    if (it == g_AddressBook.end())
        return;
    // Double-clicking the status of a linked logger disconnects it. Any other cell, or the status
    // of an unlinked one, goes on to connect through the row's port.
    if (column == BookStatusColumn && it->second.m_usbLink == 1) {
        SendRequest(6, "USB");
        return;
    }
    // A row without a port only shows its values; no request is sent.
    const std::string port = CellText(row, 5);
    if (!port.empty())
        SendRequest(3, port);
}
