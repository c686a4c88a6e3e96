// The device list and the channel names of the configuration page, driven as a person would:
// field texts, button clicks, the message boxes shown and the two address-book files written.
#include "ConfigTestSupport.h"

#include "client/widgets/CEditListCtrl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using configtest::ConfigPageTest;
using P = CCDirectModeConfigDlg;

// Drives the device list and channel names of the configuration page through its fields and
// buttons, and compares the table, the message boxes and the files written. Most tests fill in the
// fields, click Add and then change, choose or remove that device. Names belong to a chosen ID, so
// tests of them add a device first and then choose it. The rules for fields and name lists are
// also called directly as static functions, with tables of cases.
class DevicePage : public ConfigPageTest {
protected:
    // Puts in two valid six-digit passwords, so a test that is not about them gets past their
    // checks. Address and port may stay empty while the link mode is 0.
    void Fill(const std::string& id, const std::string& name, const std::string& ip = "",
              const std::string& port = "") {
        Type(P::IDC_DEVICE_ID, id);
        Type(P::IDC_DEVICE_NAME, name);
        Type(P::IDC_SETUP_PW, "111111");
        Type(P::IDC_QUERY_PW, "222222");
        Type(P::IDC_DEVICE_IP, ip);
        Type(P::IDC_DEVICE_PORT, port);
    }
    // A cell without an item, or a row that does not exist, reads as empty text instead of
    // crashing the test.
    std::string Cell(int row, int column) {
        auto* item = Page().DeviceList()->item(row, column);
        return item ? item->text().toStdString() : std::string();
    }
    QComboBox* SelectId() { return Page().ItemAs<QComboBox>(P::IDC_SELECT_ID); }
    // Opens "Select ID :" and chooses `id`, as a person does.
    void ChooseChannelId(const std::string& id) {
        // Opened and closed before the search, so that findText looks at the list as it stands
        // after opening.
        SelectId()->showPopup();
        SelectId()->hidePopup();
        const int index = SelectId()->findText(QString::fromStdString(id));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_GE(index, 0) << id;
        SelectId()->setCurrentIndex(index);
        // Setting the index does not stand for the person's choice here; the page is told of it by
        // this notification.
        Page().Fire(P::IDC_SELECT_ID, plat::Notify::SelChange);
    }
    // Group 0 holds the analog names, 1 the digital and 3 the relay names. In each list column 1
    // is the name, and rows count from 0.
    CEditListCtrl& Names(int group) { return *Page().ChannelList(group); }
};

// ---------------------------------------------------------------- validation

struct FieldCase {
    // Becomes part of the test's name, where only letters, digits and underscores are allowed.
    const char* label;
    // 1 is the active link, which needs the device's address and port; 0 is the passive one, which
    // does not.
    int linkMode;
    P::DeviceFields fields;
    const char* message; // nullptr: accepted
};

// Complete and valid. Failing cases made from it spoil one field, so the message can have no other
// cause.
const P::DeviceFields kGood{"000001", "Boiler", "WIFI", "111111", "222222", "127.0.0.1", "5000"};

// The member pointer picks the field to replace in a copy; kGood itself stays whole for the other
// cases.
P::DeviceFields With(std::string P::DeviceFields::*field, const std::string& value) {
    P::DeviceFields f = kGood;
    f.*field = value;
    return f;
}

// Adds only the parameter interface, because DevicePage already derives from the test base class
// and TestWithParam would bring in a second one.
class DeviceFieldChecks : public DevicePage, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(DeviceFieldChecks, FirstFailingCheckIsShownAndNothingIsStored) {
    const FieldCase& c = GetParam();
    // Has to come before Page(), since the page is built with the settings it finds.
    g_Settings.LinkMode = c.linkMode;
    Page();
    const P::DeviceFields& f = c.fields;
    Fill(f.id, f.name, f.ip, f.port);
    // Fill has just put in its own valid passwords; these two lines replace them with the case's,
    // which may be empty.
    Type(P::IDC_SETUP_PW, f.setupPassword);
    Type(P::IDC_QUERY_PW, f.enquiryPassword);
    Click(P::IDC_DEVICE_ADD);
    // The rule is also asked directly, so the page's message and the function's answer cannot
    // drift apart.
    EXPECT_EQ(P::CheckDeviceFields(f, c.linkMode), c.message ? c.message : "");
    if (c.message) {
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(Page().DeviceList()->rowCount(), 0);
        // Also passes when no address book was written at all, as a missing file reads as empty
        // text.
        EXPECT_EQ(BookFile().find("<Records"), std::string::npos);
    } else {
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(Cell(0, 0), f.id);
    }
}

