// The address book files after each operation, the tables loaded from them, sealing of the
// passwords, and the writers' failures.
#include "client/book/AddressBook.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ClientFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// The tests compare whole files byte for byte, so the CR LF line ends count. With ISO-8859-1
// declared, a name such as "\xe9t\xe9" is stored as the same single bytes.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n";
const std::string kTail = "</HEALTHCHECK>\r\n";

// Sealed values differ on every write; the tests compare them as "sealed1:*" and open them
// separately.
std::string Masked(const std::string& bytes) {
    // The character set is that of base64, so a match stops at the closing quote of the attribute.
    // A password written in the clear lacks the prefix, stays unmasked and makes the comparison
    // fail.
    static const std::regex sealed("sealed1:[A-Za-z0-9+/=]*");
    return std::regex_replace(bytes, sealed, "sealed1:*");
}

// Builds an expected row in masked form, to be compared with the output of Masked only. The name
// goes in as given, so a caller passes it already escaped, for example "P&lt;" for "P<".
std::string Line(const std::string& id, const std::string& name, const std::string& ip = "10.0.0.5",
                 const std::string& port = "5000") {
    return "<Records ID=\"" + id + "\" Name=\"" + name +
           "\" DataType=\"WIFI\" SetupPassword=\"sealed1:*\" EnquiryPassword=\"sealed1:*\" DeviceIP=\"" + ip +
           "\" DevicePort=\"" + port + "\" />\r\n";
}

// Gives each test a device book path in the fixture's folder and an empty channel selection. The
// channel book path is set in the base class or in the test itself.
class AddressBookTest : public ClientFixture {
protected:
    void SetUp() override {
        // The base class goes first because m_folder is used below.
        ClientFixture::SetUp();
        TextTriple triple;
        SetDeviceBookFile(triple.First, "addressbook.xml");
        EXPECT_EQ(triple.First, m_folder);
        // The selection is a global that outlives a test, so one made by an earlier test would
        // otherwise still be there.
        g_SelectedChannelNames.With([](DeviceChannelNames& s) { s = DeviceChannelNames(); });
    }

