// The data and e-mail setup page driven through its controls: channel cofactors and names with
// their files, the recipient lists and the sealed account, the timed export (boundaries, the
// workbook of a period, a failed export keeping its records, Cancel), the report and test
// e-mails against the loopback SMTP server, and the page's alarm e-mail thread.
#include "client/dataservice/CLiveSortDataDlg.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/PageXml.h"
#include "client/dataservice/XlsxWorkbook.h"
#include "client/mail/CBase64Coder.h"
#include "client/records/ExportBuffer.h"
#include "client/records/PulseCount.h"
#include "platform/mail/SmtpTestServer.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ClientFixture.h"
#include "support/Wait.h"

#include <QComboBox>
#include <QTableWidget>

#include <filesystem>

namespace {

using P = CLiveSortDataDlg;

// The result of ReadFile is not checked, so a test that looks for the absence of a text should
// also look for one that must be present.
std::string Read(const std::string& path) {
    std::string bytes;
    plat::ReadFile(path, bytes);
    return bytes;
}

// The page is created on the first call of Page() and not in SetUp. A test can therefore prepare
// devices, files and the clock first, which matters because the page loads its files and settings
// while it is being created.
class SetupPage : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        Reset();
    }
    void TearDown() override {
        // The page goes before the globals are reset, since its alarm thread works on the mail
        // queue and the account.
        m_page.reset();
        Reset();
        ClientFixture::TearDown();
    }
    // These globals outlive a single test. Resetting them both before and after keeps one test's
    // devices, account or queued alarms from reaching the next.
    static void Reset() {
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
        ChannelCofactorMap.clear();
        AlarmMailQueue.With([](auto& q) { q.clear(); });
        HostMailAccount.With([](auto& a) { a = HostMailAccountRecord(); });
        AlarmRecipients.With([](auto& r) { r.clear(); });
        ExportCollecting = false;
        ListCofactorEnabled = false;
    }
    P& Page() {
        if (!m_page) {
            m_page = std::make_unique<P>();
            // Clock and worker pause are set before Create, because Create can already restart an
            // export from settingtime.ini and compute its waiting time. The clock reads m_now at
            // every call, so At() moves the page's time without any real waiting.
            m_page->SetClock([this] { return m_now; });
            m_page->SetWorkerPauseForTest(20);
            m_page->Create(nullptr);
        }
        return *m_page;
    }
    // Sets a time on 6 May 2024. std::tm counts years from 1900 (124) and months from 0 (4 is
    // May). The day of the year also starts at 0: 31 + 29 + 31 + 30 + 6 = 127, so 126.
    void At(int hour, int minute, int second) {
        m_now = std::tm{};
        m_now.tm_year = 124;
        m_now.tm_mon = 4;
        m_now.tm_mday = 6;
        m_now.tm_yday = 126;
        m_now.tm_hour = hour;
        m_now.tm_min = minute;
        m_now.tm_sec = second;
    }
    void Type(int id, const std::string& text) { Page().SetItemText(id, text); }
    void Click(int id) { Page().Fire(id); }
    std::string Text(int id) { return Page().GetItemText(id); }
    // Selecting the row in the widget is followed by an explicit notification, which is what the
    // page's handler is driven by here.
    void SelectRow(QTableWidget* list, int row, int id) {
        list->selectRow(row);
        Page().Fire(id);
    }
    // The line is looked up after the SetFocus notification, so entries that the page adds at that
    // moment are found as well. Text that is not in the combo gives index -1, which leaves nothing
    // chosen.
    void Choose(const std::string& line) {
        Page().Fire(P::IDC_DEVICE_TYPE, plat::Notify::SetFocus);
        auto* combo = Page().ItemAs<QComboBox>(P::IDC_DEVICE_TYPE);
        combo->setCurrentIndex(combo->findText(QString::fromStdString(line)));
        Page().Fire(P::IDC_DEVICE_TYPE, plat::Notify::SelChange);
    }
    std::string Cell(QTableWidget* list, int row, int column) {
        auto* item = list->item(row, column);
        return item ? item->text().toStdString() : "";
    }
    // The devices stand in descending id order on purpose, so that a test can see the file being
    // sorted. Type T1 enables A00, A03, one pulse and one digital channel; A00 alone has a name
    // and may be renamed.
    void TwoDevices() {
        g_NetDeviceList = {{"000002", "Tank", "T1"}, {"000001", "Pump", "T1"}};
        DeviceTypeDef type;
        type.m_typeName = "T1";
        type.m_enable[0] = type.m_enable[3] = 1;
        type.m_enable[DeviceTypeDef::PulseBase + 1] = 1;
        type.m_enable[DeviceTypeDef::DigitalBase + 2] = 1;
        type.m_modify[0] = 1;
        type.m_names[0] = "Flow";
        g_DeviceTypes["T1"] = type;
    }
    // Fills in the fields without saving. Method index 1 is "Authentication Login". Tests with a
    // mail server pass its port; the others keep 25.
    void Account(const std::string& port = "25") {
        Type(P::IDC_SENDER_ADDRESS, "sender@mail.test");
        Type(P::IDC_SERVER, "127.0.0.1");
        Type(P::IDC_PORT, port);
        Type(P::IDC_PASSWORD, "s3cret pass");
        Page().ItemAs<QComboBox>(P::IDC_METHOD)->setCurrentIndex(1);
    }
    // The default description is not empty, so the description check stays out of the way unless a
    // test passes an empty one.
    void AddRecipient(const std::string& address, const std::string& description = "someone") {
        Type(P::IDC_ADDRESS, address);
        Type(P::IDC_DESCRIPTION, description);
        Click(P::IDC_RECIPIENT_ADD);
    }
    // Fields not set here, such as the voltage and the other channels, stay empty and come out as
    // "null" in the workbook.
    static tagdatastruct Record(const std::string& id, const std::string& a0) {
        tagdatastruct r;
        r.m_header = "STA";
        r.m_clientCode = "C1";
        r.m_deviceId = id;
        r.m_uploadTime = "10:00:00";
        r.m_A[0] = a0;
        return r;
    }

    plat::ScriptedPrompts m_prompts;
    // Declared before m_page so that it is destroyed after it; the page's clock reads this member.
    std::tm m_now{};
    std::unique_ptr<P> m_page;
};

