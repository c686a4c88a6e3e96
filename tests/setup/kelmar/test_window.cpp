// The main window and the address book page driven through their controls.
#include "KelmarFixture.h"

#include "setup/common/CSetupCodes.h"
#include "setup/kelmar/CKelvaro_SetupApp.h"
#include "shared/XmlDocument.h"

#include <QLineEdit>

namespace {
void WriteBook(const std::string& folder, const std::string& records) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n" + records +
                             "</HEALTHCHECK>\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "/Addressbook.xml", text));
}

std::vector<std::string> FileIds(const std::string& path) {
    std::vector<std::string> ids;
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement("HEALTHCHECK") || !doc.EnterElement())
        return ids;
    while (doc.FindElement("Records"))
        ids.push_back(doc.GetAttribute("Device_ID"));
    return ids;
}

QPoint CellCentre(CListCtrl* list, int row, int column) {
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += list->GetColumnWidth(c);
    const QRect bounds = list->GetItemBounds(row);
    return QPoint(bounds.left() + x + list->GetColumnWidth(column) / 2, bounds.center().y());
}
} // namespace

using MainWindow = KelmarFixture;

TEST_F(MainWindow, StartsOnTheAddressBookAndWritesItsSettingFile) {
    CKelvaro_SetupDlg& w = Window();
    EXPECT_EQ(w.windowTitle().toStdString(), "KelmarTool");
    EXPECT_EQ(w.GetItemText(IDC_TITLE), " Setup  >  Address Book");
    EXPECT_TRUE(Book().isVisible());
    EXPECT_FALSE(w.IsItemVisible(IDC_PROGRESS));
    const std::string ini = Folder() + "/KelmarTool.ini";
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Enquiry_Code", "", ini), "HKLNVE");
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Setup_Code", "", ini), "QWBTRF");
}

TEST_F(MainWindow, TheAccessCodesComeFromTheSettingFile) {
    const std::string ini = Folder() + "/KelmarTool.ini";
    plat::WritePrivateProfileString("Access", "Enquiry_Code", "ABCDEF", ini);
    plat::WritePrivateProfileString("Access", "Setup_Code", "toolong!", ini); // not a code: standard value
    StartLogger();
    m_logger.SetAccessCodes("ABCDEF", "QWBTRF");
    Window();
    ClickConnect();
    ASSERT_TRUE(ProcessUntil([&] { return !Window().DeviceId().empty(); }));
    EXPECT_EQ(m_logger.Received()[1], "ABCDEF#CHEACK1#");
    plat::WritePrivateProfileString("Access", "Enquiry_Code", "HKLNVE", ini);
    CSetupCodes::Load(ini);
}

TEST_F(MainWindow, ButtonsThatNeedALoggerOrAPortSaySo) {
    Window();
    QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_CONNECT), Qt::LeftButton);
    QTest::mouseClick(Window().ItemAs<QPushButton>(IDC_NEXT), Qt::LeftButton);
    QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_DELETE), Qt::LeftButton);
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Please Select USB Port!", "Please connect device first!",
                                                           "Please select device records."}));
    EXPECT_EQ(Window().WizardStep(), 0);
}

TEST_F(MainWindow, NextSwitchesToTheModuleAndTheCloseBoxWaits) {
    Connect();
    QTest::mouseClick(Window().ItemAs<QPushButton>(IDC_NEXT), Qt::LeftButton);
    EXPECT_EQ(Window().WizardStep(), 1);
    EXPECT_EQ(Window().GetItemText(IDC_TITLE), " Setup  >  Network ");
    EXPECT_TRUE(Window().WifiPage()->isVisible());
    EXPECT_FALSE(Window().IsItemEnabled(IDC_BACK));
    ASSERT_TRUE(m_logger.WaitForReceived(3, std::chrono::milliseconds(3000)));
    EXPECT_EQ(m_logger.Received()[2], "#TOWIF#");
    ASSERT_TRUE(ProcessUntil([&] { return Window().LinkMode() == 1; }));
    Window().close(); // the close box does nothing on the module page
    EXPECT_TRUE(Window().IsRunning());
}

TEST_F(MainWindow, TheCloseBoxEndsTheProgramOnTheAddressBook) {
    Window().close();
    EXPECT_FALSE(Window().IsRunning());
    EXPECT_EQ(Window().Result(), plat::IDOK);
}

TEST_F(MainWindow, OneInstanceOnly) {
    plat::InstanceLock other("Kelmar_WiFi_Setup");
    ASSERT_FALSE(other.AlreadyRunning());
    CKelvaro_SetupApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Kelmar_WiFi_Setup is running"});
}

