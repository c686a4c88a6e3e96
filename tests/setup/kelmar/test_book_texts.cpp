// KelmarTool's address book and command log with texts of any origin: shown by their encoding,
// written back as the same bytes, and stored passwords this user's key cannot open kept as they
// are (the logger tells its passwords again when it is next connected).
#include "KelmarFixture.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTableWidgetItem>

namespace {

class BookTexts : public KelmarFixture {
protected:
    static std::string BookText(const std::string& records) {
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n" + records +
               "</HEALTHCHECK>\r\n";
    }
    std::string File() {
        std::string bytes;
        EXPECT_TRUE(plat::ReadFile(Folder() + "/Addressbook.xml", bytes));
        return bytes;
    }
    QString Shown(int row, int column) {
        QTableWidgetItem* cell = Book().List()->item(row, column);
        return cell ? cell->text() : QString();
    }
};

// load -> show -> save (every change of the book writes the whole file) for the texts of one
// entry: a Latin-1 byte, UTF-8 text, and both mixed.
TEST_F(BookTexts, ShownByteForByteAndWrittenBackUnchanged) {
    const std::string records =
        "<Records Device_ID=\"000001\" Device_Type=\"Kelmar-\xFC\" Enquiry_PWD=\"111111\" "
        "Setup_PWD=\"222222\" Device_USBCom=\"COM\xC3\xBC\" />\r\n"
        "<Records Device_ID=\"000002\" Device_Type=\"\xFC\xC3\xBC\" Enquiry_PWD=\"111111\" "
        "Setup_PWD=\"222222\" Device_USBCom=\"COM2\" />\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/Addressbook.xml", BookText(records)));
    Window();
    EXPECT_EQ(Shown(0, 2), QString::fromUtf8("Kelmar-\xC3\xBC"));
    EXPECT_EQ(Shown(0, 5), QString::fromUtf8("COM\xC3\x83\xC2\xBC"));
    EXPECT_EQ(Shown(1, 2), QString::fromUtf8("\xC3\xBC\xC3\x83\xC2\xBC"));
    Book().RefreshDeviceList(); // writes the whole book
    const std::string file = File();
    EXPECT_NE(file.find("Device_Type=\"\xFC\xC3\xBC\""), std::string::npos) << file;
    EXPECT_NE(file.find("Device_Type=\"Kelmar-\xFC\""), std::string::npos) << file;
    EXPECT_NE(file.find("Device_USBCom=\"COM\xC3\xBC\""), std::string::npos) << file;
    // A click copies the row's bytes into the fields, and Delete finds the entry by them.
    const std::string id = "00000\xFC";
    g_AddressBook[id] = g_AddressBook["000002"];
    g_AddressBook[id].Device_ID = id;
    g_AddressBook.erase("000002");
    Book().RefreshDeviceList();
    Book().List()->SelectRow(0);
    Book().OnListClick(Book().List()->visualItemRect(Book().List()->item(0, 1)).center());
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_DEVICE_ID), id);
    Book().OnBnClickedDelete();
    EXPECT_EQ(g_AddressBook.count(id), 0u);
    EXPECT_EQ(g_AddressBook.size(), 1u);
}

// A file that declares UTF-8 is shown by it (a byte that is no UTF-8 by ISO-8859-1, so that
// nothing is replaced) and written back under the same declaration, byte for byte.
TEST_F(BookTexts, AUtf8FileIsShownByItsDeclarationAndKeepsIt) {
    std::string file =
        BookText("<Records Device_ID=\"000001\" Device_Type=\"M\xC3\xBCller \xE2\x82\xAC\" "
                 "Enquiry_PWD=\"111111\" Setup_PWD=\"222222\" Device_USBCom=\"COM\xFC\" />\r\n");
    file.replace(file.find("ISO-8859-1"), 10, "UTF-8");
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/Addressbook.xml", file));
    Window();
    EXPECT_EQ(Book().BookEncoding(), plat::TextEncoding::Utf8);
    EXPECT_EQ(Shown(0, 2), QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC"));
    EXPECT_EQ(Shown(0, 5), QString::fromUtf8("COM\xC3\xBC"));
    Book().RefreshDeviceList(); // writes the whole book
    const std::string saved = File();
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << saved;
    EXPECT_NE(saved.find("Device_Type=\"M\xC3\xBCller \xE2\x82\xAC\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Device_USBCom=\"COM\xFC\""), std::string::npos) << saved;
}

TEST_F(BookTexts, PasswordsThisUserCannotOpenStayInTheFileAsTheyAre) {
    plat::SetSealKeyFileForTest(Folder() + "/other/seal.key");
    const std::string enquiry = plat::SealSecret("111111");
    const std::string setup = plat::SealSecret("222222");
    plat::SetSealKeyFileForTest(Folder() + "/key/seal.key");
    ASSERT_TRUE(plat::WriteFileAtomic(
        Folder() + "/Addressbook.xml",
        BookText("<Records Device_ID=\"000001\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"" + enquiry +
                 "\" Setup_PWD=\"" + setup + "\" Device_USBCom=\"COM1\" />\r\n")));
    Window();
    EXPECT_EQ(Shown(0, 3).toStdString(), CAddressBook::kUnopenedMark);
    EXPECT_EQ(Shown(0, 4).toStdString(), CAddressBook::kUnopenedMark);
    Book().List()->SelectRow(0);
    Book().OnListClick(Book().List()->visualItemRect(Book().List()->item(0, 1)).center());
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_ENQUIRY_PWD), "");
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_NE(m_prompts.Texts()[0].find("could not be opened with this user's key"), std::string::npos);
    Book().RefreshDeviceList();
    const std::string file = File();
    EXPECT_NE(file.find("Enquiry_PWD=\"" + enquiry + "\""), std::string::npos) << file;
    EXPECT_NE(file.find("Setup_PWD=\"" + setup + "\""), std::string::npos) << file;
}

// The command log shows each reply as well as it reads: UTF-8 where it is UTF-8, any other byte
// as its ISO-8859-1 character, never a replacement mark.
TEST_F(BookTexts, TheCommandLogShowsBytesOfAnyOrigin) {
    CDataLog* log = Window().DataLog();
    log->PrependEntry(IDC_RECV_LOG, "#STC1:M\xFC", 0);
    log->PrependEntry(IDC_RECV_LOG, "T\xC3\xBCr", 0);
    const QString shown = log->ItemAs<QPlainTextEdit>(IDC_RECV_LOG)->toPlainText();
    EXPECT_NE(shown.indexOf(QString::fromUtf8("#STC1:M\xC3\xBC")), -1) << shown.toStdString();
    EXPECT_NE(shown.indexOf(QString::fromUtf8("T\xC3\xBCr")), -1) << shown.toStdString();
    EXPECT_EQ(shown.indexOf(QChar(0xFFFD)), -1);
    EXPECT_NE(log->LogText(IDC_RECV_LOG).find("#STC1:M\xFC"), std::string::npos);
}

// The address book page as a person sees it, written under the build folder to look at.
TEST_F(BookTexts, Screenshot) {
    const std::string records =
        "<Records Device_ID=\"000001\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"111111\" "
        "Setup_PWD=\"222222\" Device_USBCom=\"COM3\" />\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/Addressbook.xml", BookText(records)));
    Window().show();
    const std::string folder = std::string(CORVANE_BIN_DIR) + "/../test-output";
    QDir().mkpath(QString::fromStdString(folder));
    EXPECT_TRUE(Window().grab().save(QString::fromStdString(folder + "/kelmar_address_book.png")));
}

} // namespace