// ---------------------------------------------------------------- rules

TEST(SetupPageRules, SecondsToTheNextBoundary) {
    // Index 0 means 30 minutes. 10:17:30 lies 17 * 60 + 30 = 1050 seconds into its half hour, so
    // 1800 - 1050 = 750 remain.
    EXPECT_EQ(P::SecondsToNextExport(0, 10, 17, 30), 750);
    EXPECT_EQ(P::SecondsToNextExport(0, 10, 45, 0), 900);
    // Boundaries are counted from midnight and not from the moment of asking: with two hours,
    // 11:00 waits for 12:00.
    EXPECT_EQ(P::SecondsToNextExport(2, 11, 0, 0), 3600);
    EXPECT_EQ(P::SecondsToNextExport(2, 10, 0, 0), 7200) << "on a boundary: a whole interval";
    // Six-hour boundaries fall at 0, 6, 12 and 18 o'clock. From 13:30 to 18:00 is four and a half
    // hours, 16200 seconds.
    EXPECT_EQ(P::SecondsToNextExport(3, 13, 30, 0), 16200);
    EXPECT_EQ(P::SecondsToNextExport(5, 23, 59, 59), 1);
    // An index past the last interval gives 0 from both functions, so a caller must not take 0 for
    // a time to wait.
    EXPECT_EQ(P::SecondsToNextExport(6, 1, 2, 3), 0);
    EXPECT_EQ(P::IntervalIndexToSeconds(4), 43200);
    EXPECT_EQ(P::IntervalIndexToSeconds(6), 0);
}

// The channel code decides the length limit: five digits pass for A00 and six do not, while P00
// takes six and refuses nine.
TEST(SetupPageRules, Factors) {
    for (const char* ok : {"3/4", "-1.5", "0", "12345"})
        EXPECT_EQ(P::CheckFactor("A00", ok), "") << ok;
    // A minus sign is accepted in front, as in "-1.5", but not between digits. A slash or a point
    // needs a digit before it.
    EXPECT_EQ(P::CheckFactor("A00", "1-5"), "Please input correct char !");
    EXPECT_EQ(P::CheckFactor("A00", "/3"), "Please input correct char !");
    EXPECT_EQ(P::CheckFactor("A00", ".5"), "Please input correct char !");
    EXPECT_EQ(P::CheckFactor("A00", "123456"), "Please enter less than 5 digits .");
    EXPECT_EQ(P::CheckFactor("P00", "123456"), "");
    EXPECT_EQ(P::CheckFactor("P00", "123456789"), "Please enter less than 8 digits .");
}

// The text is padded to eight characters with the sign included, so -5 gets seven digits. Values
// are rounded first, and -0.2 must not end up as a zero with a minus sign.
TEST(SetupPageRules, PulseCounts) {
    EXPECT_EQ(FormatPulseCount(123), "00000123");
    EXPECT_EQ(FormatPulseCount(0.2), "00000000");
    EXPECT_EQ(FormatPulseCount(-0.2), "00000000");
    EXPECT_EQ(FormatPulseCount(-5), "-0000005") << "the sign comes first";
    EXPECT_EQ(FormatPulseCount(123456789), "123456789") << "no digit is dropped";
}

TEST(SetupPageRules, WorkbookPathsAndRows) {
    // A separator is added when the folder does not end in one, so both spellings give a single
    // slash.
    EXPECT_EQ(P::WorkbookPath("/data/", "2024-05-06-10-30"), "/data/2024-05-06-10-30.xlsx");
    EXPECT_EQ(P::WorkbookPath("/data", "s"), "/data/s.xlsx");
    // Seven leading columns, then 15 analog, 7 pulse, 17 digital, 5 O and 3 AC channels: 7 + 15 +
    // 7 + 17 + 5 + 3 = 54.
    EXPECT_EQ(P::ExportColumns().size(), 54u);
    tagdatastruct r;
    r.m_header = "STA";
    r.m_A[1] = "2.5";
    const auto row = P::ExportRow(r);
    ASSERT_EQ(row.size(), 54u);
    EXPECT_EQ(row[2], "") << "an empty device name stays empty";
    EXPECT_EQ(row[4], "null") << "an empty voltage";
    EXPECT_EQ(row[7], "null");
    // Analog channels start at index 7, so A01 is at 8.
    EXPECT_EQ(row[8], "2.5");
}

TEST(ExportBufferFile, FieldsThatHoldSeparatorsStayWhole) {
    tagdatastruct r;
    // The device name contributes a semicolon of its own. It must not be written as it is, or the
    // count would be 56 and the fields behind it would shift when the line is parsed.
    r.m_deviceName = "Pump; north 50%";
    r.m_A[14] = "7";
    r.m_AC[2] = "230";
    const std::string line = ExportBufferLine(r);
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 55);
    const tagdatastruct back = ParseExportBufferLine(line);
    // The name has to return unchanged, percent sign included. The two channel values below show
    // that fields far behind it still land at their own index.
    EXPECT_EQ(back.m_deviceName, r.m_deviceName);
    EXPECT_EQ(back.m_A[14], "7");
    EXPECT_EQ(back.m_AC[2], "230");
}

// ---------------------------------------------------------------- channel settings

