// The readable form of batch rows and the .cfg file both setup tools read and write.
#include "platform/system/System.h"
#include "setup/common/BatchCfgFile.h"
#include "setup/common/BatchCommandText.h"
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <limits>

// The digits in a command's key go into the object's name, so DPS3 becomes "LED 3" and AD03
// "Analog Channel 03". Coded values become words, as SA:2 becomes "15 Minute", while others are
// copied, with the commas between them set in spaces.
TEST(BatchFiles, CommandsAreDescribedByTheFirstRuleThatHolds) {
    struct Case {
        const char* command;
        const char* object;
        const char* parameters;
    };
    const Case cases[] = {
        {"#ST:000123#", "Device ID", "000123"},
        {"#PS:471302,520617#", "Password", "471302   ,   520617"},
        {"#DPS3:19#", "LED 3", "P08"},
        {"#TM:2401011200#", "Date / Time", "2401011200"},
        {"#SA:2#", "Data Logging Interval", "15 Minute"},
        {"#SD1:11,1,2#", "GPRS Upload Setup", "24 Hour   ,    Packet Data   ,     Record Count: 2"},
        {"#AD03:04,1,80.00,10.00,0030,90.00,5.000#", "Analog Channel 03",
         "04   ,   1   ,   80.00   ,   10.00   ,   0030   ,   90.00   ,   5.000"},
        {"#BTM2:0030#", "Relay2", "Alarm Triggered Delay Time( Seconds ):0030"},
        {"#O1:1#", "Relay1", "On"},
        {"#CO2:00000030#", "Relay2", "Associated Alarms: 00000030"},
        {"#SMAR:007#", "MODBUS Address", "007"},
        {"#DI02:3,0030#", "DI02", "3   ,   0030"}};
    for (const Case& c : cases) {
        // The second argument is the caption used for the ST command and appears without its
        // colon; the other commands do not depend on it.
        const CommandDescription d = DescribeCommand(c.command, "Device ID:");
        EXPECT_EQ(d.object, c.object) << c.command;
        EXPECT_EQ(d.parameters, c.parameters) << c.command;
    }
    // Without a caption the same command falls back to "Station ID".
    EXPECT_EQ(DescribeCommand("#ST:000123#").object, "Station ID");
    const CommandDescription pwd = DescribeCommand("#PS:471302,520617#");
    // Each password is replaced by asterisks while the separator stays, so the row keeps its
    // shape.
    EXPECT_EQ(MaskedParameters("#PS:471302,520617#", pwd), "******   ,   ******");
    const CommandDescription led = DescribeCommand("#DPS1:02#");
    EXPECT_EQ(MaskedParameters("#DPS1:02#", led), led.parameters) << "an LED row holds no password";
}

TEST(BatchFiles, ACfgFileRoundTripsInPlainTextOtherInstallationsRead) {
    ProgramFolder folder;
    const std::string path = folder.File("Tool.cfg");
    // The number is the command id, stored as COM; the text keeps what stands before the first
    // "#". The last row holds "&" and "<", which XML has to escape. It is therefore checked
    // through the read below and not among the plain byte patterns.
    const std::vector<BatchCfgRow> rows = {{11002, "520617#ST:123456#"},
                                           {11003, "QWBTRF#PS:111111,222222#"},
                                           {11005, "QWBTRF#SA:1#"},
                                           {12001, "QWBTRF#AD01:01,0,a&b<c#"}};
    ASSERT_TRUE(WriteBatchCfg(path, rows, 0));
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(path, bytes));
    EXPECT_EQ(bytes.find(plat::SealedPrefix), std::string::npos) << bytes;
    for (const char* plain :
         {"Command=\"520617#ST:123456#\" COM=\"11002\"", "Command=\"QWBTRF#PS:111111,222222#\" COM=\"11003\"",
          "Command=\"QWBTRF#SA:1#\" COM=\"11005\""})
        EXPECT_NE(bytes.find(plain), std::string::npos) << plain << "\n" << bytes;
    EXPECT_NE(bytes.find("<DATALOG_SETUP>"), std::string::npos);
    BatchCfgContents contents;
    ASSERT_TRUE(ReadBatchCfg(path, contents));
    EXPECT_EQ(contents.recordsRead, 4);
    EXPECT_EQ(contents.commands.at(11003), "QWBTRF#PS:111111,222222#");
    EXPECT_EQ(contents.commands.at(12001), "QWBTRF#AD01:01,0,a&b<c#");

    // Other attribute names read by position; a row sealed by the previous version of this
    // program reads back for its user.
    const std::string sealed = plat::SealSecret("QWBTRF#PS:555555,666666#");
    ASSERT_TRUE(plat::IsSealed(sealed));
    // The second attribute is taken as the command and the third as the id, whatever they are
    // called. The sealed row stands between two plain ones, so one file may mix both forms.
    ASSERT_TRUE(
        plat::WriteFileAtomic(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<DATALOG_SETUP>\r\n"
                                    "<Records A=\"0\" B=\"QWBTRF#PS:333333,444444#\" C=\"11003\" />\r\n"
                                    "<Records A=\"1\" B=\"" +
                                        sealed +
                                        "\" C=\"11007\" />\r\n"
                                        "<Records A=\"2\" B=\"QWBTRF#SA:2#\" C=\"11005\" />\r\n"
                                        "</DATALOG_SETUP>\r\n"));
    ASSERT_TRUE(ReadBatchCfg(path, contents));
    // The same contents object is read into again: 11003 must now hold the new passwords and not
    // those of the first read.
    EXPECT_EQ(contents.commands.at(11003), "QWBTRF#PS:333333,444444#");
    EXPECT_EQ(contents.commands.at(11007), "QWBTRF#PS:555555,666666#");
    EXPECT_EQ(contents.commands.at(11005), "QWBTRF#SA:2#");
    ASSERT_TRUE(plat::WriteFileAtomic(path, "<?xml version=\"1.0\"?><DATALOG_SETUP><Records A=\"0\" "
                                            "B=\"sealed1:AAAA\" C=\"11003\" /></DATALOG_SETUP>"));
    // A sealed value that cannot be opened does not fail the read. The row is dropped and counted,
    // and the empty map also shows that the previous rows were cleared.
    ASSERT_TRUE(ReadBatchCfg(path, contents));
    EXPECT_TRUE(contents.commands.empty());
    EXPECT_EQ(contents.sealedUnreadable, 1) << "a value sealed for another user is left out";
    EXPECT_TRUE(contents.refusal.empty());
    EXPECT_FALSE(ReadBatchCfg(folder.File("none.cfg"), contents));
    // A missing file fails without a refusal text, which lets a caller tell it from a file that
    // was read and turned down.
    EXPECT_TRUE(contents.refusal.empty());
}

