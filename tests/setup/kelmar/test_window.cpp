// The main window and the address book page driven through their controls.
#include "KelmarFixture.h"

#include "platform/ui/AboutBox.h"
#include "setup/common/CMyTableCtrl.h"
#include "setup/common/CSetupCodes.h"
#include "setup/kelmar/CKelvaro_SetupApp.h"
#include "shared/xml/XmlDocument.h"

#include <QLineEdit>
#include <QScrollBar>

#include <unistd.h>

namespace {
// Wraps the given records in the declaration and the root element that FileIds looks for, so the
// caller passes whole Records elements with their own line ends. The tests call it before their
// first Window() call, since they expect the book to be loaded once that call returns. A failed
// ASSERT_TRUE leaves only this helper, not the calling test.
void WriteBook(const std::string& folder, const std::string& records) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n" +
                             records + "</HEALTHCHECK>\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "/Addressbook.xml", text));
}

// Gives the Device_ID values in file order, so a test can check the sorting as well as the
// content. An empty result has several meanings: the file did not load, it has no HEALTHCHECK
// root, or it holds no records.
std::vector<std::string> FileIds(const std::string& path) {
    std::vector<std::string> ids;
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement("HEALTHCHECK") || !doc.EnterElement())
        return ids;
    while (doc.FindElement("Records"))
        ids.push_back(doc.GetAttribute("Device_ID"));
    return ids;
}

// Adds the widths of the columns to the left to the row's left edge, then half of the wanted
// column. With widths 40, 60 and 80 and a left edge of 0, column 2 gives 40 + 60 + 40 = 140.
// Columns are taken in index order, and the point is in the coordinates of the list's viewport,
// where the tests send their clicks.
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
    // Read only after Window(), because it is the program's start that writes the file. The
    // default passed below is empty, so a match shows that the code really stands in the file.
    const std::string ini = Folder() + "/KelmarTool.ini";
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Enquiry_Code", "", ini), "HKLNVE");
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Setup_Code", "", ini), "QWBTRF");
}

TEST_F(MainWindow, TheAccessCodesComeFromTheSettingFile) {
    const std::string ini = Folder() + "/KelmarTool.ini";
    // Both codes must be in the file before Window() is first called, or the start would not see
    // them.
    plat::WritePrivateProfileString("Access", "Enquiry_Code", "ABCDEF", ini);
    plat::WritePrivateProfileString("Access", "Setup_Code", "toolong!", ini); // not a code: standard value
    StartLogger();
    // The logger is told the pair the program should end up with: the changed enquiry code, and
    // the standard setup code in place of the refused eight-character one.
    m_logger.SetAccessCodes("ABCDEF", "QWBTRF");
    Window();
    ClickConnect();
    ASSERT_TRUE(ProcessUntil([&] { return !Window().DeviceId().empty(); }));
    EXPECT_EQ(m_logger.Received()[1], "ABCDEF#CHEACK1#");
    // CSetupCodes is loaded without an object, so its codes outlast this window. Writing the
    // standard value back and loading again keeps ABCDEF out of later tests in the same process.
    plat::WritePrivateProfileString("Access", "Enquiry_Code", "HKLNVE", ini);
    CSetupCodes::Load(ini);
}

TEST_F(MainWindow, ButtonsThatNeedALoggerOrAPortSaySo) {
    Window();
    QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_CONNECT), Qt::LeftButton);
    QTest::mouseClick(Window().ItemAs<QPushButton>(IDC_NEXT), Qt::LeftButton);
    QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_DELETE), Qt::LeftButton);
    // The whole list is compared, so the prompts must come in the order of the clicks, and a
    // second prompt from one click would fail too.
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Please Select USB Port!", "Please connect device first!",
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
    // Connecting has already used the first two messages, so the switch command is the third.
    // Waiting for three also keeps the index 2 below within range.
    ASSERT_TRUE(m_logger.WaitForReceived(3, std::chrono::milliseconds(3000)));
    EXPECT_EQ(m_logger.Received()[2], "#TOWIF#");
    // The link mode does not change within the click itself; events have to be processed until the
    // logger's answer has been handled.
    ASSERT_TRUE(ProcessUntil([&] { return Window().LinkMode() == 1; }));
    Window().close(); // the close box does nothing on the module page
    EXPECT_TRUE(Window().IsRunning());
}