TEST_F(SetupPage, WithoutACofactorFileEveryDeviceGetsDefaultsAndNothingIsWritten) {
    TwoDevices();
    Page();
    ASSERT_EQ(ChannelCofactorMap.size(), 2u);
    EXPECT_EQ(ChannelCofactorMap.at("000001").m_analogOps[14], "+");
    EXPECT_EQ(ChannelCofactorMap.at("000002").m_pulseFactors[6], "0");
    EXPECT_FALSE(plat::FileExists(m_program->File("ChannelCofactor.xml")));
}

TEST_F(SetupPage, CofactorsAreEditedAndSavedInDeviceOrder) {
    TwoDevices();
    Page();
    Choose("000002 - Tank");
    QTableWidget* list = Page().ChannelList();
    // The pulse and digital channels that T1 enables are not offered here, hence two rows and not
    // four.
    ASSERT_EQ(list->rowCount(), 2) << "the type enables A00 and A03";
    EXPECT_EQ(Cell(list, 1, 0), "A03");
    EXPECT_EQ(Cell(list, 1, 1), "Plus");
    SelectRow(list, 1, P::IDC_CHANNEL_LIST);
    EXPECT_EQ(Text(P::IDC_CHANNEL_ID), "A03");
    Click(P::IDC_OP_MUL);
    // Setting the text is followed by the EditChange notification, which makes the page check the
    // factor and put it into the row. The second factor is refused, so the field is cleared while
    // the row keeps 3/4.
    Type(P::IDC_FACTOR, "3/4");
    Page().Fire(P::IDC_FACTOR, plat::Notify::EditChange);
    Type(P::IDC_FACTOR, "1-5");
    Page().Fire(P::IDC_FACTOR, plat::Notify::EditChange);
    EXPECT_EQ(Text(P::IDC_CHANNEL_RESULT), "Please input correct char !");
    EXPECT_EQ(Text(P::IDC_FACTOR), "");
    EXPECT_EQ(Cell(list, 1, 2), "3/4") << "a refused factor changes nothing";
    Click(P::IDC_CHANNEL_SAVE);
    EXPECT_EQ(Text(P::IDC_CHANNEL_RESULT), "Save Channel Cofactor Success.");
    EXPECT_EQ(ChannelCofactorMap.at("000002").m_analogOps[3], "*");
    EXPECT_EQ(ChannelCofactorMap.at("000002").m_analogFactors[3], "3/4");

    const std::string file = Read(m_program->File("ChannelCofactor.xml"));
    // The entries are ordered by device id although g_NetDeviceList holds 000002 first.
    EXPECT_LT(file.find("Device_ID=\"000001\""), file.find("Device_ID=\"000002\""));
    const std::size_t element = file.find("<DATAINFO");
    const std::string first = file.substr(element, file.find("/>", element) - element);
    // Counting the equals signs counts the attributes: an operation and a factor for 15 analog and
    // 7 pulse channels make 44, and Device_ID is the 45th.
    EXPECT_EQ(std::count(first.begin(), first.end(), '='), 45);
    // The operation of a channel comes before its factor, and the analog channels come before the
    // pulse channels.
    EXPECT_LT(first.find("Mark_A00"), first.find("Analg_A00"));
    EXPECT_LT(first.find("Analg_A14"), first.find("Mark_P00"));

    // A new page reads what was saved.
    m_page.reset();
    // Emptying the map makes sure that the value checked next can come from nowhere but the file.
    ChannelCofactorMap.clear();
    Page();
    EXPECT_EQ(ChannelCofactorMap.at("000002").m_analogFactors[3], "3/4");
    Choose("000002 - Tank");
    EXPECT_EQ(Cell(Page().ChannelList(), 1, 1), "Multiply");
    // Reset puts the chosen device back to the defaults, so the factor returns to "0".
    Click(P::IDC_CHANNEL_RESET);
    EXPECT_EQ(Text(P::IDC_CHANNEL_RESULT), "Device ID : Reset all the cofactor success.");
    EXPECT_EQ(ChannelCofactorMap.at("000002").m_analogFactors[3], "0");
}

// The type file has to exist with its Type element beforehand; saving changes the A00 attribute in
// it. The name in g_DeviceTypes changes as well.
TEST_F(SetupPage, ChannelNamesAreRefusedOverTwentyCharactersAndWrittenToTheTypeFile) {
    TwoDevices();
    ASSERT_TRUE(
        plat::WriteFileAtomic(m_program->File("T1.xml"),
                              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK><DeviceName>"
                              "<Type DeviceName=\"T1\" A00=\"Flow\"/></DeviceName></HEALTHCHECK>"));
    Page();
    // Switches the list from cofactors to names. From here on the combo offers types, so Choose
    // gets "T1" and not a device line.
    Click(P::IDC_MODIFY_NAME);
    Choose("T1");
    QTableWidget* list = Page().ChannelList();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(Cell(list, 0, 1), "Flow");
    EXPECT_EQ(Cell(list, 1, 1), "A03") << "an empty name shows the code";
    SelectRow(list, 0, P::IDC_CHANNEL_LIST);
    EXPECT_TRUE(Page().IsItemEnabled(P::IDC_CHANNEL_NAME));
    Type(P::IDC_CHANNEL_NAME, std::string(21, 'x'));
    Page().Fire(P::IDC_CHANNEL_NAME, plat::Notify::EditChange);
    EXPECT_EQ(Text(P::IDC_CHANNEL_RESULT), "Please enter less than 20 characters.");
    // As with a refused factor, the row keeps its former value when the new name is too long.
    EXPECT_EQ(Cell(list, 0, 1), "Flow");
    Type(P::IDC_CHANNEL_NAME, "Main flow");
    Page().Fire(P::IDC_CHANNEL_NAME, plat::Notify::EditChange);
    Click(P::IDC_CHANNEL_SAVE);
    EXPECT_EQ(Text(P::IDC_CHANNEL_RESULT), "Save Channel Name Success.");
    EXPECT_EQ(g_DeviceTypes.at("T1").m_names[0], "Main flow");
    EXPECT_NE(Read(m_program->File("T1.xml")).find("A00=\"Main flow\""), std::string::npos);
    SelectRow(list, 1, P::IDC_CHANNEL_LIST);
    // The field is enabled per channel through m_modify, which TwoDevices sets for index 0 alone.
    EXPECT_FALSE(Page().IsItemEnabled(P::IDC_CHANNEL_NAME)) << "A03 may not be renamed";
}

