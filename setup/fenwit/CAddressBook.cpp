/*
 * Keeps the address book in g_AddressBook and shows the devices that can be worked with. The book
 * is loaded from an XML file beside the program, keyed by MAC or by a "MYMAC" placeholder. Showing
 * the page builds the columns for the connection type and starts a timer that posts a request to
 * the main window, held back while a command batch runs. RefreshDeviceList fills the rows, and a
 * click on an Ethernet row copies that module into the shared current device. The editing controls
 * stay hidden and find their entry through the MAC field.
 */
#include "setup/fenwit/CAddressBook.h"

#include "platform/system/System.h"
#include "platform/ui/Prompt.h"
#include "setup/common/AddressBookFile.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/CListCtrlEditBase.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/SetupMessages.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"
#include "setup/fenwit/NetDevices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

// Pairs each name in the file with its record member. Loading and saving share this one table, so
// a field added here is both read and written.
const std::vector<AddressBookField>& BookFields() {
    static const std::vector<AddressBookField> fields = {
        {"Device_ID", &AddressBookRecord::Device_ID, false},
        {"Device_Type", &AddressBookRecord::Device_Type, false},
        {"Phone_Number", &AddressBookRecord::Phone_Number, false},
        {"Enquiry_PWD", &AddressBookRecord::Enquiry_PWD, true},
        {"Setup_PWD", &AddressBookRecord::Setup_PWD, true},
        {"Device_IP", &AddressBookRecord::Device_IP, false},
        {"Device_Port", &AddressBookRecord::Device_Port, false},
        {"Device_MAC", &AddressBookRecord::Device_MAC, false},
        {"Device_GSMModelCom", &AddressBookRecord::Device_GSMModelCom, false},
        {"Device_USBCom", &AddressBookRecord::Device_USBCom, false}};
    return fields;
}

// Tells an entry that has no real MAC; such a key serves in memory and is blanked when the book is
// saved.
bool IsPlaceholder(const std::string& key) {
    return key.find("MYMAC") != std::string::npos;
}

} // namespace

CAddressBook::CAddressBook(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow) {
    AddControl(IDC_BOOK_TITLE, new QLabel(QStringLiteral(">     Address Book")), Dlu(10, 6, 200, 12));
    AddControl(IDC_BOOK_VERSION, new QLabel(QStringLiteral("Version 1.0.2")), Dlu(490, 6, 70, 12));
    auto* list = AddControl(IDC_BOOK_LIST, new CListCtrl, Dlu(10, 24, 545, 230));
    list->onClick = [this](const QPoint& p, Qt::MouseButton) { OnListClick(p); };
    AddControl(IDC_BOOK_AUTO_SCAN, new QPushButton(QStringLiteral("Auto  Scan")), Dlu(490, 260, 65, 16));

    // Held: the book's editing controls.
    auto* id = AddControl(IDC_BOOK_DEVICE_ID, new QLineEdit);
    id->setMaxLength(6);
    AddControl(IDC_BOOK_PHONE, new QLineEdit);
    for (int pwd : {IDC_BOOK_ENQUIRY_PWD, IDC_BOOK_SETUP_PWD}) {
        auto* edit = AddControl(pwd, new QLineEdit);
        // The passwords cannot be typed: Edit and Connect store the factory ones and do not read
        // these fields.
        edit->setReadOnly(true);
        edit->setMaxLength(6);
        edit->setEchoMode(QLineEdit::Password);
    }
    AddControl(IDC_BOOK_MAC, new QLineEdit);
    AddControl(IDC_BOOK_GSM_PORT, new QComboBox);
    AddControl(IDC_BOOK_USB_PORT, new QComboBox);
    AddControl(IDC_BOOK_EDIT, new QPushButton(QStringLiteral("Edit")));
    AddControl(IDC_BOOK_DELETE, new QPushButton(QStringLiteral("Delete")));
    AddControl(IDC_BOOK_NEW_ENTRY, new QPushButton(QStringLiteral("Connect")));
    AddControl(IDC_BOOK_LAST_CONNECT, new QPushButton(QStringLiteral("Connect")));
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    // Hidden, not left out: the handlers below read these controls by number and need them to
    // exist.
    for (int held : {IDC_BOOK_DEVICE_ID, IDC_BOOK_PHONE, IDC_BOOK_ENQUIRY_PWD, IDC_BOOK_SETUP_PWD,
                     IDC_BOOK_MAC, IDC_BOOK_GSM_PORT, IDC_BOOK_USB_PORT, IDC_BOOK_EDIT, IDC_BOOK_DELETE,
                     IDC_BOOK_NEW_ENTRY, IDC_BOOK_LAST_CONNECT, plat::IDOK, plat::IDCANCEL})
        ShowItem(held, false);

    OnCommand(IDC_BOOK_AUTO_SCAN, [this] { OnBnClickedAutoScan(); });
    OnCommand(IDC_BOOK_EDIT, [this] { OnBnClickedEdit(); });
    OnCommand(IDC_BOOK_DELETE, [this] { OnBnClickedDelete(); });
    OnCommand(IDC_BOOK_NEW_ENTRY, [this] { OnBnClickedNewEntry(); });
    OnCommand(IDC_BOOK_LAST_CONNECT, [this] { OnBnClickedLastConnect(); });
    OnNotify(IDC_BOOK_DEVICE_ID, plat::Notify::KillFocus, [this] { OnKillFocusDeviceId(); });
}