TEST_F(MainWindow, TheCloseBoxEndsTheProgramOnTheAddressBook) {
    // Same call as in the test before, but still on step 0, where closing ends the dialog with
    // IDOK.
    Window().close();
    EXPECT_FALSE(Window().IsRunning());
    EXPECT_EQ(Window().Result(), plat::IDOK);
}

TEST_F(MainWindow, TheWindowMenuOpensTheAboutBox) {
    Window();
    std::string version;
    // The script has to be queued before the command is sent, because the box is modal and the
    // command returns only once it is closed. The script reads the version while the box exists
    // and then clicks OK to end it.
    m_prompts.modalScripts.push_back([&](plat::Dialog& about) {
        version = about.GetItemText(plat::AboutBox::IDC_VERSION_TEXT);
        QTest::mouseClick(about.ItemAs<QPushButton>(plat::IDOK), Qt::LeftButton);
    });
    Window().OnSysCommand(IDM_ABOUTBOX);
    EXPECT_EQ(version, "KelmarTool Version 1.0.4");
    ASSERT_EQ(m_prompts.modalRuns.size(), 1u);
    Window().OnSysCommand(IDM_ABOUTBOX + 1); // any other command opens nothing
    EXPECT_EQ(m_prompts.modalRuns.size(), 1u);
}

TEST_F(MainWindow, TransportNoticesRefreshTheBookAndEndTheProgress) {
    Window();
    AddressBookRecord entry;
    entry.Device_ID = "000004";
    entry.m_networkAnswer = 1;
    // The entry goes straight into the map, with its answer mark set to 1, so the list row, the
    // file record and the reset to 0 must all come from the notice.
    g_AddressBook[entry.Device_ID] = entry;
    Window().SendMessage(WM_TRANSPORT_NOTIFY, 4);
    EXPECT_EQ(g_AddressBook["000004"].m_networkAnswer, 0);
    ASSERT_EQ(Book().List()->GetItemCount(), 1);
    EXPECT_EQ(FileIds(Folder() + "/Addressbook.xml"), std::vector<std::string>{"000004"});

    // Code 0 is what turns the final line into "Command Success". The progress text is set by hand
    // so that the change starts from a known line.
    Window().Record().m_resultCode = 0;
    Window().SetItemText(IDC_RESULT_LINE, "Command Progressing ...");
    // A named local, because the message carries only its address and is handled later: the string
    // must still exist while events are processed below.
    const std::string text = "anything";
    Window().SendMessage(WM_TRANSPORT_NOTIFY_POST, 6, reinterpret_cast<plat::LPARAM>(&text));
    EXPECT_EQ(Window().ResultLine(), "Command Progressing ..."); // posted, not handled yet
    ASSERT_TRUE(ProcessUntil([&] { return Window().ResultLine() == "Command Success"; }, 2000));
}

TEST_F(MainWindow, ASmallScreenGivesAScrollingWindowAtTheCorner) {
    // The template's size, whatever screen the tests run on.
    const QSize full = plat::DialogUnitsToPixels(Window().font(), 0, 0, 575, 390).size();
    auto* next = Window().ItemAs<QPushButton>(IDC_NEXT);
    // A screen beside another one: its corner is not (0, 0).
    const QRect screen(QPoint(1366, 40), QSize(full.width() - 200, full.height() - 100));
    // The screen is 200 pixels narrower and 100 lower than the template, so both directions need a
    // scroll bar.
    Window().FitToScreen(screen);
    EXPECT_EQ(Window().frameGeometry(), screen) << "the frame too lies on the screen";
    for (QScrollBar* bar : {Window().VerticalScrollBar(), Window().HorizontalScrollBar()}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 20);
        EXPECT_EQ(bar->pageStep(), 5);
        bar->setValue(0);
    }
    // Taken with both bars at 0, as the base from which the moves below are measured.
    const QPoint at = next->pos();
    Window().VerticalScrollBar()->setValue(20); // to the end: the part that did not fit shows
    Window().HorizontalScrollBar()->setValue(1);
    const QSize hidden = full - Window().size(); // what the screen and the frame leave out
    // One bar step moves the content by a twentieth of the hidden size, rounded down, so the
    // division comes before the multiplication. With 130 hidden pixels in height a step is 130 /
    // 20 = 6, and 20 steps move 120, not 130.
    EXPECT_EQ(next->pos(), at - QPoint(hidden.width() / 20, hidden.height() / 20 * 20));
    Window().VerticalScrollBar()->setValue(0);
    Window().HorizontalScrollBar()->setValue(0);
    EXPECT_EQ(next->pos(), at);
}