// Type names are used to build file names. This one contains a path that leads out of the folder,
// and saving must leave the file there as it is.
TEST_F(SetupPage, ATypeNameThatIsNoPlainFileNameWritesNoFile) {
    g_NetDeviceList = {{"000001", "Pump", "../evil"}};
    DeviceTypeDef type;
    type.m_typeName = "../evil";
    type.m_enable[0] = 1;
    g_DeviceTypes["../evil"] = type;
    // Holds well-formed type XML, so an unchanged file means that saving did not reach it, not
    // that it could not be parsed.
    const std::string outside = std::filesystem::path(m_folder).parent_path() / "evil.xml";
    ASSERT_TRUE(
        plat::WriteFileAtomic(outside, "<HEALTHCHECK><DeviceName><Type/></DeviceName></HEALTHCHECK>"));
    Page();
    Click(P::IDC_MODIFY_NAME);
    Choose("../evil");
    SelectRow(Page().ChannelList(), 0, P::IDC_CHANNEL_LIST);
    Type(P::IDC_CHANNEL_NAME, "x");
    Page().Fire(P::IDC_CHANNEL_NAME, plat::Notify::EditChange);
    Click(P::IDC_CHANNEL_SAVE);
    EXPECT_EQ(Read(outside), "<HEALTHCHECK><DeviceName><Type/></DeviceName></HEALTHCHECK>");
    // The file lies above m_folder, so the test removes it itself.
    std::filesystem::remove(outside);
}

// The button text follows the flag: "Alternate" while the cofactor listing is on, "Actual" when it
// is off again. Reset starts it as off.
TEST_F(SetupPage, TheCofactorToggleFlipsTheListing) {
    Page();
    Click(P::IDC_COFACTOR_TOGGLE);
    EXPECT_TRUE(ListCofactorEnabled.load());
    EXPECT_EQ(Text(P::IDC_COFACTOR_TOGGLE), "Alternate");
    Click(P::IDC_COFACTOR_TOGGLE);
    EXPECT_FALSE(ListCofactorEnabled.load());
    EXPECT_EQ(Text(P::IDC_COFACTOR_TOGGLE), "Actual");
}

// ---------------------------------------------------------------- recipients and account

TEST_F(SetupPage, RecipientListRules) {
    // The messages appear in the order of the checks: empty address, address format, then empty
    // description.
    Page();
    AddRecipient("");
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail Address is empty.");
    AddRecipient("nobody");
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "Email Address Format is error .");
    AddRecipient("a@b.c", "");
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail Description is empty.");
    for (int i = 1; i <= 10; ++i)
        AddRecipient("r" + std::to_string(i) + "@mail.test");
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail Address add success.");
    // Ten entries are the limit; the eleventh is refused and the list stays as it was.
    AddRecipient("r11@mail.test");
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail Address most can only save ten.");
    Type(P::IDC_ADDRESS, "r2@mail.test");
    Type(P::IDC_DESCRIPTION, "");
    Click(P::IDC_RECIPIENT_DELETE);
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail Description is empty.");
    // Deleting needs some description but goes by the address: "any" differs from the stored
    // "someone" and r2 is still removed.
    Type(P::IDC_DESCRIPTION, "any");
    Click(P::IDC_RECIPIENT_DELETE);
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail Address delete success.");
    QTableWidget* list = Page().RecipientList();
    ASSERT_EQ(list->rowCount(), 9);
    // The number is the position in the list and not part of the entry: after r2 is gone, r3 takes
    // its place as number 2.
    EXPECT_EQ(Cell(list, 1, 0), "2") << "numbered again";
    EXPECT_EQ(Cell(list, 1, 1), "r3@mail.test");
    AddRecipient("r3@mail.test");
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail Address already exists.");
    EXPECT_NE(
        Read(m_program->File("UserE-mail.xml")).find("Address=\"r3@mail.test\" Description=\"someone\""),
        std::string::npos);

    // The alarm list is a file of its own, and saving it sets the alarm recipients.
    Click(P::IDC_ALARM_EMAIL);
    // The same table widget shows both lists, so the pointer taken above stays valid while its
    // rows change.
    EXPECT_EQ(list->rowCount(), 0);
    AddRecipient("alarm1@mail.test");
    AddRecipient("alarm2@mail.test");
    // The addresses are joined with semicolons in list order, and the global follows every added
    // entry without a separate save.
    EXPECT_EQ(AlarmRecipients.With([](auto& r) { return r; }), "alarm1@mail.test;alarm2@mail.test");
    Click(P::IDC_DATA_EMAIL);
    // Switching back shows the nine data recipients again, so the two alarm entries did not mix
    // with them.
    EXPECT_EQ(list->rowCount(), 9);
}

