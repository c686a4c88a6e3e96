// The address book step: its file, its rows over USB and over the network, and its scan.
#include "FenwitFixture.h"

#include "shared/xml/XmlDocument.h"

#include <QLineEdit>

namespace {

using AddressBook = FenwitFixture;

// Puts the records inside the book's root element. A failed ASSERT here leaves only this helper,
// and the calling test runs on with the failure recorded.
void WriteBook(const std::string& folder, const std::string& records) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n" +
                             records + "</HEALTHCHECK>\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "/Addressbook.xml", text));
}

struct FileRecord {
    std::string id, mac, enquiry;
};

// Reads the file past the address book's own loader, so a sealed password is seen as it is stored.
// A file that does not load gives an empty list, which the callers' size check catches.
std::vector<FileRecord> FileRecords(const std::string& path) {
    std::vector<FileRecord> records;
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement("HEALTHCHECK") || !doc.EnterElement())
        return records;
    while (doc.FindElement("Records"))
        records.push_back(
            {doc.GetAttribute("Device_ID"), doc.GetAttribute("Device_MAC"), doc.GetAttribute("Enquiry_PWD")});
    return records;
}

// A module as a finished scan would have left it in g_NetDevices; the tests vary only what the
// list shows and sorts by.
NetDeviceRecord Module(const std::string& mac, const std::string& address, const std::string& id,
                       int profile) {
    NetDeviceRecord module;
    module.mac = mac;
    module.moduleAddress = address;
    module.modulePort = "8899";
    module.deviceId = id;
    module.profile = profile;
    module.workModeText = "TCP Client";
    module.workModeNumber = 1;
    module.enquiryPassword = "471302";
    module.setupPassword = "520617";
    return module;
}

} // namespace

TEST_F(AddressBook, TheFileIsReadByPositionAndWrittenWithPlaceholderKeysLeftOut) {
    // The first record has meaningless attribute names, so only position can place its values: the
    // fourth is Enquiry_PWD and the tenth Device_USBCom. The third record has an id alone, and
    // without a MAC it is keyed by MYMAC plus that id.
    WriteBook(
        Folder(),
        "<Records A=\"000123\" B=\"Fenwit\" C=\"\" D=\"111111\" E=\"222222\" F=\"\" G=\"\" H=\"\" I=\"\" "
        "J=\"COM3\" />\r\n"
        "<Records Device_ID=\"000200\" Device_Type=\"\" Phone_Number=\"5551234\" Enquiry_PWD=\"333333\" "
        "Setup_PWD=\"444444\" Device_IP=\"10.0.0.2\" Device_Port=\"8899\" Device_MAC=\"AA:BB:CC:00:00:01\" "
        "Device_GSMModelCom=\"COM2\" Device_USBCom=\"COM4\" />\r\n"
        "<Records Device_ID=\"000124\" />\r\n");
    // Creating the window loads the book, so the file has to be in the folder before this.
    Window();
    ASSERT_EQ(g_AddressBook.size(), 3u);
    // count looks without inserting, whereas the subscripts below would add an empty record for a
    // key that is not there.
    ASSERT_TRUE(g_AddressBook.count("MYMAC000123"));
    EXPECT_EQ(g_AddressBook["MYMAC000123"].Enquiry_PWD, "111111");
    EXPECT_EQ(g_AddressBook["MYMAC000123"].Device_USBCom, "COM3");
    EXPECT_EQ(g_AddressBook["AA:BB:CC:00:00:01"].Phone_Number, "5551234");
    EXPECT_EQ(g_AddressBook["AA:BB:CC:00:00:01"].Device_GSMModelCom, "COM2");
    EXPECT_EQ(g_AddressBook["MYMAC000124"].Setup_PWD, "") << "a missing attribute is empty";

    ASSERT_TRUE(Book().SaveAddressBook());
    const std::vector<FileRecord> written = FileRecords(Folder() + "/Addressbook.xml");
    ASSERT_EQ(written.size(), 3u);
    // Descending key order; a placeholder key is written as an empty MAC.
    EXPECT_EQ(written[0].id, "000124");
    EXPECT_EQ(written[0].mac, "");
    EXPECT_EQ(written[1].id, "000123");
    // M sorts after A, so in descending order both MYMAC keys come before the real MAC.
    EXPECT_EQ(written[2].mac, "AA:BB:CC:00:00:01");
    // rfind with position 0 matches only at the start, which makes this a prefix test.
    EXPECT_EQ(written[1].enquiry.rfind(plat::SealedPrefix, 0), 0u) << "passwords are sealed";

    // Emptied first, so that what is found afterwards can only have come from the file.
    g_AddressBook.clear();
    ASSERT_TRUE(Book().LoadAddressBook());
    EXPECT_EQ(g_AddressBook["MYMAC000123"].Enquiry_PWD, "111111") << "and read back whole";
    EXPECT_EQ(g_AddressBook["AA:BB:CC:00:00:01"].Setup_PWD, "444444");
}