TEST_F(MainWindow, TheHeldClearAndCheckButtonsActByTheHiddenTab) {
    Window();
    std::string done;
    KelmarPageHooks& hooks = Window().Hooks();
    // Each hook is replaced by one that adds its own word, so a wrong, missing or repeated call
    // shows in the text. The lambdas hold done by reference, which is why it can be emptied
    // between rounds.
    hooks.clearCurrentDevicePage = [&] { done += "page "; };
    hooks.clearWifiPage = [&] { done += "wifi "; };
    hooks.clearBatchList = [&] { done += "batch "; };
    hooks.clearRecordPage = [&] { done += "record "; };
    hooks.enquireCurrentPage = [&] { done += "enquiry "; };
    auto* tab = Window().ItemAs<CMyTableCtrl>(IDC_MAIN_TAB);
    for (int i = 0; i < 6; ++i)
        tab->InsertTab(i, std::to_string(i));
    // Gives the last tab something to clear, as it calls none of the hooks.
    Window().DataLog()->PrependEntry(IDC_SEND_LOG, "#STATUS#", 0);
    const std::pair<int, const char*> table[] = {{0, ""},       {1, "page "},   {2, "wifi "},
                                                 {3, "batch "}, {4, "record "}, {5, ""}};
    for (const auto& [index, expected] : table) {
        done.clear();
        tab->SetCurSel(index);
        // click() fires the button without a mouse event, so it works even when the button is not
        // visible, unlike a simulated click at a screen position.
        Window().ItemAs<QAbstractButton>(IDC_CLEAR)->click();
        EXPECT_EQ(done, expected) << index;
    }
    EXPECT_TRUE(SentLog().empty()); // tab 5: the command logs
    done.clear();
    // Same tab as the "page " case above: the tab picks the page, the button picks the action.
    tab->SetCurSel(1);
    Window().ItemAs<QAbstractButton>(IDC_CHECK)->click();
    EXPECT_EQ(done, "enquiry ");
}

TEST_F(MainWindow, OneInstanceOnly) {
    // Held for the whole test, so the program finds the name taken. The holder is this very
    // process, which is why the expected prompt names getpid().
    plat::InstanceLock other("Kelmar_WiFi_Setup");
    ASSERT_FALSE(other.AlreadyRunning());
    CKelvaro_SetupApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_prompts.Texts(),
              std::vector<std::string>{"Kelmar_WiFi_Setup is running\n\nThe running copy is process " +
                                       std::to_string(getpid()) + ", program folder " + Folder() + "."});
}

TEST_F(MainWindow, TheBookIsListedAndWrittenInDescendingOrder) {
    // The order 1, 3, 2 is neither ascending nor descending, so a list or file left as it was read
    // cannot pass.
    WriteBook(Folder(), "<Records Device_ID=\"000001\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"111111\" "
                        "Setup_PWD=\"222222\" Device_USBCom=\"COM1\" />\r\n"
                        "<Records Device_ID=\"000003\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"333333\" "
                        "Setup_PWD=\"444444\" Device_USBCom=\"COM3\" />\r\n"
                        "<Records Device_ID=\"000002\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"555555\" "
                        "Setup_PWD=\"666666\" Device_USBCom=\"COM2\" />\r\n");
    Window();
    ASSERT_EQ(g_AddressBook.size(), 3u);
    EXPECT_EQ(g_AddressBook["000003"].Setup_PWD, "444444"); // a plain value is taken as it is
    // Refreshing also saves the book, so the checks on the file below see sorted records with
    // sealed passwords instead of the text written above.
    Book().RefreshDeviceList();
    CListCtrl* list = Book().List();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 1), "000003");
    EXPECT_EQ(list->GetItemText(2, 1), "000001");
    EXPECT_EQ(list->GetItemText(0, 3), "******"); // passwords never show on screen
    EXPECT_EQ(FileIds(Folder() + "/Addressbook.xml"),
              (std::vector<std::string>{"000003", "000002", "000001"}));
    std::string file;
    ASSERT_TRUE(plat::ReadFile(Folder() + "/Addressbook.xml", file));
    EXPECT_FALSE(file.find("444444") != std::string::npos);
    EXPECT_TRUE(file.find("<Records Device_ID=\"000003\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"sealed1:") !=
                std::string::npos)
        << file;
}