TEST_F(SetupPage, TheAccountIsCheckedAndItsPasswordSealed) {
    Page();
    Account();
    // The method stays unset for both attempts. With the port filled in, the method is reported;
    // with the port empty, the port is, which shows that the port is checked first.
    Page().ItemAs<QComboBox>(P::IDC_METHOD)->setCurrentIndex(-1);
    Click(P::IDC_SERVER_SAVE);
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), "Smtp Method  is empty .");
    Type(P::IDC_PORT, "");
    Click(P::IDC_SERVER_SAVE);
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), "Email Server Port is empty .");
    Account();
    Click(P::IDC_SERVER_SAVE);
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), "Save E-mail success.");
    const std::string file = Read(m_program->File("HostE-mail.xml"));
    // The password may appear neither as typed nor merely Base64-encoded. The checks for the
    // prefix and the name below also prove that the file was read at all.
    EXPECT_EQ(file.find("s3cret pass"), std::string::npos);
    EXPECT_EQ(file.find(CBase64Coder::EncodeBytes("s3cret pass")), std::string::npos);
    EXPECT_NE(file.find("Pass=\"sealed1:"), std::string::npos);
    EXPECT_NE(file.find("Name=\"sender@mail.test\""), std::string::npos);

    // A new page has to open the sealed password again, both for its field and for
    // HostMailAccount.
    m_page.reset();
    Page();
    EXPECT_EQ(Text(P::IDC_PASSWORD), "s3cret pass");
    EXPECT_EQ(Text(P::IDC_METHOD), "Authentication Login");
    EXPECT_EQ(HostMailAccount.With([](auto& a) { return a.password; }), "s3cret pass");
}

// A Pass value without the "sealed1:" prefix is taken as plain Base64, so such a file still loads
// with its password and method.
TEST_F(SetupPage, AnOlderAccountFileWithABase64PasswordStillReads) {
    ASSERT_TRUE(plat::WriteFileAtomic(
        m_program->File("HostE-mail.xml"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<LISTTITLESETUP><ListTitle "
        "EmailAddress=\"a@b.c\" "
        "Server=\"s\" port=\"25\" Name=\"a@b.c\" Pass=\"" +
            CBase64Coder::EncodeBytes("old pw") + "\" SMTP=\"Plain Login\"/></LISTTITLESETUP>"));
    Page();
    EXPECT_EQ(Text(P::IDC_PASSWORD), "old pw");
    EXPECT_EQ(Text(P::IDC_METHOD), "Plain Login");
}

// HostE-mail.xml written by another user: the password their key sealed does not open here. It
// is neither shown nor sent, the page says it must be typed again, a save without it writes
// nothing, and the alarm thread leaves its texts alone; typed again, it is sealed for this user.
TEST_F(SetupPage, AStoredPasswordThisUserCannotOpenIsKeptAndNeverSent) {
    // Gives the alarm thread a recipient, so that the password is the one thing keeping it from
    // sending.
    ASSERT_TRUE(
        plat::WriteFileAtomic(m_program->File("UserAlarmE-mail.xml"),
                              "<EMAIL><EMAILINFO Address=\"alarm@mail.test\" Description=\"x\"/></EMAIL>"));
    // The account is first saved under one key file, then the page is created anew under another.
    // The page must be gone before the switch, so that it does not carry over the opened password.
    plat::SetSealKeyFileForTest(m_folder + "/other/seal.key");
    Page();
    Account();
    Click(P::IDC_SERVER_SAVE);
    ASSERT_EQ(Text(P::IDC_SERVER_RESULT), "Save E-mail success.");
    m_page.reset();
    plat::SetSealKeyFileForTest(m_folder + "/key/seal.key");
    const std::string stored = Read(m_program->File("HostE-mail.xml"));

    Page();
    EXPECT_EQ(Text(P::IDC_PASSWORD), "");
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), P::kUnopenedMailPassword);
    EXPECT_EQ(Text(P::IDC_SENDER_ADDRESS), "sender@mail.test");
    // A changed server does not get past the missing password: the save is refused as a whole, and
    // the comparison with stored below covers this edit too.
    Type(P::IDC_SERVER, "127.0.0.2");
    Click(P::IDC_SERVER_SAVE);
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), P::kUnopenedMailPassword);
    Click(P::IDC_SERVER_TEST);
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), P::kUnopenedMailPassword) << "no test is started";
    Type(P::IDC_ADDRESS, "someone@mail.test");
    Click(P::IDC_RECIPIENT_TEST);
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), P::kUnopenedMailPassword);
    AlarmMailQueue.With([](auto& q) { q.push_back("alarm 1"); });
    // Gives the alarm thread time to look at the queue several times; the text must still be there
    // afterwards.
    ProcessFor(200);
    EXPECT_EQ(AlarmMailQueue.With([](auto& q) { return q.size(); }), 1u);
    EXPECT_EQ(Read(m_program->File("HostE-mail.xml")), stored);

    // Once a password is typed, the save goes through and takes the server edited earlier with it.
    Type(P::IDC_PASSWORD, "new pass");
    Click(P::IDC_SERVER_SAVE);
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), "Save E-mail success.");
    m_page.reset();
    Page();
    EXPECT_EQ(Text(P::IDC_PASSWORD), "new pass");
    EXPECT_EQ(Text(P::IDC_SERVER), "127.0.0.2");
}