    std::string BookPath() const { return m_folder + "/addressbook.xml"; }
    std::string ChannelPath() const { return m_folder + "/devicDataInfo.xml"; }
    static std::string Read(const std::string& path) {
        // Binary mode keeps the CR LF pairs as they are in the file, which the byte comparisons
        // need.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary stream replaces the old contents and is closed at the end of the
        // statement, so the file is complete before the next call reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The passwords are derived from the ID, "S-1" and "E-1" for device 1, so a test can work out
    // the expected value from any row and search the file for the prefixes.
    static bool Add(const std::string& id, const std::string& name, const std::string& ip = "10.0.0.5") {
        return AddDeviceBookEntry(id, name, "WIFI", "S-" + id, "E-" + id, ip, "5000");
    }

    plat::ScriptedPrompts m_prompts;
};

// One operation with its expected return value, message and file. A step starts from the file the
// previous one left, so steps cannot be reordered or removed without changing the expected files
// after them.
struct BookStep {
    const char* label;
    enum { Add, Modify, Delete } op;
    std::string id;
    std::string name;
    bool result;
    std::string message; // empty: none
    std::string file;    // masked bytes afterwards
};

TEST_F(AddressBookTest, FileBytesAfterEachOperation) {
    // The three adds leave the order 1, 000002, 000001. "1" and "000001" are different devices
    // because IDs are compared as text, and a refused step must leave the file as the step before
    // it did.
    const BookStep steps[] = {
        {"add to missing file", BookStep::Add, "000001", "Pump", true, "",
         kHead + Line("000001", "Pump") + kTail},
        {"newest first", BookStep::Add, "000002", "Tank", true, "",
         kHead + Line("000002", "Tank") + Line("000001", "Pump") + kTail},
        {"ids compare exactly", BookStep::Add, "1", "Short", true, "",
         kHead + Line("1", "Short") + Line("000002", "Tank") + Line("000001", "Pump") + kTail},
        {"existing id refused", BookStep::Add, "000001", "Again", false, "Device ID already exists.",
         kHead + Line("1", "Short") + Line("000002", "Tank") + Line("000001", "Pump") + kTail},
        {"modify in place", BookStep::Modify, "000001", "P<&\"1\">", true, "",
         kHead + Line("1", "Short") + Line("000002", "Tank") + Line("000001", "P&lt;&amp;&quot;1&quot;&gt;") +
             kTail},
        {"modify unknown", BookStep::Modify, "999999", "X", false, "The ID is not exist !",
         kHead + Line("1", "Short") + Line("000002", "Tank") + Line("000001", "P&lt;&amp;&quot;1&quot;&gt;") +
             kTail},
        {"delete middle", BookStep::Delete, "000002", "", true, "",
         kHead + Line("1", "Short") + Line("000001", "P&lt;&amp;&quot;1&quot;&gt;") + kTail},
        {"delete unknown", BookStep::Delete, "000002", "", false, "The ID is not exist !",
         kHead + Line("1", "Short") + Line("000001", "P&lt;&amp;&quot;1&quot;&gt;") + kTail},
        {"delete first", BookStep::Delete, "1", "", true, "",
         kHead + Line("000001", "P&lt;&amp;&quot;1&quot;&gt;") + kTail},
        {"delete last", BookStep::Delete, "000001", "", true, "", kHead + kTail},
        {"add to empty root", BookStep::Add, "000003", "\xe9t\xe9", true, "",
         kHead + Line("000003", "\xe9t\xe9") + kTail},
    };
    for (const BookStep& s : steps) {
        SCOPED_TRACE(s.label);
        // Messages are dropped before each step, so the texts compared below belong to this step
        // alone.
        m_prompts.Clear();
        bool result = false;
        switch (s.op) {
        case BookStep::Add:
            result = Add(s.id, s.name);
            break;
        case BookStep::Modify:
            result =
                ModifyDeviceBookEntry(s.id, s.name, "WIFI", "S-" + s.id, "E-" + s.id, "10.0.0.5", "5000");
            break;
        case BookStep::Delete:
            // Only the ID is given: the row must be found by it even though the other values
            // differ from those stored.
            result = DeleteDeviceBookEntry(s.id, "", "", "", "", "", "");
            break;
        }
        EXPECT_EQ(result, s.result);
        EXPECT_EQ(m_prompts.Texts(),
                  s.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.message});
        const std::string bytes = Read(BookPath());
        EXPECT_EQ(Masked(bytes), s.file);
        // Base64 has no hyphen, so a sealed value cannot contain "S-" or "E-" by chance; a hit
        // means a password was written as typed.
        EXPECT_EQ(bytes.find("S-"), std::string::npos) << "password stored in the clear";
        EXPECT_EQ(bytes.find("E-"), std::string::npos) << "password stored in the clear";
        // The table follows the file, row for row.
        const DeviceBook book = CopyDeviceBook();
        std::size_t rows = 0;
        // The expected row count is taken from the expected file. Moving one past each match keeps
        // the search from finding the same row again.
        for (std::size_t at = 0; (at = s.file.find("<Records", at)) != std::string::npos; ++at)
            ++rows;
        ASSERT_EQ(book.Count(), rows);
        for (std::size_t i = 0; i < rows; ++i) {
            // The table is a set of parallel columns in which index i means the same device in
            // each. The passwords come back opened, although the file holds them sealed.
            EXPECT_EQ(book.SetupPassword[i], "S-" + book.Id[i]);
            EXPECT_EQ(book.EnquiryPassword[i], "E-" + book.Id[i]);
            EXPECT_EQ(book.Name.size(), rows);
            EXPECT_EQ(book.DevicePort[i], "5000");
        }
    }
    EXPECT_EQ(GetDeviceBookName("000003"), "\xe9t\xe9");
    EXPECT_EQ(GetDeviceBookType("000003"), "WIFI");
    // Only 000003 is left after the last step. A short form of the ID does not match it, and an
    // unknown ID gives an empty name.
    EXPECT_EQ(GetDeviceBookName("3"), "");
}