TEST_F(MainWindow, TheBookIsListedAndWrittenInDescendingOrder) {
    WriteBook(Folder(), "<Records Device_ID=\"000001\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"111111\" "
                        "Setup_PWD=\"222222\" Device_USBCom=\"COM1\" />\r\n"
                        "<Records Device_ID=\"000003\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"333333\" "
                        "Setup_PWD=\"444444\" Device_USBCom=\"COM3\" />\r\n"
                        "<Records Device_ID=\"000002\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"555555\" "
                        "Setup_PWD=\"666666\" Device_USBCom=\"COM2\" />\r\n");
    Window();
    ASSERT_EQ(g_AddressBook.size(), 3u);
    EXPECT_EQ(g_AddressBook["000003"].Setup_PWD, "444444"); // a plain value is taken as it is
    Book().RefreshDeviceList();
    CListCtrl* list = Book().List();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 1), "000003");
    EXPECT_EQ(list->GetItemText(2, 1), "000001");
    EXPECT_EQ(list->GetItemText(0, 3), "******"); // passwords never show on screen
    EXPECT_EQ(FileIds(Folder() + "/Addressbook.xml"), (std::vector<std::string>{"000003", "000002", "000001"}));
    std::string file;
    ASSERT_TRUE(plat::ReadFile(Folder() + "/Addressbook.xml", file));
    EXPECT_FALSE(file.find("444444") != std::string::npos);
    EXPECT_TRUE(file.find("<Records Device_ID=\"000003\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"sealed1:") !=
                std::string::npos)
        << file;
}

TEST_F(MainWindow, RecordsAreReadByPositionAndTheLastOfAnIdWins) {
    WriteBook(Folder(), "<Records Setup_PWD=\"000009\" Device_ID=\"Kelmar-A\" X=\"e\" Y=\"s\" Z=\"COM4\" />\r\n"
                        "<Records Device_ID=\"000005\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"1\" />\r\n"
                        "<Records Device_ID=\"000005\" Device_Type=\"Kelmar-B\" />\r\n");
    Window();
    EXPECT_EQ(Book().List()->GetItemCount(), 3);
    ASSERT_EQ(g_AddressBook.count("000009"), 1u);
    EXPECT_EQ(g_AddressBook["000009"].Device_USBCom, "COM4");
    EXPECT_EQ(g_AddressBook["000005"].Device_Type, "Kelmar-B");
    EXPECT_EQ(g_AddressBook["000005"].Enquiry_PWD, "");
}

TEST_F(MainWindow, ABrokenBookFileStartsAnEmptyBook) {
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/Addressbook.xml", "<HEALTHCHECK><Records"));
    Window();
    EXPECT_TRUE(g_AddressBook.empty());
    EXPECT_EQ(Book().List()->GetItemCount(), 0);
}

TEST_F(MainWindow, DoubleClickOnARowConnectsThroughItsPort) {
    StartLogger();
    WriteBook(Folder(), "<Records Device_ID=\"123456\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"471302\" "
                        "Setup_PWD=\"520617\" Device_USBCom=\"COM3\" />\r\n");
    Window();
    CListCtrl* list = Book().List();
    ASSERT_EQ(list->GetItemCount(), 1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(list, 0, 2));
    ASSERT_TRUE(ProcessUntil([&] { return Window().DeviceId() == "123456"; }));
    EXPECT_EQ(list->GetItemText(0, BookStatusColumn), "1");
    // A double click on the status cell of the connected row disconnects.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(list, 0, BookStatusColumn));
    EXPECT_EQ(Window().ResultLine(), "Disconnect success");
    EXPECT_FALSE(Window().Comm().PortOpen());
}

TEST_F(MainWindow, DeleteRemovesTheChosenEntry) {
    WriteBook(Folder(), "<Records Device_ID=\"000001\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"1\" Setup_PWD=\"2\" "
                        "Device_USBCom=\"COM1\" />\r\n");
    Window();
    CListCtrl* list = Book().List();
    list->SelectRow(0);
    Book().OnListClick(CellCentre(list, 0, 1));
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_DEVICE_ID), "000001");
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_PORT), "COM1");
    QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_DELETE), Qt::LeftButton);
    EXPECT_TRUE(g_AddressBook.empty());
    EXPECT_TRUE(FileIds(Folder() + "/Addressbook.xml").empty());
    EXPECT_TRUE(plat::FileExists(Folder() + "/Addressbook.xml"));
}

TEST_F(MainWindow, TheDeviceIdFieldIsPaddedWhenTheFocusLeaves) {
    Window();
    const std::pair<const char*, const char*> table[] = {{"12", "000012"}, {"x", "000000"}, {"123456", "123456"}};
    for (const auto& [typed, shown] : table) {
        Book().SetItemText(IDC_BOOK_DEVICE_ID, typed);
        Book().OnKillFocusDeviceId();
        EXPECT_EQ(Book().GetItemText(IDC_BOOK_DEVICE_ID), shown);
    }
}