// The first case leaves each field but the data type empty and still expects a single message,
// which fixes the ID check as the first. The ID cases use characters outside letters and digits.
// The last two show that a missing address and port pass in mode 0 and that a full set passes in
// mode 1.
INSTANTIATE_TEST_SUITE_P(
    Order, DeviceFieldChecks,
    ::testing::Values(
        FieldCase{"EmptyIdFirst", 1, {"", "", "WIFI", "", "", "", ""}, "Please fill in ID."},
        FieldCase{"IdWithSemicolon", 0, With(&P::DeviceFields::id, "12;45"),
                  "Device ID may hold letters and digits only."},
        FieldCase{"IdWithColon", 0, With(&P::DeviceFields::id, "AB:CD"),
                  "Device ID may hold letters and digits only."},
        FieldCase{"IdWithSlash", 0, With(&P::DeviceFields::id, "../x1"),
                  "Device ID may hold letters and digits only."},
        FieldCase{"EmptyName", 1, With(&P::DeviceFields::name, ""), "Please fill in Device Name."},
        FieldCase{"EmptySetupPassword", 0, With(&P::DeviceFields::setupPassword, ""),
                  "Please fill in Setup Password."},
        FieldCase{"EmptyQueryPassword", 0, With(&P::DeviceFields::enquiryPassword, ""),
                  "Please fill in Query Password."},
        FieldCase{"ActiveNeedsIp", 1, With(&P::DeviceFields::ip, ""), "Please fill in Device IP Address."},
        FieldCase{"ActiveNeedsPort", 1, With(&P::DeviceFields::port, ""), "Please fill in Device Port."},
        FieldCase{
            "PassiveWithoutIpAndPort", 0, {"00000A", "Boiler", "WIFI", "111111", "222222", "", ""}, nullptr},
        FieldCase{"ActiveComplete", 1, kGood, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DeviceFieldRule, EmptyDataTypeIsRefusedInItsPlace) {
    P::DeviceFields f = kGood;
    // Both this and the setup password are empty, so the message shows which is checked first. It
    // needs the direct call, because the page test above does not type a data type.
    f.dataType = "";
    f.setupPassword = "";
    EXPECT_EQ(P::CheckDeviceFields(f, 0), "Please fill in Device Data Type.");
}

// ---------------------------------------------------------------- Add, Edit, Delete

TEST_F(DevicePage, AddShowsTheNewestFirstWithMaskedPasswordsAndWritesBothFiles) {
    Page();
    Fill("000012", "Boiler");
    Click(P::IDC_DEVICE_ADD);
    Fill("000013", "Chiller");
    Type(P::IDC_SETUP_PW, "1234567"); // cut to six by the edit
    Click(P::IDC_DEVICE_ADD);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(Page().DeviceList()->rowCount(), 2);
    // The device added last stands in row 0 and pushes the earlier one down.
    EXPECT_EQ(Cell(0, 0), "000013");
    EXPECT_EQ(Cell(1, 1), "Boiler");
    EXPECT_EQ(Cell(0, 2), "WIFI");
    EXPECT_EQ(Cell(0, 3), "******");
    EXPECT_EQ(Cell(0, 4), "******");
    const std::string book = BookFile();
    EXPECT_NE(book.find("ID=\"000013\" Name=\"Chiller\""), std::string::npos);
    // The plain digits of the first device's setup password must not occur anywhere in the file.
    EXPECT_EQ(book.find("111111"), std::string::npos) << "passwords are sealed on disk";
    // The file has the same order as the table, newest first.
    EXPECT_LT(book.find("000013"), book.find("000012"));
    const std::string channels = ChannelFile();
    // A new device starts with each channel named after its own code.
    EXPECT_NE(channels.find("A01:A01;A02:A02;"), std::string::npos);
    EXPECT_NE(channels.find("O01:O01;O02:O02;O03:O03;O04:O04;"), std::string::npos);

    // The ID alone decides: a new name does not make it another device.
    Fill("000012", "Again");
    Click(P::IDC_DEVICE_ADD);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Device ID already exists."});
}

// An address book that does not read is never replaced, and Add says which file and why.
TEST_F(DevicePage, AddToADamagedAddressBookSaysWhyAndLeavesTheFile) {
    // A readable book, from which the truncated and the UTF-16 cases are made.
    const std::string whole = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n"
                              "<Records ID=\"000001\" Name=\"Boiler\" />\r\n</HEALTHCHECK>\r\n";
    // The byte order mark of little-endian UTF-16, followed by each character with a zero byte
    // after it, which is enough for plain ASCII text.
    std::string utf16 = "\xff\xfe";
    for (char c : whole)
        utf16 += std::string{c, '\0'};
    // Cutting 20 bytes takes the closing root tag and the end of the Records tag, which leaves an
    // element open. The binary case gives its length because a zero byte at the front would
    // otherwise end the string at once. The last case is well-formed and fails on its root
    // element, hence the other message.
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"truncated", whole.substr(0, whole.size() - 20), "could not be read ("},
        {"binary", std::string("\x00\x01\xfe\x89PNG\r\n\x1a\n\x00\x00", 12), "could not be read ("},
        {"UTF-16", utf16, "could not be read ("},
        {"another root", "<?xml version=\"1.0\"?>\r\n<BOOK><Records ID=\"000001\" /></BOOK>\r\n",
         "has no HEALTHCHECK element"},
    };
    Page();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass counts its own boxes, so the previous case's message has to go first.
        m_prompts.Clear();
        ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("addressbook.xml"), c.bytes));
        Fill("000012", "Boiler");
        Click(P::IDC_DEVICE_ADD);
        // Compared byte for byte: a book that cannot be read may still be repaired by hand, and a
        // rewrite would lose its devices.
        EXPECT_EQ(BookFile(), c.bytes);
        ASSERT_EQ(Boxes().size(), 1u);
        const std::string box = Boxes()[0];
        // A position of 0 means that the box begins with this text. The parser's own wording after
        // the bracket is left open.
        EXPECT_EQ(box.find("The device could not be stored: the address book " +
                           m_folder.File("addressbook.xml") + " " + c.why),
                  0u)
            << box;
        EXPECT_NE(box.find("The file was left as it is."), std::string::npos) << box;
    }
}