TEST_F(AddressBookTest, LoadsByPosition) {
    // Attributes are taken by position, whatever their names; missing positions are empty and
    // positions beyond the seventh are ignored. Plain passwords typed in by hand read as plain.
    Write(BookPath(),
          kHead +
              "<Records Name=\"n\" ID=\"1\" DataType=\"WIFI\" SetupPassword=\"plain1\" "
              "EnquiryPassword=\"plain2\" />\r\n"
              "<Other ID=\"x\" />\r\n"
              "<Records ID=\"2\" Name=\"a&amp;b\" T=\"t\" S=\"s\" E=\"e\" I=\"i\" P=\"p\" X=\"x\" />\r\n"
              "<Records ID=\"3\" ID=\"4\" />\r\n"
              // Rows without an ID, as a hand edit leaves them, name no logger.
              "<Records />\r\n"
              "<Records ID=\"\" Name=\"nobody\" />\r\n" +
              kTail);
    // Write bypasses the book's own writers, so the table has to be loaded explicitly.
    LoadDeviceBook();
    const DeviceBook book = CopyDeviceBook();
    // Three of the six elements count: the one called Other and the two without an ID are dropped.
    ASSERT_EQ(book.Count(), 3u);
    EXPECT_EQ(book.Id, (std::vector<std::string>{"n", "2", "3"}));
    // In the first row Name stands before ID, so "n" becomes the ID and "1" the name. In the row
    // with ID twice, the second position reads the value of the first attribute of that name,
    // which gives "3" and not "4".
    EXPECT_EQ(book.Name, (std::vector<std::string>{"1", "a&b", "3"}));
    EXPECT_EQ(book.SetupPassword, (std::vector<std::string>{"plain1", "s", ""}));
    EXPECT_EQ(book.EnquiryPassword, (std::vector<std::string>{"plain2", "e", ""}));
    EXPECT_EQ(book.DeviceIp, (std::vector<std::string>{"", "i", ""}));
    EXPECT_EQ(book.DevicePort, (std::vector<std::string>{"", "p", ""}));
    EXPECT_TRUE(DeviceBookHasId("n"));
    EXPECT_FALSE(DeviceBookHasId("1"));
    EXPECT_FALSE(DeviceBookHasId("x"));
    EXPECT_FALSE(DeviceBookHasId(""));

    // The channel book follows the same rule: the row without an ID is skipped and only 7 is
    // loaded.
    Write(ChannelPath(), kHead + "<Records />\r\n<Records ID=\"7\" A=\"A01:a;\" />\r\n" + kTail);
    TextTriple triple;
    SetChannelBookFile(triple.First, "devicDataInfo.xml");
    LoadChannelBook();
    EXPECT_EQ(CopyChannelBook().Id, std::vector<std::string>{"7"});
    EXPECT_FALSE(ChannelBookHasId(""));
}

TEST_F(AddressBookTest, BadFilesGiveEmptyTables) {
    // The three cases are a root that is never closed, a file of no bytes and a well-formed file
    // whose root has another name.
    for (const std::string& bytes : {std::string("<HEALTHCHECK><Records ID=\"1\" />"), std::string(""),
                                     std::string("<OTHER><Records ID=\"1\" /></OTHER>")}) {
        Write(BookPath(), bytes);
        LoadDeviceBook();
        EXPECT_EQ(CopyDeviceBook().Count(), 0u);
        EXPECT_FALSE(DeviceBookHasId("1"));
    }
}

TEST_F(AddressBookTest, WritersLeaveFilesTheyCannotReadAlone) {
    // Each of these once was written back or overwritten while the writer reported success.
    const std::string unparsable = kHead + "<Records ID=\"1\" Name=\"kept\" />\r\n"; // no end tag
    // This one parses, but its root is not HEALTHCHECK, so the writers have no place to put or
    // look for a row.
    const std::string noRoot = "<?xml version=\"1.0\"?>\r\n<BOOK>\r\n<Records ID=\"1\" />\r\n</BOOK>\r\n";
    for (const std::string& bytes : {unparsable, noRoot}) {
        Write(BookPath(), bytes);
        Write(ChannelPath(), bytes);
        EXPECT_FALSE(Add("000009", "New"));
        EXPECT_FALSE(AddChannelBookEntry("000009"));
        // Returns false because the file cannot be used. In a readable book, removing an absent
        // channel entry returns true.
        EXPECT_FALSE(DeleteChannelBookEntry("1"));
        EXPECT_EQ(Read(BookPath()), bytes);
        EXPECT_EQ(Read(ChannelPath()), bytes);
        // For these files the return value is the only sign of failure; no message is shown.
        EXPECT_TRUE(m_prompts.Texts().empty());
    }
    // The ID tests find nothing in such a file, so changing and removing answer as for an
    // absent ID.
    EXPECT_FALSE(ModifyDeviceBookEntry("1", "n", "WIFI", "s", "e", "", ""));
    EXPECT_FALSE(DeleteDeviceBookEntry("1", "", "", "", "", "", ""));
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"The ID is not exist !", "The ID is not exist !"}));
    // The loop ended with noRoot in the file, and the refused change and removal must leave it as
    // it was.
    EXPECT_EQ(Read(BookPath()), noRoot);
}