CListCtrl* CAddressBook::List() const {
    return ItemAs<CListCtrl>(IDC_BOOK_LIST);
}

std::string CAddressBook::BookPath() {
    return plat::JoinPath(plat::GetExeFolder(), "Addressbook.xml");
}

bool CAddressBook::OnInitDialog() {
    for (int combo : {IDC_BOOK_GSM_PORT, IDC_BOOK_USB_PORT}) {
        auto* box = ItemAs<QComboBox>(combo);
        box->clear();
        // Ports are added in order from COM1, so an item's index is its port number less one;
        // ChosenPort counts on that.
        for (int port = 1; port <= 16; ++port)
            box->addItem(QStringLiteral("COM%1").arg(port));
        box->setCurrentIndex(-1);
    }
    // Load and save fall back on BookPath while this is still empty, so they also work before the
    // dialogue is set up.
    m_bookPath = BookPath();
    LoadAddressBook();
    return true;
}

bool CAddressBook::LoadAddressBook() {
    // Cleared before reading, so after a failed read the book is empty and does not hold old
    // entries.
    g_AddressBook.clear();
    std::vector<AddressBookRecord> records;
    if (!ReadAddressBookFile(m_bookPath.empty() ? BookPath() : m_bookPath, BookFields(), records,
                             m_bookEncoding))
        return false;
    // The held fields type into the book: in the encoding its file declares.
    for (int field :
         {IDC_BOOK_DEVICE_ID, IDC_BOOK_PHONE, IDC_BOOK_ENQUIRY_PWD, IDC_BOOK_SETUP_PWD, IDC_BOOK_MAC})
        SetItemEncoding(field, m_bookEncoding);
    for (AddressBookRecord& record : records) {
        // An entry without a MAC still needs a key: Device_ID 000012 gets "MYMAC000012". The
        // record carries the key too, so that saving can recognise it.
        if (record.Device_MAC.empty())
            record.Device_MAC = "MYMAC" + record.Device_ID;
        // When two records have the same MAC, the later one in the file replaces the earlier.
        g_AddressBook[record.Device_MAC] = record;
    }
    return true;
}

bool CAddressBook::SaveAddressBook() {
    std::vector<AddressBookRecord> records;
    for (const auto& [key, record] : g_AddressBook) {
        // A copy is changed, because the record in memory must keep its placeholder to match its
        // key.
        AddressBookRecord written = record;
        if (IsPlaceholder(written.Device_MAC))
            written.Device_MAC.clear();
        records.push_back(written);
    }
    return WriteAddressBookFile(m_bookPath.empty() ? BookPath() : m_bookPath, BookFields(), records,
                                m_bookEncoding);
}

void CAddressBook::InsertColumns() {
    CListCtrl* list = List();
    list->DeleteAllItems();
    // The remaining columns move up after each removal, so column 0 is taken until none is left.
    while (list->GetHeaderItemCount() > 0)
        list->removeColumn(0);
    // For a connection type other than these two the list keeps no columns, and RefreshDeviceList
    // adds no rows.
    std::vector<const char*> captions;
    if (g_ConnectionType == ConnectionUsb)
        captions = {"", "USB Port", "Device ID", "Profile"};
    else if (g_ConnectionType == ConnectionEthernet)
        captions = {"", "MAC Address", "Local IP", "Device ID", "Profile"};
    // A display scale of 1.5 makes each column 225 wide. The first column gets width 0, so visible
    // data starts at column 1.
    const int width = static_cast<int>(150 * g_DisplayScale);
    for (std::size_t c = 0; c < captions.size(); ++c)
        list->InsertColumn(static_cast<int>(c), captions[c], c == 0 ? 0 : width);
}