TEST_F(DevicePage, SelectingARowFillsTheFieldsAndPasswordsStayMasked) {
    Page();
    Fill("000021", "Boiler", "127.0.0.1", "5001");
    Click(P::IDC_DEVICE_ADD);
    // Emptied so that whatever the fields hold afterwards came from the selected row.
    for (int id : {P::IDC_DEVICE_ID, P::IDC_DEVICE_NAME, P::IDC_SETUP_PW, P::IDC_QUERY_PW})
        Type(id, "");
    Page().DeviceList()->selectRow(0);
    EXPECT_EQ(Text(P::IDC_DEVICE_ID), "000021");
    EXPECT_EQ(Text(P::IDC_DEVICE_NAME), "Boiler");
    // The field gets the real password, not the asterisks of the table; the echo mode checked
    // below is what hides it.
    EXPECT_EQ(Text(P::IDC_SETUP_PW), "111111");
    EXPECT_EQ(Text(P::IDC_DATA_TYPE), "WIFI");
    EXPECT_EQ(Text(P::IDC_DEVICE_PORT), "5001");
    EXPECT_EQ(Page().ItemAs<QLineEdit>(P::IDC_SETUP_PW)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Page().ItemAs<QLineEdit>(P::IDC_QUERY_PW)->echoMode(), QLineEdit::Password);
    // With no row selected the ID field is emptied, while the data type still reads WIFI.
    Page().DeviceList()->clearSelection();
    EXPECT_EQ(Text(P::IDC_DEVICE_ID), "");
    EXPECT_EQ(Text(P::IDC_DATA_TYPE), "WIFI");
}

TEST_F(DevicePage, EditChangesTheEntryAndEditOfAnUnknownIdSaysSo) {
    Page();
    Fill("000031", "Boiler");
    Click(P::IDC_DEVICE_ADD);
    // The same ID with another name: Edit finds the entry by its ID, so the ID itself is not what
    // an edit changes.
    Fill("000031", "Boiler hall 2");
    Click(P::IDC_DEVICE_EDIT);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Cell(0, 1), "Boiler hall 2");
    EXPECT_NE(BookFile().find("Name=\"Boiler hall 2\""), std::string::npos);

    // Edit does not add a device it cannot find; it only shows the message.
    Fill("000099", "Nobody");
    Click(P::IDC_DEVICE_EDIT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The ID is not exist !"});
}