TEST_F(MainWindow, RecordsAreReadByPositionAndTheLastOfAnIdWins) {
    WriteBook(Folder(),
              "<Records Setup_PWD=\"000009\" Device_ID=\"Kelmar-A\" X=\"e\" Y=\"s\" Z=\"COM4\" />\r\n"
              "<Records Device_ID=\"000005\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"1\" />\r\n"
              "<Records Device_ID=\"000005\" Device_Type=\"Kelmar-B\" />\r\n");
    Window();
    // Three rows but only two ids: a repeated id keeps its row in the list while the map holds one
    // entry for it.
    EXPECT_EQ(Book().List()->GetItemCount(), 3);
    // Setup_PWD stands first here, so its value becomes the id, and the fifth value, under the
    // name Z, becomes the port. The count is checked first because operator[] would create a
    // missing entry.
    ASSERT_EQ(g_AddressBook.count("000009"), 1u);
    EXPECT_EQ(g_AddressBook["000009"].Device_USBCom, "COM4");
    EXPECT_EQ(g_AddressBook["000005"].Device_Type, "Kelmar-B");
    // The later record replaces the earlier one whole: the "1" read before does not survive where
    // the later one has no value.
    EXPECT_EQ(g_AddressBook["000005"].Enquiry_PWD, "");
}

TEST_F(MainWindow, ABrokenBookFileStartsAnEmptyBook) {
    // The text stops inside an open tag, so it cannot be loaded; the window must still open.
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
    // Sent to the viewport, since a Qt item view gets its mouse events there and not on the list
    // widget itself.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(list, 0, 2));
    ASSERT_TRUE(ProcessUntil([&] { return Window().DeviceId() == "123456"; }));
    EXPECT_EQ(list->GetItemText(0, BookStatusColumn), "1");
    // A double click on the status cell of the connected row disconnects.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       CellCentre(list, 0, BookStatusColumn));
    EXPECT_EQ(Window().ResultLine(), "Disconnect success");
    EXPECT_FALSE(Window().Comm().PortOpen());
}

TEST_F(MainWindow, DeleteRemovesTheChosenEntry) {
    WriteBook(Folder(),
              "<Records Device_ID=\"000001\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"1\" Setup_PWD=\"2\" "
              "Device_USBCom=\"COM1\" />\r\n");
    Window();
    CListCtrl* list = Book().List();
    list->SelectRow(0);
    // Called directly with a point in the row; this is what copies the record into the edit fields
    // checked next.
    Book().OnListClick(CellCentre(list, 0, 1));
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_DEVICE_ID), "000001");
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_PORT), "COM1");
    QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_DELETE), Qt::LeftButton);
    EXPECT_TRUE(g_AddressBook.empty());
    EXPECT_TRUE(FileIds(Folder() + "/Addressbook.xml").empty());
    // FileIds is also empty for a missing file, so this tells a book with no records from a
    // deleted one.
    EXPECT_TRUE(plat::FileExists(Folder() + "/Addressbook.xml"));
}