// A book written by another user, in a file that declares UTF-8 but holds a Latin-1 byte: the
// passwords this user's key cannot open and every byte of the texts come back from a save as
// they stood, under the same declaration.
TEST_F(AddressBook, ASaveKeepsTheFilesBytesAndPasswordsThatDoNotOpen) {
    // Both passwords are sealed under one key file, then the seal is switched to another before
    // the window loads the book. With the order reversed they would open and the test would prove
    // nothing.
    plat::SetSealKeyFileForTest(Folder() + "/other/seal.key");
    const std::string enquiry = plat::SealSecret("111111");
    const std::string setup = plat::SealSecret("222222");
    plat::SetSealKeyFileForTest(Folder() + "/key/seal.key");
    const std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<HEALTHCHECK>\r\n"
                             "<Records Device_ID=\"000123\" Device_Type=\"Fenwit-\xFC\" "
                             "Phone_Number=\"M\xC3\xBCller\" Enquiry_PWD=\"" +
                             enquiry + "\" Setup_PWD=\"" + setup +
                             "\" Device_IP=\"10.0.0.2\" Device_Port=\"8899\" "
                             "Device_MAC=\"AA:BB:CC:00:00:01\" Device_GSMModelCom=\"COM2\" "
                             "Device_USBCom=\"COM4\" />\r\n</HEALTHCHECK>\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/Addressbook.xml", file));
    Window();
    ASSERT_EQ(g_AddressBook.size(), 1u);
    // The reference points into the book and is dead once the book is cleared further down; later
    // checks look the record up again.
    const AddressBookRecord& record = g_AddressBook["AA:BB:CC:00:00:01"];
    EXPECT_TRUE(plat::IsUnopenedSecret(record.Enquiry_PWD));
    EXPECT_TRUE(plat::IsUnopenedSecret(record.Setup_PWD));
    ASSERT_TRUE(Book().SaveAddressBook());
    std::string saved;
    ASSERT_TRUE(plat::ReadFile(Folder() + "/Addressbook.xml", saved));
    // The whole file is compared, so the lone FC byte, which is not valid UTF-8, the line ends,
    // the attribute order and both sealed texts must all survive.
    EXPECT_EQ(saved, file);

    // Once the logger tells its passwords, they are sealed for this user.
    g_AddressBook["AA:BB:CC:00:00:01"].Enquiry_PWD = "333333";
    ASSERT_TRUE(Book().SaveAddressBook());
    g_AddressBook.clear();
    ASSERT_TRUE(Book().LoadAddressBook());
    EXPECT_EQ(g_AddressBook["AA:BB:CC:00:00:01"].Enquiry_PWD, "333333");
    // The setup password was not replaced, so it still does not open and the record carries the
    // sealed text itself.
    EXPECT_EQ(g_AddressBook["AA:BB:CC:00:00:01"].Setup_PWD, setup);
}

TEST_F(AddressBook, AMissingOrDamagedFileLeavesTheBookEmpty) {
    // The text breaks off inside the Records tag. The half-read record must not reach the book,
    // and no message box may appear for it.
    ASSERT_TRUE(
        plat::WriteFileAtomic(Folder() + "/Addressbook.xml", "<HEALTHCHECK><Records Device_ID=\"1\""));
    Window();
    EXPECT_TRUE(g_AddressBook.empty());
    EXPECT_TRUE(m_prompts.Texts().empty());
}