TEST_F(DevicePage, DeleteRemovesTheDeviceAndItsChannelNames) {
    Page();
    Fill("000041", "Boiler");
    Click(P::IDC_DEVICE_ADD);
    Fill("000042", "Chiller");
    Click(P::IDC_DEVICE_ADD);
    // An empty ID is refused before anything is removed.
    Type(P::IDC_DEVICE_ID, "");
    Click(P::IDC_DEVICE_DELETE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please fill in ID."});
    Type(P::IDC_DEVICE_ID, "000041");
    Click(P::IDC_DEVICE_DELETE);
    ASSERT_EQ(Page().DeviceList()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "000042");
    EXPECT_EQ(BookFile().find("000041"), std::string::npos);
    // The names are kept in a second file, so deleting a device has to change both.
    EXPECT_EQ(ChannelFile().find("000041"), std::string::npos);
    SelectId()->showPopup();
    SelectId()->hidePopup();
    // -1 means not found. The remaining device has moved up to the first place in the choice.
    EXPECT_EQ(SelectId()->findText("000041"), -1);
    EXPECT_EQ(SelectId()->findText("000042"), 0);
}

TEST_F(DevicePage, LeavingTheIdPadsItAndShortPasswordsAreEmptied) {
    Page();
    auto* id = Page().ItemAs<QLineEdit>(P::IDC_DEVICE_ID);
    EXPECT_EQ(id->maxLength(), 6);
    Type(P::IDC_DEVICE_ID, "7");
    // Typing the text does not pad it; the page does so when it is told that the field lost the
    // focus.
    Page().Fire(P::IDC_DEVICE_ID, plat::Notify::KillFocus);
    EXPECT_EQ(Text(P::IDC_DEVICE_ID), "000007");
    Type(P::IDC_DEVICE_ID, "");
    Page().Fire(P::IDC_DEVICE_ID, plat::Notify::KillFocus);
    // An empty ID stays empty and does not become six zeros, so storing it can still ask for an
    // ID.
    EXPECT_EQ(Text(P::IDC_DEVICE_ID), "");
    // A character outside letters and digits is kept as typed, so that storing it says why not.
    id->clear();
    // Sent as key presses, which pass through the edit's own input handling, where a character
    // could be held back.
    QTest::keyClicks(id, "12;3");
    EXPECT_EQ(Text(P::IDC_DEVICE_ID), "12;3");

    Type(P::IDC_QUERY_PW, "1234");
    // Four digits instead of six: the field is emptied and a message shown. The same happens to
    // the five digits below, while 654321 is kept without one.
    Page().Fire(P::IDC_QUERY_PW, plat::Notify::KillFocus);
    Type(P::IDC_SETUP_PW, "12345");
    Page().Fire(P::IDC_SETUP_PW, plat::Notify::KillFocus);
    Type(P::IDC_SETUP_PW, "654321");
    Page().Fire(P::IDC_SETUP_PW, plat::Notify::KillFocus);
    EXPECT_EQ(Text(P::IDC_QUERY_PW), "");
    EXPECT_EQ(Text(P::IDC_SETUP_PW), "654321");
    // In the order in which the fields were left, enquiry password first.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Device Enquiry Password is 6 number.",
                                                 "Device Setup Password is 6 number."}));
}