// The rows before and after the bad one are valid, yet neither may survive: a caller gets the
// complete file or nothing, with recordsRead at 0 as well.
TEST(BatchFiles, AFileWithAnIdNoCommandHasIsRefusedWhole) {
    struct Case {
        const char* idAttribute; // the third attribute of the second row, or none
        const char* told;
    };
    // The first three values lie outside a 32-bit int, two of them by exactly one, so a conversion
    // that wraps round or clamps would show. Signs, spaces, letters and hexadecimal are refused
    // too, even where a lenient conversion would find a number.
    const Case cases[] = {
        {" C=\"99999999999999999999\"", "row 2 has the command id \"99999999999999999999\""},
        {" C=\"-2147483649\"", "row 2 has the command id \"-2147483649\""},
        {" C=\"2147483648\"", "row 2 has the command id \"2147483648\""},
        {" C=\"\"", "row 2 has no command id"},
        {"", "row 2 has no command id"},
        {" C=\"12x\"", "row 2 has the command id \"12x\""},
        {" C=\" 11005\"", "row 2 has the command id \" 11005\""},
        {" C=\"+11005\"", "row 2 has the command id \"+11005\""},
        {" C=\"0x10\"", "row 2 has the command id \"0x10\""},
        // Numbers no command of the tools has: the ids are one to five digits.
        {" C=\"-5\"", "row 2 has the command id \"-5\""},
        {" C=\"0\"", "row 2 has the command id \"0\""},
        {" C=\"100000\"", "row 2 has the command id \"100000\""},
        {" C=\"2147483647\"", "row 2 has the command id \"2147483647\""},
    };
    for (const Case& c : cases) {
        // Rows are counted from 1 in the message, so the bad one is row 2 although its first
        // attribute says 1. An empty idAttribute leaves that row with two attributes.
        const std::string text = std::string("<?xml version=\"1.0\"?><DATALOG_SETUP>"
                                             "<Records A=\"0\" B=\"QWBTRF#SA:1#\" C=\"11005\" />"
                                             "<Records A=\"1\" B=\"QWBTRF#SA:2#\"") +
                                 c.idAttribute +
                                 " /><Records A=\"2\" B=\"QWBTRF#SA:3#\" C=\"11006\" /></DATALOG_SETUP>";
        BatchCfgContents contents;
        EXPECT_FALSE(ReadBatchCfgText(text, contents)) << c.idAttribute;
        EXPECT_NE(contents.refusal.find(c.told), std::string::npos) << contents.refusal;
        EXPECT_TRUE(contents.commands.empty()) << "nothing of a refused file is kept: " << c.idAttribute;
        EXPECT_EQ(contents.recordsRead, 0);
    }
    BatchCfgContents contents;
    // 1 and 99999 are the ends of the accepted range. "011005" has six characters but is accepted
    // as 11005, so the limit applies to the value and not to the length of the text.
    ASSERT_TRUE(ReadBatchCfgText("<DATALOG_SETUP><Records A=\"0\" B=\"x\" C=\"99999\" />"
                                 "<Records A=\"1\" B=\"y\" C=\"1\" /><Records A=\"2\" B=\"z\" C=\"011005\" />"
                                 "</DATALOG_SETUP>",
                                 contents));
    EXPECT_EQ(contents.commands, (std::map<int, std::string>{{1, "y"}, {11005, "z"}, {99999, "x"}}));
}