TEST_F(MainWindow, DeleteTakesTheWholeIdOfTheChosenRow) {
    WriteBook(Folder(),
              "<Records Device_ID=\"123456\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"1\" Setup_PWD=\"2\" "
              "Device_USBCom=\"COM1\" />\r\n"
              "<Records Device_ID=\"1234567\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"3\" Setup_PWD=\"4\" "
              "Device_USBCom=\"COM2\" />\r\n");
    Window();
    CListCtrl* list = Book().List();
    // The row is looked up by its id, so the test does not rest on the sort order; -1 stays if the
    // id is not listed.
    int row = -1;
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemText(r, 1) == "1234567")
            row = r;
    ASSERT_GE(row, 0);
    list->SelectRow(row);
    Book().OnListClick(CellCentre(list, row, 1));
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_DEVICE_ID), "1234567");
    QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_DELETE), Qt::LeftButton);
    // The other id is the first six digits of this one. Cutting 1234567 to the usual six would
    // delete 123456 instead.
    EXPECT_EQ(g_AddressBook.count("1234567"), 0u);
    EXPECT_EQ(g_AddressBook.count("123456"), 1u);
    EXPECT_EQ(FileIds(Folder() + "/Addressbook.xml"), std::vector<std::string>{"123456"});
}

TEST_F(MainWindow, TheDeviceIdFieldIsPaddedWhenTheFocusLeaves) {
    Window();
    // The number the text starts with: a sign or a blank in front is no digit.
    const std::pair<const char*, const char*> table[] = {
        {"12", "000012"},  {"x", "000000"},   {"123456", "123456"}, {"12ab", "000012"},
        {"-12", "000000"}, {" 12", "000000"}, {"+5", "000000"}};
    for (const auto& [typed, shown] : table) {
        Book().SetItemText(IDC_BOOK_DEVICE_ID, typed);
        // The handler is called directly, so no real change of focus is needed. For "12ab" the
        // leading digits give 12, shown as 000012; "x" has none and gives 000000.
        Book().OnKillFocusDeviceId();
        EXPECT_EQ(Book().GetItemText(IDC_BOOK_DEVICE_ID), shown) << typed;
    }
}

TEST_F(MainWindow, TheBookFileHoldsFiveAttributesInTheirOrder) {
    Window();
    AddressBookRecord a;
    a.Device_ID = "000001";
    a.Device_Type = "Kelmar-A";
    a.Enquiry_PWD = "111111";
    a.Setup_PWD = "222222";
    a.Device_USBCom = "COM1";
    a.Phone_Number = "not written";
    a.m_usbLink = 1; // never stored
    // Copied before the changes below, so both records share passwords, phone number and link
    // mark.
    AddressBookRecord b = a;
    b.Device_ID = "000002";
    b.Device_Type = "Kelmar-B";
    b.Device_USBCom = "COM12";
    g_AddressBook = {{a.Device_ID, a}, {b.Device_ID, b}};
    Book().RefreshDeviceList();
    std::string file;
    ASSERT_TRUE(plat::ReadFile(Folder() + "/Addressbook.xml", file));
    // The sealed passwords differ on every save; the rest of the text is fixed.
    std::string shown;
    // Each round copies the text up to the opening quote of a sealed value, adds a quote and S,
    // and moves on to the closing quote, which the next round copies. Thus "sealed1:abc" becomes
    // "S". Without a further seal the rest is copied and the loop ends.
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t seal = file.find("\"sealed1:", at);
        if (seal == std::string::npos) {
            shown += file.substr(at);
            break;
        }
        shown += file.substr(at, seal - at) + "\"S";
        at = file.find('"', seal + 1);
    }
    EXPECT_EQ(shown,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n"
              "<Records Device_ID=\"000002\" Device_Type=\"Kelmar-B\" Enquiry_PWD=\"S\" Setup_PWD=\"S\" "
              "Device_USBCom=\"COM12\" />\r\n"
              "<Records Device_ID=\"000001\" Device_Type=\"Kelmar-A\" Enquiry_PWD=\"S\" Setup_PWD=\"S\" "
              "Device_USBCom=\"COM1\" />\r\n</HEALTHCHECK>\r\n");
    // Emptied first, so that whatever is found afterwards can only have come from the file.
    g_AddressBook.clear();
    ASSERT_TRUE(Book().LoadAddressBook());
    ASSERT_EQ(g_AddressBook.count("000002"), 1u);
    EXPECT_EQ(g_AddressBook["000002"].Setup_PWD, "222222");
    EXPECT_EQ(g_AddressBook["000002"].Device_USBCom, "COM12");
    // The mark was 1 when the book was saved; 0 shows that it did not travel through the file,
    // while the sealed password above came back readable.
    EXPECT_EQ(g_AddressBook["000002"].m_usbLink, 0);
}