TEST_F(DevicePage, RowsNoFrameCanMatchAreNamedOnceAndStayInTheFile) {
    // Rows 2, 3 and 4 have an ID that is missing, holds a colon or holds a blank. Rows 1 and 5 are
    // good, so the message must name the rows between them by their place in the file.
    const std::string file = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n"
                             "<Records ID=\"000001\" Name=\"Boiler\" />\r\n"
                             "<Records ID=\"\" Name=\"no id\" />\r\n"
                             "<Records ID=\"12:34\" Name=\"colon\" />\r\n"
                             "<Records ID=\"AB 12\" Name=\"blank\" />\r\n"
                             "<Records ID=\"000002\" Name=\"Pump\" />\r\n"
                             "</HEALTHCHECK>\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("addressbook.xml"), file));
    Page().SendMessage(WM_CONFIG_RELOAD, 0, 1);
    // Lets queued events run before the boxes are read, so a message shown from the event loop
    // counts too.
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "The address book " + m_folder.File("addressbook.xml") +
                  " has rows that no logger's frames can match; they stay in the file as they are:"
                  "\nrow 2 (\"no id\"): no device ID"
                  "\nrow 3 (\"colon\"): the device ID \"12:34\" holds \":\", which a frame cannot carry"
                  "\nrow 4 (\"blank\"): the device ID \"AB 12\" holds a blank, which a frame cannot carry"});
    // Four of the file's five rows are listed, so the table's row numbers need not match those in
    // the message.
    EXPECT_EQ(Page().DeviceList()->rowCount(), 4);
    // Shown again, and a device added: the same rows are not told again, and stay in the file.
    m_prompts.Clear();
    Page().SendMessage(WM_CONFIG_RELOAD, 0, 0);
    // Adding writes the whole book again, which is where the odd rows could get lost.
    Fill("000051", "Fan");
    Click(P::IDC_DEVICE_ADD);
    QCoreApplication::processEvents();
    // The text after the check is evaluated only when it fails, and then there is at least one box
    // to index.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    for (const char* row :
         {"<Records ID=\"\" Name=\"no id\" />", "ID=\"12:34\"", "ID=\"AB 12\"", "ID=\"000051\""})
        EXPECT_NE(BookFile().find(row), std::string::npos) << row;
}

TEST_F(DevicePage, ReloadMessageRefreshesFromTheFiles) {
    Page();
    Fill("000051", "Boiler");
    Click(P::IDC_DEVICE_ADD);
    // Empties the table alone. The row that returns must come from the reload.
    Page().DeviceList()->setRowCount(0);
    Page().SendMessage(WM_CONFIG_RELOAD, 0, 1);
    EXPECT_EQ(Page().DeviceList()->rowCount(), 1);
}

// ---------------------------------------------------------------- channel names

struct ListCase {
    const char* label;
    char letter;
    std::vector<std::string> names;
    const char* list;
};

class ChannelListBuilder : public ::testing::TestWithParam<ListCase> {};

TEST_P(ChannelListBuilder, BuildsAndReadsBack) {
    const ListCase& c = GetParam();
    // Each entry is the letter, a two-digit number counted from 1, a colon, the name and a
    // semicolon.
    EXPECT_EQ(P::BuildChannelNameList(c.letter, c.names), c.list);
    // The reader is told how many codes to look for, as the list itself does not carry its letter
    // or count.
    EXPECT_EQ(P::ParseChannelNameList(c.list, c.letter, static_cast<int>(c.names.size())), c.names);
}