void CAddressBook::OnShowWindow(bool show) {
    if (!show) {
        // Both timers stop with the page, so a hidden page does not start a scan later.
        KillTimer(IDT_AUTO_SCAN);
        KillTimer(IDT_SCAN_WAIT);
        m_scanWaiting = false;
        return;
    }
    g_CurrentDevice.moduleMac.clear();
    // Columns are rebuilt at each showing because the connection type may have changed since the
    // last one.
    InsertColumns();
    SetTimer(IDT_AUTO_SCAN, 500);
}

void CAddressBook::OnTimer(unsigned id) {
    if (id == IDT_AUTO_SCAN) {
        // Stopped at its first tick, which makes it a single delayed scan after the page appears.
        KillTimer(IDT_AUTO_SCAN);
        OnBnClickedAutoScan();
    } else if (id == IDT_SCAN_WAIT && !g_Batch.Running()) {
        KillTimer(IDT_SCAN_WAIT);
        m_scanWaiting = false;
        if (m_main)
            m_main->PostMessage(WM_SETUP_REQUEST, 10, 0);
    }
}

void CAddressBook::OnBnClickedAutoScan() {
    List()->DeleteAllItems();
    // The rows are gone, so the module chosen from them must not stay selected either.
    g_CurrentDevice.moduleMac.clear();
    if (g_Batch.Running()) {
        // The batch needs the UI thread for its replies: wait on a timer, never in a loop.
        m_scanWaiting = true;
        SetTimer(IDT_SCAN_WAIT, 100);
        return;
    }
    if (m_main)
        m_main->PostMessage(WM_SETUP_REQUEST, 10, 0);
}

// Rebuilds the rows from the shared state: a single row for the USB device, or one for each module
// in g_NetDevices.
void CAddressBook::RefreshDeviceList() {
    CListCtrl* list = List();
    list->DeleteAllItems();
    if (g_ConnectionType == ConnectionUsb) {
        // InsertColumns makes four columns for USB; fewer means the list is not laid out for this
        // type, and writing cells would miss their columns.
        if (list->GetHeaderItemCount() < 4)
            return;
        const int row = list->InsertItem(0, "");
        list->SetItemText(row, 1, g_SelectedPort);
        list->SetItemText(row, 2, g_CurrentDevice.deviceId);
        list->SetItemText(row, 3, ProfileText(g_CurrentProfile));
    } else if (g_ConnectionType == ConnectionEthernet) {
        if (list->GetHeaderItemCount() < 5)
            return;
        for (const auto& [mac, module] : g_NetDevices.Snapshot()) {
            // Each row goes in at the top, so the modules appear in the reverse of the snapshot's
            // order.
            const int row = list->InsertItem(0, "");
            // Column 1 has to hold the MAC, because OnListClick reads it back to find the module.
            list->SetItemText(row, 1, mac);
            list->SetItemText(row, 2, module.moduleAddress);
            list->SetItemText(row, 3, module.deviceId);
            list->SetItemText(row, 4, ProfileText(module.profile));
        }
    }
}

void CAddressBook::OnListClick(const QPoint& point) {
    if (g_ConnectionType != ConnectionEthernet)
        return;
    CListCtrl* list = List();
    // Cleared before the tests, so a click that hits no row leaves no module chosen.
    g_CurrentDevice.moduleMac.clear();
    if (list->SelectedRows().empty()) {
        if (QWidget* sink = Item(IDC_BOOK_LAST_CONNECT))
            sink->setFocus();
        return;
    }
    int row = -1, column = -1;
    if (!CListCtrlEditBase::HitTestCell(point, *list, row, column) || row < 0)
        return;
    g_CurrentDevice.moduleMac = list->GetItemText(row, 1);
    NetDeviceRecord module;
    // The list is a picture of an earlier moment; a module no longer in g_NetDevices supplies
    // nothing to copy.
    if (!g_NetDevices.Find(g_CurrentDevice.moduleMac, module))
        return;
    // The device's fields and the profile are taken over together, so that they describe the same
    // module.
    g_CurrentDevice.deviceId = module.deviceId;
    g_CurrentDevice.moduleAddress = module.moduleAddress;
    g_CurrentDevice.modulePort = module.modulePort;
    g_CurrentDevice.workModeNumber = module.workModeNumber;
    g_CurrentDevice.workModeText = module.workModeText;
    g_CurrentDevice.setupPassword = module.setupPassword;
    g_CurrentDevice.enquiryPassword = module.enquiryPassword;
    g_CurrentProfile = module.profile;
}

void CAddressBook::ClearFields() {
    for (int edit :
         {IDC_BOOK_DEVICE_ID, IDC_BOOK_PHONE, IDC_BOOK_ENQUIRY_PWD, IDC_BOOK_SETUP_PWD, IDC_BOOK_MAC})
        SetItemText(edit, "");
    ItemAs<QComboBox>(IDC_BOOK_GSM_PORT)->setCurrentIndex(-1);
    ItemAs<QComboBox>(IDC_BOOK_USB_PORT)->setCurrentIndex(-1);
}

