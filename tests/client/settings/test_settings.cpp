/*
 * Checks how system and mail settings travel between the globals g_Settings and g_MailSettings and
 * the files SystemPara.ini and EmailPara.ini. A test plants a file or fills the globals, calls a
 * reader or writer with the folder, and compares the globals or the raw bytes. The readers also
 * create a missing file with defaults. The mail password takes a longer path: it is sealed on
 * writing and opened on reading with a key file. The fixture puts both the program folder and that
 * key file in a temporary folder.
 */
#include "client/settings/CIniFile.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

std::string Slurp(const std::string& path) {
    std::string bytes;
    plat::ReadFile(path, bytes);
    return bytes;
}

// Returns a copy taken inside With, so the checks work on a snapshot and not on the shared object.
MailSettings Mail() {
    return g_MailSettings.With([](MailSettings& m) { return m; });
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetExeFolderForTest(m_dir.Path());
        // Keeps sealing away from the key file that would be used outside the tests.
        plat::SetSealKeyFileForTest(m_dir.File("key/seal.key"));
        // Values no reader would produce, so a field left unread shows.
        g_Settings = SystemSettings{7, 7, 7, 7, "10.0.0.9", "x", 7, 7, "x"};
        g_MailSettings.With(
            [](MailSettings& m) { m = MailSettings{"x", "x", "x", "x", "x", "x", "x", "x", 7, 7, 7}; });
    }
    void TearDown() override {
        plat::SetExeFolderForTest(std::string());
        plat::SetSealKeyFileForTest(std::string());
    }
    std::string Folder() const { return m_dir.Path(); }
    std::string SystemFile() const { return m_dir.File("SystemPara.ini"); }
    std::string MailFile() const { return m_dir.File("EmailPara.ini"); }

    TempFolder m_dir;
};

TEST_F(Settings, ExeFolderIsTheProgramFolder) {
    EXPECT_EQ(GetExeFolder(), Folder());
}

TEST_F(Settings, FirstStartWritesSystemDefaults) {
    ReadSystemSettings(Folder());
    // The reader itself writes this file. The key cMode occurs in two sections with separate
    // meanings: under [Run_Mode] it is RunMode, under [Select_Mode] it is LinkMode.
    EXPECT_EQ(Slurp(SystemFile()),
              "[Run_Mode]\r\ncMode=1\r\n"
              "[Page_Mode]\r\nPageNo=0\r\n"
              "[Select_Mode]\r\ncMode=0\r\nAutoLogin=0\r\nS_Protocal=0\r\nS_Port=6001\r\n"
              "C_Protocal=1\r\nC_UploadInterval=00\r\n");
    EXPECT_EQ(g_Settings.RunMode, 1);
    EXPECT_EQ(g_Settings.LinkMode, 0);
    EXPECT_EQ(g_Settings.PageProfile, 0);
    EXPECT_EQ(g_Settings.AutoLogin, 0);
    EXPECT_EQ(g_Settings.ServerIP, "");
    EXPECT_EQ(g_Settings.ServerPort, "6001");
    EXPECT_EQ(g_Settings.ServerProtocol, 0);
    EXPECT_EQ(g_Settings.ClientProtocol, 1);
    EXPECT_EQ(g_Settings.UploadInterval, "00");
}

TEST_F(Settings, FirstStartWritesMailDefaults) {
    ReadMailSettings(Folder());
    // The spelling "Adress" is part of the file format; correcting it in the writer or the reader
    // alone would lose the stored recipients. The empty password is written as an empty value, not
    // as a sealed one.
    EXPECT_EQ(Slurp(MailFile()), "[O_Email_Para]\r\nAddress=\r\nServer=\r\nPort=25\r\nPW=\r\n"
                                 "AUTH=Authentication Login\r\n"
                                 "[REV_Email_Para]\r\nAdress1=\r\nAdress2=\r\nAdress3=\r\n"
                                 "Adress1Enable=0\r\nAdress2Enable=0\r\nAdress3Enable=0\r\n");
    const MailSettings m = Mail();
    EXPECT_EQ(m.Address, "");
    EXPECT_EQ(m.PW, "");
    EXPECT_EQ(m.Port, "25");
    EXPECT_EQ(m.AUTH, "Authentication Login");
    EXPECT_EQ(m.Adress3, "");
    EXPECT_EQ(m.Adress1Enable, 0);
}