// An empty name keeps its entry, "O02:;", so the names after it stay with their codes. The eleven
// digital rows cross from D09 to D10, where the number fills both digits without a leading zero.
// No names give an empty list.
INSTANTIATE_TEST_SUITE_P(
    Lists, ChannelListBuilder,
    ::testing::Values(
        ListCase{"Analog", 'A', {"Flow", "Level", "Temp"}, "A01:Flow;A02:Level;A03:Temp;"},
        ListCase{"EmptyRelayName", 'O', {"Pump", "", "Fan", "O04"}, "O01:Pump;O02:;O03:Fan;O04:O04;"},
        ListCase{"TwoDigitRows",
                 'D',
                 {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
                 "D01:a;D02:b;D03:c;D04:d;D05:e;D06:f;D07:g;D08:h;D09:i;D10:j;D11:k;"},
        ListCase{"NoRows", 'P', {}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ChannelListParser, CodesNotFoundAddNothingAndCodesInsideNamesDoNotMatch) {
    // Names come back in the order of their codes, not of the text. A03 is missing and adds no
    // empty place, so three codes asked for give two names.
    EXPECT_EQ(P::ParseChannelNameList("A02:Level;A01:Flow;", 'A', 3),
              (std::vector<std::string>{"Flow", "Level"}));
    // "A02:" also occurs inside the first name. Only a code at the start of an entry counts, so
    // the second name is "Real".
    EXPECT_EQ(P::ParseChannelNameList("A01:XA02:y;A02:Real;", 'A', 2),
              (std::vector<std::string>{"XA02:y", "Real"}));
    EXPECT_EQ(P::ParseChannelNameList("", 'A', 11), std::vector<std::string>{});
}

TEST_F(DevicePage, ChoosingAnIdShowsItsNamesAndEditStoresThem) {
    Page();
    Fill("000061", "Boiler");
    Click(P::IDC_DEVICE_ADD);
    // Until an ID is chosen there is no device to store names for, so the list is disabled.
    EXPECT_FALSE(Page().IsItemEnabled(P::IDC_ANALOG_LIST));
    ChooseChannelId("000061");
    EXPECT_TRUE(Page().IsItemEnabled(P::IDC_CHANNEL_EDIT));
    EXPECT_TRUE(Page().IsItemEnabled(P::IDC_ANALOG_LIST));
    // Row 10 is the eleventh and last analog channel.
    EXPECT_EQ(Names(0).GetItemText(10, 1), "A11");
    // Choosing an ID also fills the shared name lists, with 11 analog and 4 relay names.
    EXPECT_EQ(g_AnalogNameList.With([](auto& v) { return v.size(); }), 11u);
    EXPECT_EQ(g_RelayNameList.With([](auto& v) { return v.size(); }), 4u);

    Names(0).SetItemText(1, 1, "Level");
    // A relay name may be empty, unlike an analog one, and is stored as "O02:;".
    Names(3).SetItemText(1, 1, "");
    Click(P::IDC_CHANNEL_EDIT);
    EXPECT_TRUE(Boxes().empty());
    const std::string file = ChannelFile();
    EXPECT_NE(file.find("A01:A01;A02:Level;A03:A03;"), std::string::npos);
    EXPECT_NE(file.find("O01:O01;O02:;O03:O03;O04:O04;"), std::string::npos);

    // Shown again after another choice.
    Names(0).SetItemText(1, 1, "scratch");
    // Choosing the same ID again loads the stored names and drops the change that was not stored.
    ChooseChannelId("000061");
    EXPECT_EQ(Names(0).GetItemText(1, 1), "Level");
    EXPECT_EQ(Names(3).GetItemText(1, 1), "");
}

TEST_F(DevicePage, NamesThatCannotBeStoredAreRefusedWithAMessage) {
    Page();
    Fill("000071", "Boiler");
    Click(P::IDC_DEVICE_ADD);
    ChooseChannelId("000071");
    // Taken after the device was added, so the comparison at the end covers the refused edits
    // alone.
    const std::string before = ChannelFile();

    Names(0).SetItemText(4, 1, "");
    Click(P::IDC_CHANNEL_EDIT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Analog channel names cannot be empty; nothing was stored."});
    // Put right again, so the refusals below can come only from the digital name.
    Names(0).SetItemText(4, 1, "A05");

    // The two characters that separate entries and codes in the stored list. "Flow;A02" would end
    // its entry early, and "Temp:C" would put a second colon into it.
    for (const char* bad : {"Flow;A02", "Temp:C"}) {
        m_prompts.Clear();
        Names(1).SetItemText(0, 1, bad);
        Click(P::IDC_CHANNEL_EDIT);
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{"A channel name cannot hold \";\" or \":\"; nothing was stored."})
            << bad;
    }
    EXPECT_EQ(ChannelFile(), before);
}

TEST_F(DevicePage, ShorterListsInTheFileFillTheRowsFromTheTop) {
    Page();
    Fill("000081", "Boiler");
    Click(P::IDC_DEVICE_ADD);
    ChooseChannelId("000081");
    Names(1).SetItemText(0, 1, "Door");
    Click(P::IDC_CHANNEL_EDIT);
    // Cut the digital list in the file down to two codes, as an older file may have it.
    std::string file = ChannelFile();
    const std::size_t at = file.find("D01:Door;");
    ASSERT_NE(at, std::string::npos);
    // The list stands inside a quoted attribute, so the next quote marks its end and the
    // replacement leaves the rest of the element alone.
    const std::size_t end = file.find('"', at);
    file.replace(at, end - at, "D03:Alarm;D01:Door;");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded again.
    std::ofstream(m_folder.File("devicDataInfo.xml"), std::ios::binary) << file;
    // The page works from the book in memory; without this call the choice below would still show
    // the old list.
    LoadChannelBook();
    ChooseChannelId("000081");
    EXPECT_EQ(Names(1).GetItemText(0, 1), "Door");
    // Names fill the rows without gaps: D01 and D03 are found, so the name of D03 lands in row 1.
    // Nothing is left for row 2, which reads D03.
    EXPECT_EQ(Names(1).GetItemText(1, 1), "Alarm");
    EXPECT_EQ(Names(1).GetItemText(2, 1), "D03");
}

// ---------------------------------------------------------------- the accordion

TEST_F(DevicePage, HeadersOpenOneListAtATime) {
    // A fixed size gives the open list room between the headers, whatever size the page was built
    // with.
    Page().resize(942, 560);
    const int headers[4] = {P::IDC_ANALOG_HEADER, P::IDC_DIGITAL_HEADER, P::IDC_PULSE_HEADER,
                            P::IDC_RELAY_HEADER};
    const int lists[4] = {P::IDC_ANALOG_LIST, P::IDC_DIGITAL_LIST, P::IDC_PULSE_LIST, P::IDC_RELAY_LIST};
    for (int l : lists)
        EXPECT_FALSE(Page().IsItemVisible(l));
    Click(P::IDC_ANALOG_HEADER);
    // The first character of a header shows its state: "-" for open, "+" for closed.
    EXPECT_EQ(Text(P::IDC_ANALOG_HEADER).substr(0, 1), "-");
    EXPECT_TRUE(Page().IsItemVisible(P::IDC_ANALOG_LIST));

    // Opening one list closes the one open before, with no click on its header.
    Click(P::IDC_DIGITAL_HEADER);
    EXPECT_FALSE(Page().IsItemVisible(P::IDC_ANALOG_LIST));
    EXPECT_TRUE(Page().IsItemVisible(P::IDC_DIGITAL_LIST));
    EXPECT_EQ(Text(P::IDC_ANALOG_HEADER).substr(0, 1), "+");
    EXPECT_EQ(Text(P::IDC_DIGITAL_HEADER).substr(0, 1), "-");
    // Headers above and including the open one from the top, the rest at the bottom, the list
    // between them.
    const QRect a = Page().ItemRect(P::IDC_ANALOG_HEADER);
    const QRect d = Page().ItemRect(P::IDC_DIGITAL_HEADER);
    const QRect p = Page().ItemRect(P::IDC_PULSE_HEADER);
    const QRect r = Page().ItemRect(P::IDC_RELAY_HEADER);
    const QRect list = Page().ItemRect(P::IDC_DIGITAL_LIST);
    // Written as top plus height because QRect::bottom() is one pixel less than that. Each part
    // must begin exactly where the one above it ends.
    EXPECT_EQ(d.top(), a.top() + a.height());
    EXPECT_EQ(list.top(), d.top() + d.height());
    EXPECT_EQ(list.top() + list.height(), p.top());
    EXPECT_EQ(r.top(), p.top() + p.height());
    const QRect group = Page().ItemRect(P::IDC_CHANNEL_GROUP);
    // The last header may end on the group's lower edge but not beyond it.
    EXPECT_LE(r.top() + r.height(), group.top() + group.height());

    // A click on the header of the open list closes it and opens no other.
    Click(P::IDC_DIGITAL_HEADER);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Page().IsItemVisible(lists[i]));
        EXPECT_EQ(Text(headers[i]).substr(0, 1), "+");
        if (i > 0) {
            // With all lists closed the four headers stand directly under one another.
            EXPECT_EQ(Page().ItemRect(headers[i]).top(),
                      Page().ItemRect(headers[i - 1]).top() + Page().ItemRect(headers[i - 1]).height());
        }
    }
}

} // namespace

namespace {

TEST_F(DevicePage, ResizingScalesFromTheFirstLayoutAndDoesNotCompound) {
    P& page = Page();
    const QSize built = page.size();
    const QRect add = page.ItemRect(P::IDC_DEVICE_ADD);
    page.resize(built * 2);
    const QRect doubled = page.ItemRect(P::IDC_DEVICE_ADD);
    // Rounding to whole pixels may move an edge by one, and a width depends on two edges, so it is
    // allowed two.
    EXPECT_NEAR(doubled.left(), 2 * add.left(), 1);
    EXPECT_NEAR(doubled.width(), 2 * add.width(), 2);
    // Through another size and back: the same rectangles again.
    page.resize(700, 400);
    page.resize(built * 2);
    // Exact, without a tolerance: scaling from the current rectangles instead of the first layout
    // would carry the rounding of the small size along.
    EXPECT_EQ(page.ItemRect(P::IDC_DEVICE_ADD), doubled);
    page.resize(built);
    // Back at the first size, the button must have its first rectangle again.
    EXPECT_EQ(page.ItemRect(P::IDC_DEVICE_ADD), add);
}

} // namespace
