// The readable form of batch rows and the .cfg file both setup tools read and write.
#include "platform/system/System.h"
#include "setup/common/BatchCfgFile.h"
#include "setup/common/BatchCommandText.h"
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>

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
        const CommandDescription d = DescribeCommand(c.command, "Device ID:");
        EXPECT_EQ(d.object, c.object) << c.command;
        EXPECT_EQ(d.parameters, c.parameters) << c.command;
    }
    EXPECT_EQ(DescribeCommand("#ST:000123#").object, "Station ID");
    const CommandDescription pwd = DescribeCommand("#PS:471302,520617#");
    EXPECT_EQ(MaskedParameters("#PS:471302,520617#", pwd), "******   ,   ******");
    const CommandDescription led = DescribeCommand("#DPS1:02#");
    EXPECT_EQ(MaskedParameters("#DPS1:02#", led), led.parameters) << "an LED row holds no password";
}

TEST(BatchFiles, ACfgFileRoundTripsWithItsPasswordsSealed) {
    ProgramFolder folder;
    const std::string path = folder.File("Tool.cfg");
    const std::vector<BatchCfgRow> rows = {
        {11003, "QWBTRF#PS:111111,222222#"}, {11005, "QWBTRF#SA:1#"}, {12001, "QWBTRF#AD01:01,0,a&b<c#"}};
    ASSERT_TRUE(WriteBatchCfg(path, rows, 0));
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(path, bytes));
    EXPECT_EQ(bytes.find("111111"), std::string::npos) << "no password in clear";
    EXPECT_NE(bytes.find("<DATALOG_SETUP>"), std::string::npos);
    EXPECT_NE(bytes.find("Command=\"QWBTRF#SA:1#\" COM=\"11005\""), std::string::npos);
    BatchCfgContents contents;
    ASSERT_TRUE(ReadBatchCfg(path, contents));
    EXPECT_EQ(contents.recordsRead, 3);
    EXPECT_EQ(contents.commands.at(11003), "QWBTRF#PS:111111,222222#");
    EXPECT_EQ(contents.commands.at(12001), "QWBTRF#AD01:01,0,a&b<c#");

    // A file of the earlier tools, passwords in clear and other attribute names, reads by position.
    ASSERT_TRUE(plat::WriteFileAtomic(path,
                                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<DATALOG_SETUP>\r\n"
                                      "<Records A=\"0\" B=\"QWBTRF#PS:333333,444444#\" C=\"11003\" />\r\n"
                                      "<Records A=\"1\" B=\"QWBTRF#PS:sealed1:broken\" C=\"11004\" />\r\n"
                                      "</DATALOG_SETUP>\r\n"));
    ASSERT_TRUE(ReadBatchCfg(path, contents));
    EXPECT_EQ(contents.commands.at(11003), "QWBTRF#PS:333333,444444#");
    ASSERT_TRUE(plat::WriteFileAtomic(path, "<?xml version=\"1.0\"?><DATALOG_SETUP><Records A=\"0\" "
                                            "B=\"sealed1:AAAA\" C=\"11003\" /></DATALOG_SETUP>"));
    ASSERT_TRUE(ReadBatchCfg(path, contents));
    EXPECT_TRUE(contents.commands.empty());
    EXPECT_EQ(contents.sealedUnreadable, 1) << "a value sealed for another user is left out";
    EXPECT_FALSE(ReadBatchCfg(folder.File("none.cfg"), contents));
}