TEST_F(AddressBook, NetworkModulesAreListedInDescendingMacOrderAndAClickPicksOne) {
    Window();
    g_ConnectionType = ConnectionEthernet;
    // Stored in the order 02, 01, 03, so neither the order of arrival nor its reverse passes for
    // descending MAC order.
    g_NetDevices.Store(Module("00:1A:00:00:00:02", "192.168.1.52", "000002", ProfileInvalid));
    g_NetDevices.Store(Module("00:1A:00:00:00:01", "192.168.1.51", "000001", 5));
    g_NetDevices.Store(Module("00:1A:00:00:00:03", "192.168.1.53", "000003", ProfileBeingRead));
    Book().show();
    Book().OnShowWindow(true);
    // Showing the page starts the timer for its automatic scan, which would disturb the modules
    // stored by hand.
    Book().KillTimer(IDT_AUTO_SCAN);
    ASSERT_EQ(Book().List()->GetHeaderItemCount(), 5);
    Window().SendMessage(WM_TRANSPORT_NOTIFY, 3); // the scan reports a module
    CListCtrl* list = Book().List();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 1), "00:1A:00:00:00:03");
    EXPECT_EQ(list->GetItemText(1, 1), "00:1A:00:00:00:02");
    EXPECT_EQ(list->GetItemText(1, 4), "Invalid Profile");
    // Profiles count from 0 inside the program and from 1 on screen, so the stored 5 reads Profile
    // 6.
    EXPECT_EQ(list->GetItemText(2, 4), "Profile 6");
    EXPECT_EQ(list->GetItemText(0, 4), "Checking...");

    // The click handler is called directly, so the row selection that a real click would make is
    // set by hand first.
    list->SelectRow(2);
    Book().OnListClick(list->GetItemBounds(2).center());
    EXPECT_EQ(g_CurrentDevice.moduleMac, "00:1A:00:00:00:01");
    EXPECT_EQ(g_CurrentDevice.deviceId, "000001");
    EXPECT_EQ(g_CurrentDevice.moduleAddress, "192.168.1.51");
    EXPECT_EQ(g_CurrentProfile, 5);

    list->ClearRowSelection();
    // This point lies in the bottom right corner of the list, below its three rows.
    Book().OnListClick(QPoint(list->viewport()->width() - 2, list->viewport()->height() - 2));
    EXPECT_TRUE(g_CurrentDevice.moduleMac.empty()) << "a click beside the rows clears the choice";
    EXPECT_EQ(g_CurrentDevice.deviceId, "000001") << "and changes nothing else";
}

TEST_F(AddressBook, AutoScanWaitsForARunningBatchAndThenConnects) {
    StartWithPort();
    // The late answer keeps the version query unfinished while the scan is requested, which is the
    // state that makes the scan wait.
    SlowNextAnswer();
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_VERSION, "Version Query", {{10001, "HKLNVE#VAR#"}}));
    Book().OnBnClickedAutoScan();
    EXPECT_TRUE(Book().ScanWaiting());
    // The fixture resets the profile to ProfileBeingRead, so a 0 shows that the scan has read the
    // logger. The batch must have ended too, or the count of received commands could still grow.
    ASSERT_TRUE(ProcessUntil([] { return g_CurrentProfile == 0 && !g_Batch.Running(); }));
    EXPECT_FALSE(Book().ScanWaiting());
    const std::vector<std::string> received = m_logger.Received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], "HKLNVE#VAR#") << "the batch ran to its end first";
    EXPECT_EQ(received[1], "HKLNVE#CHEACK1#");
    EXPECT_EQ(g_CurrentDevice.deviceId, "654321");
}

TEST_F(AddressBook, TheHiddenEditingButtonsExplainTheirRefusals) {
    Window();
    Book().OnBnClickedEdit();
    Book().OnBnClickedDelete();
    Book().SetItemText(IDC_BOOK_MAC, "AA:00");
    Book().OnBnClickedEdit();
    Book().OnBnClickedDelete();
    Book().OnBnClickedLastConnect();
    // One message for each of the five presses, in order. With the MAC field empty, Edit and
    // Delete ask for input; with AA:00 in it, Edit finds no such device and Delete rejects the
    // address.
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{
                                     "Please fill in Device MAC", "Please select  Device MAC or Device ID.",
                                     "Please Add Device first", "Mac is invalid",
                                     "Before Disconnect Command please First Connect!"}));
    m_prompts.Clear();
    Book().SetItemText(IDC_BOOK_PHONE, "5550000");
    Book().OnBnClickedNewEntry();
    // The second press must take the next free number rather than overwrite the first entry:
    // MYMAC000000, then MYMAC000001.
    Book().OnBnClickedNewEntry();
    ASSERT_EQ(g_AddressBook.size(), 2u);
    EXPECT_EQ(g_AddressBook.begin()->first, "MYMAC000000");
    EXPECT_EQ(g_AddressBook.begin()->second.Phone_Number, "5550000");
    EXPECT_EQ(g_AddressBook.rbegin()->first, "MYMAC000001");
    EXPECT_EQ(g_AddressBook.rbegin()->second.Setup_PWD, "520617");
    // Leaving the field pads the id with zeros to six digits.
    Book().SetItemText(IDC_BOOK_DEVICE_ID, "42");
    Book().OnKillFocusDeviceId();
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_DEVICE_ID), "000042");
}