// A description given as raw bytes together with the encoding the file declares, which need not
// match. The shown text is what the table has to display.
struct RecipientBytes {
    const char* what;
    plat::TextEncoding declared;
    std::string description; // as the file holds it
    QString shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecipientBytes. Without it, failures would print the bytes of the struct.
void PrintTo(const RecipientBytes& c, std::ostream* os) {
    *os << c.what;
}

class RecipientFile : public SetupPage, public ::testing::WithParamInterface<RecipientBytes> {};

// load -> show -> add (which writes the list again): the entry that was there keeps its bytes and
// the file its declaration.
TEST_P(RecipientFile, KeepsItsBytesWhenTheListIsWrittenAgain) {
    const RecipientBytes& c = GetParam();
    const pagexml::Attributes first = {{"Address", "one@mail.test"}, {"Description", c.description}};
    const pagexml::Attributes second = {{"Address", "two@mail.test"}, {"Description", "plain"}};
    // Setup and expectation are both written with WriteElements in the same encoding, so the final
    // comparison covers the declaration and the description byte for byte.
    ASSERT_TRUE(
        pagexml::WriteElements(m_program->File("UserE-mail.xml"), "EMAIL", "EMAILINFO", {first}, c.declared));
    Page();
    QTableWidget* list = Page().RecipientList();
    ASSERT_EQ(list->rowCount(), 1);
    // Compared as QString and not through Cell, which would convert the text to UTF-8 first.
    EXPECT_EQ(list->item(0, 2)->text(), c.shown);
    AddRecipient("two@mail.test", "plain");
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail Address add success.");
    ASSERT_TRUE(pagexml::WriteElements(m_program->File("expected.xml"), "EMAIL", "EMAILINFO", {first, second},
                                       c.declared));
    EXPECT_EQ(Read(m_program->File("UserE-mail.xml")), Read(m_program->File("expected.xml")));
}

// Byte FC is u with umlaut in Latin-1, and C3 BC is the same letter in UTF-8. Read as Latin-1, the
// two bytes show as two characters. FC alone is not valid UTF-8 but is still shown as the letter.
// A hex escape runs on through further hex digits, so the character after it must not be one.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecipientFile,
    ::testing::Values(RecipientBytes{"Latin1", plat::TextEncoding::Latin1, "M\xFCller",
                                     QString::fromUtf8("M\xC3\xBCller")},
                      RecipientBytes{"Utf8InALatin1File", plat::TextEncoding::Latin1, "M\xC3\xBCller",
                                     QString::fromUtf8("M\xC3\x83\xC2\xBCller")},
                      RecipientBytes{"Utf8", plat::TextEncoding::Utf8, "M\xC3\xBCller \xE2\x82\xAC",
                                     QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC")},
                      RecipientBytes{"Latin1InAUtf8File", plat::TextEncoding::Utf8, "M\xFCller",
                                     QString::fromUtf8("M\xC3\xBCller")}),
    [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------- timed export

class TimedExport : public SetupPage {
protected:
    std::string Folder() {
        const std::string folder = m_program->File("out");
        plat::CreateDirectory(folder);
        return folder;
    }
    // "Set" with workbooks only, every 30 minutes, at 10:17:30.
    void SetHalfHourly(const std::string& folder) {
        // The clock is set before Set is clicked, because the waiting time is worked out at that
        // moment: 750 seconds to 10:30. Neither account nor recipients are needed for workbooks
        // alone.
        At(10, 17, 30);
        Click(P::IDC_INTERVAL_30MIN);
        Type(P::IDC_EXPORT_PATH, folder);
        Click(P::IDC_EXPORT_ONLY);
        Click(P::IDC_EXPORT_SET);
    }
    // The first boundary, then a period of records, then the next boundary.
    void RunPeriod(const std::vector<tagdatastruct>& records, int hour, int minute) {
        // The records are written while the period is open, and the boundary is then reached by
        // moving the clock and calling the timer by hand. A failed ASSERT leaves this helper but
        // not the calling test.
        for (const auto& r : records)
            ASSERT_TRUE(WriteLiveRecordToBuffer(r));
        // Read before the timer runs, since the export finishes on its own time and could
        // otherwise be counted already.
        const unsigned done = Page().ExportsDone();
        At(hour, minute, 0);
        Page().OnTimer(P::kBoundaryTimer);
        ASSERT_TRUE(WaitUntil([&] { return Page().ExportsDone() == done + 1; }));
    }
    // Returns the cells of "TimingData" as text, with the column titles as row 0. If the sheet is
    // missing the result is empty, so callers assert the size before indexing.
    std::vector<std::vector<std::string>> Sheet(const std::string& path) {
        XlsxWorkbook book;
        std::string error;
        EXPECT_TRUE(book.Load(path, error)) << error;
        std::vector<std::vector<std::string>> rows;
        if (auto* s = book.Find("TimingData"))
            for (const auto& cells : s->rows) {
                rows.emplace_back();
                for (const auto& c : cells)
                    rows.back().push_back(c.value);
            }
        return rows;
    }
};

// Each step satisfies one check and so reaches the next: mode, mail account, recipients, folder.
// Choosing the mode with mail is what brings the account and the recipients into the checks.
TEST_F(TimedExport, SetChecksItsFieldsInOrder) {
    Page();
    At(10, 0, 1);
    Click(P::IDC_EXPORT_SET);
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Data Export mode error.");
    Click(P::IDC_EXPORT_AND_MAIL);
    Click(P::IDC_EXPORT_SET);
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Server E-mail is error.");
    // The account check writes its detail into the account's own result line, while the export
    // line says just that the account is wrong.
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), "Email Address is empty .");
    Account();
    Click(P::IDC_EXPORT_SET);
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Recipient E-mail is empty.");
    AddRecipient("r@mail.test");
    Click(P::IDC_EXPORT_SET);
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "File path is empty.");
    EXPECT_FALSE(Page().ExportRunning());
}

