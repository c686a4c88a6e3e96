// Step 1 of the wizard: the device behind the chosen connection, found by itself. Over USB one
// row (the port, the device ID and profile the logger reported); over Ethernet one row per
// discovered network module. The page also keeps FenwitTool's address book (Addressbook.xml,
// ten attributes a logger), whose editing controls are built but hidden.
#pragma once

#include "platform/ui/TextCodec.h"
#include "setup/common/CSetupPage.h"

#include <string>

class CListCtrl;
struct AddressBookRecord;

inline constexpr int IDC_BOOK_DEVICE_ID = 1000;
inline constexpr int IDC_BOOK_PHONE = 1001;
inline constexpr int IDC_BOOK_ENQUIRY_PWD = 1002;
inline constexpr int IDC_BOOK_SETUP_PWD = 1003;
inline constexpr int IDC_BOOK_LIST = 1018;
inline constexpr int IDC_BOOK_GSM_PORT = 1020;
inline constexpr int IDC_BOOK_AUTO_SCAN = 1022;
inline constexpr int IDC_BOOK_EDIT = 1023;
inline constexpr int IDC_BOOK_DELETE = 1024;
inline constexpr int IDC_BOOK_USB_PORT = 1025;
inline constexpr int IDC_BOOK_MAC = 1026;
inline constexpr int IDC_BOOK_NEW_ENTRY = 1027;
inline constexpr int IDC_BOOK_LAST_CONNECT = 1031;
inline constexpr int IDC_BOOK_TITLE = 1316;
inline constexpr int IDC_BOOK_VERSION = 1317;

inline constexpr unsigned IDT_AUTO_SCAN = 1;
inline constexpr unsigned IDT_SCAN_WAIT = 2; // "Auto  Scan" waits for a running batch

class CAddressBook : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 136 };

    // `mainWindow` receives the page's WM_SETUP_REQUEST.
    explicit CAddressBook(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnShowWindow(bool show);
    void OnTimer(unsigned id) override;

    static std::string BookPath();
    bool LoadAddressBook();
    bool SaveAddressBook();
    void RefreshDeviceList();

    void OnBnClickedAutoScan();
    void OnListClick(const QPoint& point);
    // Held: no way in from the user interface.
    void OnBnClickedEdit();
    void OnBnClickedDelete();
    void OnBnClickedNewEntry();
    void OnBnClickedLastConnect();
    void OnKillFocusDeviceId();

    CListCtrl* List() const;
    bool ScanWaiting() const { return m_scanWaiting; }

private:
    void InsertColumns();
    void ClearFields();
    std::string ChosenPort(int comboId) const;
    // The book entry of the MAC field; null, with the message shown, when there is none.
    AddressBookRecord* ChosenEntry(const char* emptyMessage, const char* unknownMessage);

    plat::Window* m_main;
    std::string m_bookPath;
    // What Addressbook.xml declared at its last load; a new file declares ISO-8859-1.
    plat::TextEncoding m_bookEncoding = plat::TextEncoding::Latin1;
    bool m_scanWaiting = false;
};