TEST_F(AddressBookTest, EmptyFileIsStartedAfresh) {
    // A file of no bytes is treated like a missing one and gets a new head and root, unlike a file
    // with contents that cannot be parsed, which is left alone.
    Write(BookPath(), "");
    EXPECT_TRUE(Add("000001", "Pump"));
    EXPECT_EQ(Masked(Read(BookPath())), kHead + Line("000001", "Pump") + kTail);
}

TEST_F(AddressBookTest, NoPathNoFile) {
    // With an empty path the writer has nowhere to write: it must fail, create nothing and leave
    // the table empty.
    g_DeviceBookPath.With([](std::string& p) { p.clear(); });
    EXPECT_FALSE(Add("000001", "Pump"));
    EXPECT_FALSE(std::filesystem::exists(BookPath()));
    EXPECT_EQ(CopyDeviceBook().Count(), 0u);
}

TEST_F(AddressBookTest, PasswordsAreSealedForThisUser) {
    ASSERT_TRUE(AddDeviceBookEntry("000001", "Pump", "WIFI", "123456", "654321", "", ""));
    const std::string bytes = Read(BookPath());
    EXPECT_EQ(bytes.find("123456"), std::string::npos);
    EXPECT_EQ(bytes.find("654321"), std::string::npos);
    const std::string modified = Masked(bytes);
    EXPECT_NE(modified.find("SetupPassword=\"sealed1:*\" EnquiryPassword=\"sealed1:*\""), std::string::npos);
    // The table that Add refreshed holds the opened passwords, so callers work with plain values
    // while the file keeps the sealed ones.
    EXPECT_EQ(CopyDeviceBook().SetupPassword, (std::vector<std::string>{"123456"}));
    EXPECT_EQ(CopyDeviceBook().EnquiryPassword, (std::vector<std::string>{"654321"}));

    // Another user's key cannot open them: the table marks them as not opened (never a password
    // to send), and an edit that does not type them again leaves them in the file untouched.
    plat::SetSealKeyFileForTest(m_folder + "/other/seal.key");
    // The table still holds the passwords opened with the first key, so it must be loaded again
    // for the new key file to matter.
    LoadDeviceBook();
    const DeviceBook foreign = CopyDeviceBook();
    ASSERT_EQ(foreign.Count(), 1u);
    EXPECT_TRUE(IsUnopenedPassword(foreign.SetupPassword[0]));
    EXPECT_TRUE(IsUnopenedPassword(foreign.EnquiryPassword[0]));
    EXPECT_EQ(foreign.Name, (std::vector<std::string>{"Pump"}));
    // The markers from the table are passed back as the passwords. The writer must recognise them
    // and keep the stored text instead of sealing the marker itself.
    ASSERT_TRUE(ModifyDeviceBookEntry("000001", "Pump 2", "WIFI", foreign.SetupPassword[0],
                                      foreign.EnquiryPassword[0], "", ""));
    std::string renamed = bytes;
    // The 11 is the length of Name="Pump" with its quotes. The comparison below is unmasked, and
    // as sealing gives a new value each time, equal bytes show that the passwords were not sealed
    // again.
    renamed.replace(renamed.find("Name=\"Pump\""), 11, "Name=\"Pump 2\"");
    EXPECT_EQ(Read(BookPath()), renamed);

    // Typed again, they are sealed for this user and open.
    ASSERT_TRUE(ModifyDeviceBookEntry("000001", "Pump 2", "WIFI", "111111", "222222", "", ""));
    EXPECT_EQ(CopyDeviceBook().SetupPassword, (std::vector<std::string>{"111111"}));
    EXPECT_EQ(CopyDeviceBook().EnquiryPassword, (std::vector<std::string>{"222222"}));
    EXPECT_FALSE(IsUnopenedPassword(CopyDeviceBook().SetupPassword[0]));
}

TEST_F(AddressBookTest, NothingWrittenWhenSealingFails) {
    ASSERT_TRUE(Add("000001", "Pump"));
    // Kept unmasked, so that even a fresh sealing of the same password would show up as a change.
    const std::string before = Read(BookPath());
    // A key file that cannot be created: sealing fails, and no password goes out in the clear.
    Write(m_folder + "/blocker", "x");
    // The blocker is a plain file where the path needs a folder, so the key file cannot be created
    // beneath it.
    plat::SetSealKeyFileForTest(m_folder + "/blocker/seal.key");
    EXPECT_FALSE(Add("000002", "Tank"));
    // The new name needs no sealing, yet it must not be written either: a change goes out whole or
    // not at all.
    EXPECT_FALSE(ModifyDeviceBookEntry("000001", "Renamed", "WIFI", "a", "b", "", ""));
    EXPECT_EQ(Read(BookPath()), before);
}