TEST_F(TimedExport, EachPeriodBecomesAWorkbookNamedByItsStart) {
    Page();
    const std::string folder = Folder();
    SetHalfHourly(folder);
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Waiting for 750 Second after began to store the data...");
    EXPECT_TRUE(Page().HasTimer(P::kFirstBoundaryTimer));
    EXPECT_FALSE(Page().IsItemEnabled(P::IDC_INTERVAL_30MIN));
    // Set stores the settings at once, before any data is collected; a later page restarts the
    // export from them.
    EXPECT_NE(Read(m_program->File("settingtime.ini")).find("PATH=" + folder), std::string::npos);
    // Collecting starts at the first boundary, so that the first period is a full one.
    EXPECT_FALSE(ExportCollecting.load());

    At(10, 30, 0);
    Page().OnTimer(P::kFirstBoundaryTimer);
    EXPECT_TRUE(ExportCollecting.load());
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Data is being stored as excel...");
    At(10, 45, 0);
    // Would the period end here, the workbook of 10:30 would lack the two records written
    // afterwards.
    Page().OnTimer(P::kBoundaryTimer); // not a boundary
    tagdatastruct empty = Record("000001", "");
    empty.m_deviceName = "";
    RunPeriod({Record("000001", "1.5"), empty}, 11, 0);
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Automatically exported successfully.Time:2024-05-06 11:00:00.");
    // The file is named by the start of the period, 10:30, while the message above gives its end,
    // 11:00. Three rows are the titles and two records.
    const auto rows = Sheet(folder + "/2024-05-06-10-30.xlsx");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 54u);
    EXPECT_EQ(rows[1][1], "000001");
    EXPECT_EQ(rows[1][7], "1.5");
    EXPECT_EQ(rows[2][7], "null");
    EXPECT_EQ(rows[2][4], "null");

    // A second that the timer missed does not merge two periods.
    RunPeriod({Record("000002", "2")}, 11, 30);
    // One second past the boundary still closes the period that began at 11:30. No record was
    // written in it, yet it gets its workbook.
    At(12, 0, 1);
    const unsigned done = Page().ExportsDone();
    Page().OnTimer(P::kBoundaryTimer);
    ASSERT_TRUE(WaitUntil([&] { return Page().ExportsDone() == done + 1; }));
    EXPECT_TRUE(plat::FileExists(folder + "/2024-05-06-11-00.xlsx"));
    EXPECT_TRUE(plat::FileExists(folder + "/2024-05-06-11-30.xlsx"));

    Click(P::IDC_EXPORT_CANCEL);
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Stop save the data .");
    EXPECT_FALSE(ExportCollecting.load());
    EXPECT_TRUE(Page().IsItemEnabled(P::IDC_INTERVAL_30MIN));
    EXPECT_TRUE(Page().AlarmThreadRunning()) << "Cancel ends the export only";
}

TEST_F(TimedExport, AFirstBoundaryTimerThatFiresEarlyWaitsForTheBoundary) {
    Page();
    const std::string folder = Folder();
    SetHalfHourly(folder);
    // One second early, the page must keep waiting with the same timer and an unchanged text. The
    // call at 10:30 then starts collecting and ends that timer.
    At(10, 29, 59);
    Page().OnTimer(P::kFirstBoundaryTimer);
    EXPECT_FALSE(ExportCollecting.load()) << "a period of one second would end at 10:30";
    EXPECT_TRUE(Page().HasTimer(P::kFirstBoundaryTimer));
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Waiting for 750 Second after began to store the data...");
    At(10, 30, 0);
    Page().OnTimer(P::kFirstBoundaryTimer);
    EXPECT_TRUE(ExportCollecting.load());
    EXPECT_FALSE(Page().HasTimer(P::kFirstBoundaryTimer));
    RunPeriod({Record("000001", "1")}, 11, 0);
    EXPECT_EQ(Sheet(folder + "/2024-05-06-10-30.xlsx").size(), 2u);
}

TEST_F(TimedExport, AFailedExportKeepsItsRecordsForTheNextPeriod) {
    Page();
    const std::string folder = Folder();
    SetHalfHourly(folder);
    At(10, 30, 0);
    Page().OnTimer(P::kFirstBoundaryTimer);
    // Something that is no workbook stands where the workbook goes: the export fails.
    const std::string path = folder + "/2024-05-06-10-30.xlsx";
    // The file blocks the name that the export will use at 11:00, and it must survive the attempt
    // unchanged.
    ASSERT_TRUE(plat::WriteFileAtomic(path, "not a workbook"));
    RunPeriod({Record("000001", "1")}, 11, 0);
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Automatically exported failed.Time:2024-05-06 11:00:00.");
    EXPECT_EQ(Read(path), "not a workbook");
    // With the obstacle gone, the next boundary can write. The workbook keeps the name of the
    // failed period's start, 10:30, because its records are the oldest ones in it.
    ASSERT_TRUE(plat::DeleteFile(path));
    RunPeriod({Record("000002", "2")}, 11, 30);
    const auto rows = Sheet(folder + "/2024-05-06-10-30.xlsx");
    ASSERT_EQ(rows.size(), 3u) << "the failed period's record and the new one";
    EXPECT_EQ(rows[1][1], "000001");
    EXPECT_EQ(rows[2][1], "000002");
}

TEST_F(TimedExport, CancelBeforeTheFirstBoundaryAndARestartFromTheSettings) {
    Page();
    const std::string folder = Folder();
    SetHalfHourly(folder);
    Click(P::IDC_EXPORT_SET); // a second Set replaces the running export
    EXPECT_TRUE(Page().HasTimer(P::kFirstBoundaryTimer));
    Click(P::IDC_EXPORT_CANCEL);
    // Before the first boundary Cancel reports a pending request; once collecting has begun it
    // says that saving has stopped.
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Cancel a pending request.");
    EXPECT_FALSE(Page().HasTimer(P::kFirstBoundaryTimer));

    m_page.reset();
    // The clock is set before the new page exists, as the restart happens during its creation.
    // 13:30 is itself a boundary, so the wait is a whole interval of 1800 seconds.
    At(13, 30, 0);
    Page();
    EXPECT_TRUE(Page().HasTimer(P::kFirstBoundaryTimer)) << "settingtime.ini restarts the export";
    EXPECT_EQ(Text(P::IDC_EXPORT_PATH), folder);
    EXPECT_TRUE(Page().IsChecked(P::IDC_EXPORT_ONLY));
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT), "Waiting for 1800 Second after began to store the data...");
}

