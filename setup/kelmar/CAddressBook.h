// The address book page: the loggers the tool has talked to, the serial port choice, Connect,
// Disconnect and Delete. The book itself is g_AddressBook, kept in Addressbook.xml.
#pragma once

#include "platform/ui/TextCodec.h"
#include "platform/ui/Window.h"
#include "setup/common/AddressBookFile.h"

#include <string>

class CListCtrl;

inline constexpr int IDC_BOOK_DEVICE_ID = 1000;
inline constexpr int IDC_BOOK_ENQUIRY_PWD = 1002;
inline constexpr int IDC_BOOK_SETUP_PWD = 1003;
inline constexpr int IDC_BOOK_LIST = 1018;
inline constexpr int IDC_BOOK_GROUP = 1021;
inline constexpr int IDC_BOOK_DISCONNECT = 1023;
inline constexpr int IDC_BOOK_DELETE = 1024;
inline constexpr int IDC_BOOK_PORT = 1025;
inline constexpr int IDC_BOOK_FOCUS_SINK = 1026;
inline constexpr int IDC_BOOK_ADD = 1027;
inline constexpr int IDC_BOOK_CONNECT = 1302;

inline constexpr int BookStatusColumn = 6;

class CAddressBook : public plat::Dialog {
    Q_OBJECT
public:
    // `mainWindow` receives the page's WM_SETUP_REQUEST.
    explicit CAddressBook(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    static std::string BookPath();
    // False when the file is missing, unreadable or has no HEALTHCHECK root (the book is then
    // left as it was).
    bool LoadAddressBook();
    // The whole book or nothing: false when the file could not be replaced.
    bool SaveAddressBook();
    void RefreshDeviceList();

    void OnBnClickedConnect();
    void OnBnClickedDisconnect();
    void OnBnClickedDelete();
    void OnBnClickedAdd();
    void OnKillFocusDeviceId();
    void OnListClick(const QPoint& point);
    void OnListDoubleClick(const QPoint& point);

    // Shows a book entry in the fields (passwords masked) and its port in the port list.
    void ShowEntry(const std::string& deviceId, const std::string& enquiryPassword,
                   const std::string& setupPassword, const std::string& portText);
    void ClearFields();
    void SelectPort(const std::string& portText);

    CListCtrl* List() const;
    // What the list shows for a stored password this user's key could not open.
    static constexpr const char* kUnopenedMark = kUnopenedPasswordMark;
    // The encoding Addressbook.xml declared at its last load (ISO-8859-1 for a new file).
    plat::TextEncoding BookEncoding() const { return m_bookEncoding; }

private:
    // The bytes of a list cell; fields and look-ups take these, not the shown text.
    std::string CellText(int row, int column) const;
    void ShowBookEncoding();
    // Copies a row into the fields and the port choice, as a click does.
    void ShowRow(int row);
    void SendRequest(int code, const std::string& text);
    void InsertRow(int row, const struct AddressBookRecord& record, const std::string& status);

    plat::Window* m_main;
    std::string m_bookPath;
    // The book's texts are the file's bytes, shown and typed in the encoding it declares and
    // written back under the same declaration.
    plat::TextEncoding m_bookEncoding = plat::TextEncoding::Latin1;
};