TEST_F(AddressBookTest, ChannelBookFileAfterEachOperation) {
    // Each item is a two-digit code followed by the code again as its default name, and ends with
    // a semicolon. The counts are 11 for A and D, 8 for P and 4 for O.
    const std::string a = DefaultChannelList('A', 11), d = DefaultChannelList('D', 11),
                      p = DefaultChannelList('P', 8), o = DefaultChannelList('O', 4);
    EXPECT_EQ(a, "A01:A01;A02:A02;A03:A03;A04:A04;A05:A05;A06:A06;A07:A07;A08:A08;A09:A09;A10:A10;A11:A11;");
    EXPECT_EQ(p, "P01:P01;P02:P02;P03:P03;P04:P04;P05:P05;P06:P06;P07:P07;P08:P08;");
    EXPECT_EQ(o, "O01:O01;O02:O02;O03:O03;O04:O04;");
    EXPECT_EQ(d.substr(d.size() - 8), "D11:D11;");
    // Builds an expected row with the default lists. An empty second argument means the default A
    // list, so this helper cannot describe a row whose A list is empty.
    auto line = [&](const std::string& id, const std::string& an = "") {
        return "<Records ID=\"" + id + "\" A=\"" + (an.empty() ? a : an) + "\" D=\"" + d + "\" P=\"" + p +
               "\" O=\"" + o + "\" />\r\n";
    };

    // Unlike the device book, this book accepts an ID that it already holds, as the second call
    // shows.
    ASSERT_TRUE(AddChannelBookEntry("000001"));
    EXPECT_EQ(Read(ChannelPath()), kHead + line("000001") + kTail);
    // A second entry for the same ID goes first and wins the look-ups.
    ASSERT_TRUE(AddChannelBookEntry("000001"));
    EXPECT_EQ(Read(ChannelPath()), kHead + line("000001") + line("000001") + kTail);
    EXPECT_TRUE(ChannelBookHasId("000001"));

    DeviceChannelNames names{"000001", "A01:Pump;A02:;A03:Tank level;", d, p, o};
    // Only the first of the two entries changes; the second keeps its default lists, which later
    // shows which one was removed.
    ASSERT_TRUE(ModifyChannelBookEntry(names));
    EXPECT_EQ(Read(ChannelPath()), kHead + line("000001", names.AnalogNames) + line("000001") + kTail);
    EXPECT_EQ(CopyChannelBook().AnalogNames.front(), names.AnalogNames);

    names.DeviceId = "000002";
    EXPECT_FALSE(ModifyChannelBookEntry(names));
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"The ID is not exist !"}));

    // Removing takes the first of two entries only; removing an absent one is not an error.
    ASSERT_TRUE(DeleteChannelBookEntry("000001"));
    // The row left over has the default lists, so it was the changed one in front that went.
    EXPECT_EQ(Read(ChannelPath()), kHead + line("000001") + kTail);
    EXPECT_TRUE(DeleteChannelBookEntry("000002"));
    EXPECT_EQ(Read(ChannelPath()), kHead + line("000001") + kTail);
    ASSERT_TRUE(DeleteChannelBookEntry("000001"));
    EXPECT_EQ(Read(ChannelPath()), kHead + kTail);
    EXPECT_EQ(CopyChannelBook().Count(), 0u);
}

TEST_F(AddressBookTest, RemovingADuplicatedDeviceTakesTheFirst) {
    Write(BookPath(),
          kHead + "<Records ID=\"1\" Name=\"first\" />\r\n<Records ID=\"1\" Name=\"second\" />\r\n" + kTail);
    ASSERT_TRUE(DeleteDeviceBookEntry("1", "", "", "", "", "", ""));
    // The row that stays is written back as it stood, without the attributes it lacks; those are
    // added only when the row is changed.
    EXPECT_EQ(Read(BookPath()), kHead + "<Records ID=\"1\" Name=\"second\" />\r\n" + kTail);
    // Changing adds the attributes the element lacks, at its end; the ID stays as written.
    ASSERT_TRUE(ModifyDeviceBookEntry("1", "n", "WIFI", "s", "e", "1.2.3.4", "7"));
    EXPECT_EQ(Masked(Read(BookPath())),
              kHead +
                  "<Records ID=\"1\" Name=\"n\" DataType=\"WIFI\" SetupPassword=\"sealed1:*\" "
                  "EnquiryPassword=\"sealed1:*\" DeviceIP=\"1.2.3.4\" DevicePort=\"7\" />\r\n" +
                  kTail);
}