// Missing keys of an existing file take their own defaults; nothing is written back.
TEST_F(Settings, MissingKeysOfAnExistingSystemFile) {
    const std::string file = "[Run_Mode]\r\ncMode=0\r\n[Select_Mode]\r\nAutoLogin=abc\r\nS_Port=7001\r\n"
                             "C_UploadInterval=15 Seconds\r\nS_Protocal=1\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(SystemFile(), file));
    ReadSystemSettings(Folder());
    EXPECT_EQ(g_Settings.RunMode, 0);
    // The default for a key missing from an existing file is not the one a first start writes:
    // PageProfile and LinkMode become 1 here, but 0 on a first start.
    EXPECT_EQ(g_Settings.PageProfile, 1);
    EXPECT_EQ(g_Settings.LinkMode, 1);
    EXPECT_EQ(g_Settings.AutoLogin, 0); // not a number
    EXPECT_EQ(g_Settings.ServerPort, "7001");
    EXPECT_EQ(g_Settings.ServerProtocol, 1);
    EXPECT_EQ(g_Settings.ClientProtocol, 1);
    EXPECT_EQ(g_Settings.UploadInterval, "15 Seconds");
    EXPECT_EQ(g_Settings.ServerIP, "10.0.0.9"); // not stored, left as it was
    EXPECT_EQ(Slurp(SystemFile()), file);
}

TEST_F(Settings, SystemRoundTripLeavesServerIpOut) {
    g_Settings = SystemSettings{0, 1, 2, 1, "192.168.1.5", "6010", 1, 0, "05 Minute"};
    WriteSystemSettings(Folder());
    EXPECT_EQ(Slurp(SystemFile()).find("192.168.1.5"), std::string::npos);
    // Wipes the globals with values that differ from those written, so the ones checked below can
    // have come from nowhere but the file.
    g_Settings = SystemSettings{9, 9, 9, 9, "", "", 9, 9, ""};
    ReadSystemSettings(Folder());
    EXPECT_EQ(g_Settings.RunMode, 0);
    EXPECT_EQ(g_Settings.LinkMode, 1);
    EXPECT_EQ(g_Settings.PageProfile, 2);
    EXPECT_EQ(g_Settings.AutoLogin, 1);
    EXPECT_EQ(g_Settings.ServerPort, "6010");
    EXPECT_EQ(g_Settings.ServerProtocol, 1);
    EXPECT_EQ(g_Settings.ClientProtocol, 0);
    EXPECT_EQ(g_Settings.UploadInterval, "05 Minute");
}

TEST_F(Settings, EmptyMailValuesOfAnExistingFile) {
    // An empty Port or AUTH falls back to its default, while an empty Address stays empty. Adress1
    // and PW are absent and an enable flag is blank; these become empty text and 0 instead of
    // keeping the "x" and 7 from SetUp.
    ASSERT_TRUE(plat::WriteFileAtomic(MailFile(),
                                      "[O_Email_Para]\r\nAddress=\r\nServer=smtp.example.org\r\nPort=\r\n"
                                      "AUTH=\r\n[REV_Email_Para]\r\nAdress2=b@example.org\r\n"
                                      "Adress2Enable=1\r\nAdress3Enable=\r\n"));
    ReadMailSettings(Folder());
    const MailSettings m = Mail();
    EXPECT_EQ(m.Address, "");
    EXPECT_EQ(m.Server, "smtp.example.org");
    EXPECT_EQ(m.Port, "25");
    EXPECT_EQ(m.AUTH, "Authentication Login");
    EXPECT_EQ(m.PW, "");
    EXPECT_EQ(m.Adress1, "");
    EXPECT_EQ(m.Adress2, "b@example.org");
    EXPECT_EQ(m.Adress1Enable, 0);
    EXPECT_EQ(m.Adress2Enable, 1);
    EXPECT_EQ(m.Adress3Enable, 0);
}