// ---------------------------------------------------------------- e-mails

class SetupMail : public SetupPage {
protected:
    // Without the Python SMTP server these tests are skipped and not failed. A skip or a fatal
    // failure in SetUp also keeps the test body from running.
    void SetUp() override {
        SetupPage::SetUp();
        if (!mailtest::HaveAiosmtpd())
            GTEST_SKIP() << "python3-aiosmtpd is not installed";
        std::string error;
        ASSERT_TRUE(m_smtp.Start({}, error)) << error;
    }
    mailtest::SmtpServer m_smtp;
};

TEST_F(SetupMail, TheAccountTestGoesToTheAccountItself) {
    Page();
    Account(std::to_string(m_smtp.Port()));
    Click(P::IDC_SERVER_TEST);
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), "E-mail is testting ,please wait...");
    // The second click meets the running test and gets a different text. The single message
    // counted below shows that it did not send another.
    Click(P::IDC_SERVER_TEST);
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), "E-mail is testting ,Thread running...");
    ASSERT_TRUE(Page().WaitMail(20000));
    EXPECT_EQ(Text(P::IDC_SERVER_RESULT), "E-mail test successful.");
    ASSERT_EQ(m_smtp.Messages().size(), 1u);
    EXPECT_EQ(mailtest::Header(m_smtp.Messages()[0], "To"), "sender@mail.test");
}

TEST_F(SetupMail, AReportCarriesTheWorkbookToTheListShown) {
    Page();
    Account(std::to_string(m_smtp.Port()));
    AddRecipient("one@mail.test");
    AddRecipient("two@mail.test");
    const std::string folder = m_program->File("reports");
    plat::CreateDirectory(folder);
    // Set up step by step because this export also mails. The account and both recipients have to
    // be in place before Set, which checks them.
    At(10, 17, 30);
    Click(P::IDC_INTERVAL_30MIN);
    Type(P::IDC_EXPORT_PATH, folder);
    Click(P::IDC_EXPORT_AND_MAIL);
    Click(P::IDC_EXPORT_SET);
    At(10, 30, 0);
    Page().OnTimer(P::kFirstBoundaryTimer);
    // Written after the first boundary, so that the record falls into the period from 10:30 to
    // 11:00.
    ASSERT_TRUE(WriteLiveRecordToBuffer(Record("000001", "1")));
    At(11, 0, 0);
    const unsigned done = Page().ExportsDone();
    Page().OnTimer(P::kBoundaryTimer);
    // The export counts as done once its e-mail has gone out, so the message can be checked right
    // after the wait, which is longer for that reason.
    ASSERT_TRUE(WaitUntil([&] { return Page().ExportsDone() == done + 1; }, 30000));
    EXPECT_EQ(Text(P::IDC_EXPORT_RESULT),
              "Automatically exported successfully start sending e-mail. Time:2024-05-06 11:00:00.");
    const auto messages = m_smtp.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The subject is the workbook's name without its extension, the start of the period.
    EXPECT_EQ(mailtest::Header(messages[0], "Subject"), "2024-05-06-10-30");
    EXPECT_NE(mailtest::Header(messages[0], "To").find("two@mail.test"), std::string::npos);
    EXPECT_NE(mailtest::Str(messages[0].value("raw")).size(), 0u);

    // A recipient test afterwards carries the report's texts.
    Type(P::IDC_ADDRESS, "three@mail.test");
    Click(P::IDC_RECIPIENT_TEST);
    ASSERT_TRUE(Page().WaitMail(20000));
    EXPECT_EQ(Text(P::IDC_RECIPIENT_RESULT), "E-mail send successful.");
    ASSERT_EQ(m_smtp.Messages().size(), 2u);
    EXPECT_EQ(mailtest::Header(m_smtp.Messages()[1], "Subject"), "2024-05-06-10-30");
}

// ---------------------------------------------------------------- alarm e-mail thread

TEST_F(SetupPage, WithoutAnAccountTheAlarmThreadLeavesTheQueueToTheOtherThread) {
    Page();
    AlarmMailQueue.With([](auto& q) { q.push_back("alarm 1"); });
    ProcessFor(200);
    EXPECT_EQ(AlarmMailQueue.With([](auto& q) { return q.size(); }), 1u);
}

TEST_F(SetupMail, TheAlarmThreadMailsEachTextOnce) {
    // The alarm recipients are read when the page is created, so the file has to exist before the
    // first Page().
    ASSERT_TRUE(
        plat::WriteFileAtomic(m_program->File("UserAlarmE-mail.xml"),
                              "<EMAIL><EMAILINFO Address=\"alarm@mail.test\" Description=\"x\"/></EMAIL>"));
    Page();
    Account(std::to_string(m_smtp.Port()));
    Click(P::IDC_SERVER_SAVE);
    m_page.reset(); // the account takes effect at the next start of the page
    Page();
    // Queued from the test's thread while the alarm thread runs; access to the queue goes through
    // With for that reason.
    for (int i = 1; i <= 3; ++i)
        AlarmMailQueue.With([i](auto& q) { q.push_back("alarm " + std::to_string(i)); });
    ASSERT_TRUE(WaitUntil([&] { return m_smtp.Messages().size() == 3; }, 30000));
    // Waits on after the third message so that a text mailed twice would show up in the count
    // below.
    ProcessFor(200);
    const auto messages = m_smtp.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(mailtest::Header(messages[0], "Subject"), "Corvane Alarm Email");
    EXPECT_EQ(mailtest::Header(messages[0], "To"), "alarm@mail.test");
    // The texts leave the queue when they are mailed; the earlier tests without a usable account
    // expect the opposite.
    EXPECT_EQ(AlarmMailQueue.With([](auto& q) { return q.size(); }), 0u);
}

} // namespace