// An empty name is the expected answer for a code that has none.
struct ChannelCase {
    std::string id;
    std::string code;
    std::string name;
};
class ChannelNameTest : public AddressBookTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelNameTest, LooksUpTheDevicesOwnList) {
    // The second device has no D, P or O list, which lets the cases ask for a list that is not
    // there.
    Write(ChannelPath(), kHead +
                             "<Records ID=\"000001\" A=\"A01:Pump;A02:;A03:Tank level;\" D=\"D01:Door;\" "
                             "P=\"P02:Flow;\" O=\"O04:Siren;\" />\r\n"
                             "<Records ID=\"000002\" A=\"A01:Other;\" />\r\n" +
                             kTail);
    LoadChannelBook();
    // Whatever was selected before must not answer for a device without an entry.
    SelectChannelBookEntry("000002");
    EXPECT_EQ(GetChannelName(GetParam().id, GetParam().code), GetParam().name);
}

// Code A03 of device 000001 picks the A list and finds "Tank level". An item with an empty name
// (A02), a code not in the list (A07), a letter without a list (K01), an unknown device and an
// empty code all give an empty name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelNameTest,
    ::testing::Values(ChannelCase{"000001", "A03", "Tank level"}, ChannelCase{"000001", "A01", "Pump"},
                      ChannelCase{"000001", "A02", ""}, ChannelCase{"000001", "A07", ""},
                      ChannelCase{"000001", "K01", ""}, ChannelCase{"000001", "D01", "Door"},
                      ChannelCase{"000001", "P02", "Flow"}, ChannelCase{"000001", "O04", "Siren"},
                      ChannelCase{"000002", "A01", "Other"}, ChannelCase{"000002", "D01", ""},
                      ChannelCase{"000009", "A01", ""}, ChannelCase{"000001", "", ""}));

TEST_F(AddressBookTest, SelectionKeepsLastFoundDevice) {
    Write(ChannelPath(),
          kHead + "<Records ID=\"000001\" A=\"A01:Pump;\" D=\"d\" P=\"p\" O=\"o\" />\r\n" + kTail);
    LoadChannelBook();
    SelectChannelBookEntry("000001");
    // An ID that is not found leaves the selection as it was, so code that reads it afterwards
    // must check DeviceId and not assume it got the device it asked for.
    SelectChannelBookEntry("000009");
    const DeviceChannelNames s = GetSelectedChannelNames();
    EXPECT_EQ(s.DeviceId, "000001");
    EXPECT_EQ(s.AnalogNames, "A01:Pump;");
    // The lists are kept as the text found in the file; even "o", which has no code and name pair,
    // comes back unchanged.
    EXPECT_EQ(s.RelayNames, "o");
}

TEST_F(AddressBookTest, ReadersNeverSeeHalfATable) {
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Add(std::to_string(100000 + i), "n" + std::to_string(i)));
    // Both variables are shared between the two threads, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            // The lock is held until the end of the loop body, so the sizes compared below belong
            // to one state of the table.
            auto book = g_DeviceBook.Lock();
            const std::size_t n = book->Id.size();
            // A reader may meet an empty table or the full one with 20 rows. Another count, say 7,
            // or columns of different length would mean that a load is visible before it has
            // finished.
            if (book->Name.size() != n || book->DevicePort.size() != n || (n != 0 && n != 20))
                ++torn;
        }
    });
    for (int i = 0; i < 50; ++i)
        LoadDeviceBook();
    // The reader must be stopped and joined before the result is read and before the locals it
    // refers to go away; destroying a thread that is still joinable ends the program.
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// Runs without the fixture, because it only reads the address and needs no book files. An unset
// address is port 0 with an empty IP.
TEST(CentreUdpAddress, NothingSetsIt) {
    const CentreUdpPeer peer = GetCentreUdpAddress();
    EXPECT_EQ(peer.Port, 0);
    EXPECT_EQ(peer.Ip, "");
}

} // namespace