TEST_F(Settings, PasswordSealedInTheFileAndOpenedOnRead) {
    g_MailSettings.With([](MailSettings& m) {
        m = MailSettings{"me@example.org",
                         "smtp.example.org",
                         "587",
                         "s3cret pass",
                         "Authentication Plain",
                         "a@example.org",
                         "",
                         "c@example.org",
                         1,
                         0,
                         1};
    });
    WriteMailSettings(Folder());
    CIniFile ini;
    ASSERT_TRUE(ini.SetPath(MailFile()));
    // Read through CIniFile, not ReadMailSettings, to see the text as stored, before it is opened.
    const std::string stored = ini.GetString("O_Email_Para", "PW");
    EXPECT_TRUE(plat::IsSealed(stored));
    // Searches the whole file, so a plain copy under some other key would be caught too.
    EXPECT_EQ(Slurp(MailFile()).find("s3cret"), std::string::npos);

    // Clears the password in memory, so the read below has to recover it from the sealed text.
    g_MailSettings.With([](MailSettings& m) { m = MailSettings(); });
    ReadMailSettings(Folder());
    const MailSettings m = Mail();
    EXPECT_EQ(m.PW, "s3cret pass");
    EXPECT_EQ(m.Address, "me@example.org");
    EXPECT_EQ(m.Port, "587");
    EXPECT_EQ(m.AUTH, "Authentication Plain");
    EXPECT_EQ(m.Adress3, "c@example.org");
    EXPECT_EQ(m.Adress1Enable, 1);
    EXPECT_EQ(m.Adress2Enable, 0);
    EXPECT_EQ(m.Adress3Enable, 1);
}

// A file with an unsealed password still works. Reading takes the text as it is, and the next
// write replaces it with the sealed form.
TEST_F(Settings, PlainPasswordReadAsPlainAndSealedAtTheNextWrite) {
    ASSERT_TRUE(plat::WriteFileAtomic(MailFile(), "[O_Email_Para]\r\nPW=oldplain\r\n"));
    ReadMailSettings(Folder());
    EXPECT_EQ(Mail().PW, "oldplain");
    WriteMailSettings(Folder());
    CIniFile ini;
    ini.SetPath(MailFile());
    EXPECT_TRUE(plat::IsSealed(ini.GetString("O_Email_Para", "PW")));
    EXPECT_EQ(Slurp(MailFile()).find("oldplain"), std::string::npos);
}

// Another user's key, or an altered value: the password is marked as not opened, and the next
// save (one check-box click writes the whole file) puts the sealed text back untouched.
TEST_F(Settings, SealedPasswordThatCannotBeOpenedIsKeptUntilTypedAgain) {
    g_MailSettings.With([](MailSettings& m) { m.PW = "s3cret"; });
    WriteMailSettings(Folder());
    // Taken before the key changes, as the reference for the save made later under the other key.
    const std::string written = Slurp(MailFile());
    plat::SetSealKeyFileForTest(m_dir.File("other/seal.key"));
    // Called for its effect on the new key file, not for its result: the read that follows should
    // meet a different key.
    plat::SealSecret("make the other key");
    ReadMailSettings(Folder());
    EXPECT_TRUE(MailPasswordUnopened(Mail()));
    g_MailSettings.With([](MailSettings& m) { m.Adress1Enable = 0; });
    WriteMailSettings(Folder());
    std::string expected = written;
    // "Adress1Enable=7" is 15 characters long, and the 7 comes from SetUp. As nothing else in the
    // expected text is changed, the PW line must be the very text sealed with the first key.
    expected.replace(expected.find("Adress1Enable=7"), 15, "Adress1Enable=0");
    EXPECT_EQ(Slurp(MailFile()), expected);

    // A new password takes the place of the unopened one. It is sealed with the key now in use, so
    // this time the read can open it.
    g_MailSettings.With([](MailSettings& m) { m.PW = "typed again"; });
    WriteMailSettings(Folder());
    ReadMailSettings(Folder());
    EXPECT_EQ(Mail().PW, "typed again");
    EXPECT_FALSE(MailPasswordUnopened(Mail()));
}

TEST_F(Settings, MailTimeoutIsReadWhenTheFileHasIt) {
    // Timeout is not among the keys a first start writes; it is there because someone added it by
    // hand.
    const std::string file = "[O_Email_Para]\r\nAddress=a@b.c\r\nTimeout=7\r\n[REV_Email_Para]\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(MailFile(), file));
    ReadMailSettings(Folder());
    EXPECT_EQ(Mail().Timeout, 7);
    // The writers leave the key as the user set it.
    WriteMailSettings(Folder());
    EXPECT_NE(Slurp(MailFile()).find("Timeout=7\r\n"), std::string::npos);
    // Empty, zero, negative and non-numeric values all give 30. The first pass starts with 7 in
    // memory, so the reader must set the default itself and not just skip the bad value.
    for (const char* bad : {"", "0", "-3", "soon"}) {
        ASSERT_TRUE(
            plat::WriteFileAtomic(MailFile(), "[O_Email_Para]\r\nTimeout=" + std::string(bad) + "\r\n"));
        ReadMailSettings(Folder());
        EXPECT_EQ(Mail().Timeout, 30) << bad;
    }
}

} // namespace