std::string CAddressBook::ChosenPort(int comboId) const {
    const int index = ItemAs<QComboBox>(comboId)->currentIndex();
    // Index 0 stands for COM1 and index 15 for COM16; no choice gives an empty text.
    return index >= 0 ? "COM" + std::to_string(index + 1) : std::string();
}

void CAddressBook::OnKillFocusDeviceId() {
    const std::string text = GetItemText(IDC_BOOK_DEVICE_ID);
    // Six characters fill the field and stay as typed. Five at most go on, so the number cannot
    // exceed 99999 and does not overflow.
    if (text.empty() || text.size() > 5)
        return;
    int number = 0;
    // Reading stops at the first character that is not a digit: "42" becomes 000042, "12a" becomes
    // 000012 and "abc" becomes 000000.
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + (text[i] - '0');
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", number);
    SetItemText(IDC_BOOK_DEVICE_ID, buf);
}

// Finds the entry named in the MAC field, or shows the message that fits and returns null. The
// pointer leads into the book itself, so changes apply at once and it must not be used after the
// entry is erased.
AddressBookRecord* CAddressBook::ChosenEntry(const char* emptyMessage, const char* unknownMessage) {
    const std::string mac = GetItemText(IDC_BOOK_MAC);
    auto it = g_AddressBook.find(mac);
    if (mac.empty() || it == g_AddressBook.end()) {
        plat::MessageBox(this, mac.empty() ? emptyMessage : unknownMessage);
        return nullptr;
    }
    return &it->second;
}

void CAddressBook::OnBnClickedEdit() {
    AddressBookRecord* record = ChosenEntry("Please fill in Device MAC", "Please Add Device first");
    if (!record)
        return;
    record->Phone_Number = GetItemText(IDC_BOOK_PHONE);
    // An edit puts both passwords back to the factory values, whatever the entry held before.
    record->Enquiry_PWD = CSetupCodes::FactoryEnquiryPassword();
    record->Setup_PWD = CSetupCodes::FactorySetupPassword();
    record->Device_GSMModelCom = ChosenPort(IDC_BOOK_GSM_PORT);
    record->Device_USBCom = ChosenPort(IDC_BOOK_USB_PORT);
    // The ID changes but the key does not, so the entry stays under its old MAC or placeholder in
    // memory.
    record->Device_ID = GetItemText(IDC_BOOK_DEVICE_ID);
    SaveAddressBook();
    ClearFields();
}

void CAddressBook::OnBnClickedDelete() {
    const AddressBookRecord* record =
        ChosenEntry("Please select  Device MAC or Device ID.", "Mac is invalid");
    if (!record)
        return;
    // Copied before ClearFields empties the very field it comes from; erasing afterwards would
    // otherwise look for an empty key.
    const std::string mac = GetItemText(IDC_BOOK_MAC);
    ClearFields();
    g_AddressBook.erase(mac);
    RefreshDeviceList();
}

void CAddressBook::OnBnClickedNewEntry() {
    int number = 0;
    char key[32];
    // Takes the lowest free placeholder: with 000000 and 000001 in use the new key is MYMAC000002.
    // The number goes up after it is written, so the last try is 999999, which leaves it at
    // 1000000 and ends the loop.
    do {
        std::snprintf(key, sizeof key, "MYMAC%06d", number++);
    } while (g_AddressBook.count(key) && number <= 999999);
    // The loop also ends when the numbers run out, so the last key is tested again before it could
    // overwrite an entry.
    if (g_AddressBook.count(key))
        return; // every placeholder is taken
    AddressBookRecord record;
    // Skips the five letters of "MYMAC", so the ID is the key's six digits and a later load builds
    // the same key from it.
    record.Device_ID = std::string(key).substr(5);
    record.Phone_Number = GetItemText(IDC_BOOK_PHONE);
    record.Enquiry_PWD = CSetupCodes::FactoryEnquiryPassword();
    record.Setup_PWD = CSetupCodes::FactorySetupPassword();
    record.Device_GSMModelCom = ChosenPort(IDC_BOOK_GSM_PORT);
    record.Device_USBCom = ChosenPort(IDC_BOOK_USB_PORT);
    record.Device_MAC = key;
    g_AddressBook[key] = record;
    SetItemText(IDC_BOOK_MAC, key);
    RefreshDeviceList();
    ClearFields();
}

void CAddressBook::OnBnClickedLastConnect() {
    // The last connected device's key is never set in this tool.
    plat::MessageBox(this, "Before Disconnect Command please First Connect!");
}
