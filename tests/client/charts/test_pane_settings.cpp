// Reading a pane's settings file: every key and default, the names from the address book and
// the pane names file, and the channel cofactor on ranges and limits.
#include "ChartsTestSupport.h"
#include "client/charts/ReadChartIni.h"
#include "platform/system/System.h"

#include <gtest/gtest.h>

namespace {

// Writes small settings files into a page's chart folder, reads them with ReadChartIni and checks
// both places the result goes: the pane's own m_setting and the shared ChartSlotConfig entry for
// that page and slot. The fixture works on page 3, so a test writes ChartN.ini and then reads page
// 3, slot N. Names are looked up outside the settings file, so address book entries and
// WindowName.ini must be in place before the read. The colour test at the end calls
// ParseColourText directly and needs no fixture.
class PaneSettings : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        ProfileDisplayModes[PageProfileEntry] = 1;
        // The path depends on the run mode, so it is fixed here under the fixture's mode; files
        // written later go to this folder even if a test changes the mode.
        m_chartFolder = ChartFolderPath(3);
        std::filesystem::create_directories(m_chartFolder);
    }
    // ASSERT_TRUE needs a function returning void and leaves just this helper, so after a failed
    // write the test is marked failed but its body goes on.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(plat::WriteFileAtomic(plat::JoinPath(m_chartFolder, name), text));
    }
    std::string m_chartFolder;
};

TEST_F(PaneSettings, TheFileLivesInTheProfilesChartFolder) {
    EXPECT_EQ(m_chartFolder, m_folder + "/Direct_Mode/ProfilePage_Two/ChartFolder3");
    g_Settings.RunMode = 0;
    EXPECT_EQ(ChartFolderPath(9), m_folder + "/Server_Mode/ProfilePage_Two/ChartFolder9");
}

TEST_F(PaneSettings, AMissingFileGivesTheDefaultsAndStyle0) {
    ChartWindow pane;
    // Values unlike the defaults show what the read touches: the alarm time goes from 99 to 20,
    // while the state keeps its 1.
    ChartSlotConfig[3][4].m_alarmTime = 99;
    ChartSlotConfig[3][4].m_alarmState = 1;
    ReadChartIni(pane, 3, 4);
    const ChartPaneSetting& s = pane.m_setting;
    EXPECT_EQ(s.m_chartStyle, 0);
    EXPECT_EQ(s.m_maxRange, 120);
    EXPECT_EQ(s.m_minRange, 0);
    // This default belongs to a missing file. A file that exists but lacks the key gives 0
    // instead, as MissingKeysTakeTheirDefaults checks.
    EXPECT_EQ(s.m_maxRangeEx, 3600);
    EXPECT_EQ(s.m_minRangeEx, 0);
    EXPECT_EQ(s.m_highLimit, 100);
    EXPECT_EQ(s.m_lowLimit, 20);
    EXPECT_EQ(s.m_highAlarmColour, plat::RGB(250, 0, 0));
    EXPECT_EQ(s.m_lowAlarmColour, plat::RGB(51, 107, 225));
    EXPECT_EQ(s.m_lineColour, plat::RGB(50, 205, 50));
    EXPECT_EQ(s.m_backColour, plat::RGB(255, 255, 255));
    // With no file the texts become the word NULL, not an empty string, so code that tests for an
    // unset channel has to compare with that word.
    for (const std::string* text : {&s.m_deviceId, &s.m_deviceName, &s.m_deviceType, &s.m_channelId,
                                    &s.m_channelName, &s.m_secondChannelId, &s.m_secondChannelName})
        EXPECT_EQ(*text, "NULL");
    const ChartSlot& slot = ChartSlotConfig[3][4];
    EXPECT_EQ(slot.m_chartStyle, 0);
    EXPECT_EQ(slot.m_highLimit, 100);
    EXPECT_EQ(slot.m_lowLimit, 20);
    EXPECT_EQ(slot.m_deviceId + slot.m_deviceName + slot.m_channelId + slot.m_channelName +
                  slot.m_secondChannelId + slot.m_secondChannelName,
              "NULLNULLNULLNULLNULLNULL");
    EXPECT_EQ(slot.m_alarmTime, 20);
    EXPECT_EQ(slot.m_alarmState, 1); // the live view's, never read from the file
}

TEST_F(PaneSettings, EveryKeyIsReadAndNamesComeFromTheAddressBook) {
    ASSERT_TRUE(AddDeviceBookEntry("000123", "Pump house", "WIFI", "111111", "222222", "127.0.0.1", "5000"));
    ASSERT_TRUE(AddChannelBookEntry("000123"));
    // A02 is left out on purpose of the list, so A03 stands second: the name has to be found by
    // its ID, not by its position.
    ASSERT_TRUE(ModifyChannelBookEntry({"000123", "A01:Inlet;A03:Tank level;A04:Wind dir;",
                                        DefaultChannelList('D', 11), DefaultChannelList('P', 8),
                                        DefaultChannelList('O', 4)}));
    // The names in the file differ from those in the book, so the checks below can tell which
    // source won. The numbers cover a fraction, a negative value, the word NULL and a style with
    // decimals.
    Write("Chart5.ini",
          "[Device]\r\nID=000123\r\nName=stale name\r\nType=K2\r\n"
          "[Channel]\r\nID=A03\r\nName=stale\r\n[ChannelEx]\r\nIDEX=A04\r\nNameEX=stale\r\n"
          "[Color]\r\nBackColor=010020030\r\nChannelColor=001002003\r\nH-AlarmColor=300256001x\r\n"
          "L-AlarmColor=004005\r\n"
          "[Y-Rangle]\r\nMaxRange=250.5\r\nMinRange=-10\r\nMaxRangeEx=360\r\nMinRangeEx=NULL\r\n"
          "[Alarm-Limit]\r\nHight=200\r\nLow=5.5\r\n[Chart-Style]\r\nStyle=103.7\r\n"
          "[Alarm-Time]\r\nTime=45\r\n");
    ChartWindow pane;
    ReadChartIni(pane, 3, 5);
    const ChartPaneSetting& s = pane.m_setting;
    EXPECT_EQ(s.m_deviceId, "000123");
    EXPECT_EQ(s.m_deviceName, "Pump house");
    EXPECT_EQ(s.m_deviceType, "K2");
    EXPECT_EQ(s.m_channelId, "A03");
    EXPECT_EQ(s.m_channelName, "Tank level");
    EXPECT_EQ(s.m_secondChannelId, "A04");
    EXPECT_EQ(s.m_secondChannelName, "Wind dir");
    EXPECT_EQ(s.m_backColour, plat::RGB(10, 20, 30));
    EXPECT_EQ(s.m_lineColour, plat::RGB(1, 2, 3));
    // 300 leaves 44 and 256 leaves 0, so the colour is 44, 0, 1; the trailing x is a tenth
    // character and is not looked at.
    EXPECT_EQ(s.m_highAlarmColour, plat::RGB(300 % 256, 0, 1)); // each part modulo 256, extra ignored
    // Six digits fill two parts, and the part with no digits left becomes 0.
    EXPECT_EQ(s.m_lowAlarmColour, plat::RGB(4, 5, 0));
    EXPECT_EQ(s.m_maxRange, 250.5);
    EXPECT_EQ(s.m_minRange, -10);
    EXPECT_EQ(s.m_maxRangeEx, 360);
    EXPECT_EQ(s.m_minRangeEx, 0);
    EXPECT_EQ(s.m_highLimit, 200);
    EXPECT_EQ(s.m_lowLimit, 5.5);
    // The style is cut to a whole number, not rounded: 103.7 gives 103, not 104.
    EXPECT_EQ(s.m_chartStyle, 103);
    EXPECT_EQ(s.m_alarmTime, 45);
    const ChartSlot& slot = ChartSlotConfig[3][5];
    EXPECT_EQ(slot.m_chartStyle, 103);
    EXPECT_EQ(slot.m_deviceName, "Pump house");
    EXPECT_EQ(slot.m_channelName, "Tank level");
    EXPECT_EQ(slot.m_secondChannelName, "Wind dir");
    EXPECT_EQ(slot.m_alarmTime, 45);
}

TEST_F(PaneSettings, MissingKeysTakeTheirDefaults) {
    Write("Chart0.ini", "[Device]\r\nID=000999\r\n");
    ChartWindow pane;
    ReadChartIni(pane, 3, 0);
    const ChartPaneSetting& s = pane.m_setting;
    EXPECT_EQ(s.m_deviceName, ""); // not in the address book
    // The default differs from the missing-file case, where the type is the word NULL.
    EXPECT_EQ(s.m_deviceType, "0");
    EXPECT_EQ(s.m_channelId, "NULL");
    EXPECT_EQ(s.m_backColour, plat::RGB(255, 255, 255));
    EXPECT_EQ(s.m_lineColour, plat::RGB(50, 205, 50));
    EXPECT_EQ(s.m_highAlarmColour, plat::RGB(250, 0, 0));
    EXPECT_EQ(s.m_lowAlarmColour, plat::RGB(51, 107, 225));
    EXPECT_EQ(s.m_maxRange, 120);
    EXPECT_EQ(s.m_maxRangeEx, 0); // "NULL" reads as 0
    EXPECT_EQ(s.m_highLimit, 100);
    EXPECT_EQ(s.m_lowLimit, 20);
    EXPECT_EQ(s.m_chartStyle, 0);
    EXPECT_EQ(s.m_alarmTime, 20);
}

TEST_F(PaneSettings, APaneNameWinsUnlessItIsEmpty) {
    Write("Chart2.ini", "[Channel]\r\nID=A03\r\n");
    // Sections carry the slot number in two digits, so slot 2 reads [WindowNo02]. Slot 3 has a
    // section whose name is empty, which does not count as a pane name.
    Write("WindowName.ini", "[WindowNo02]\r\nName=North tank\r\n[WindowNo03]\r\nName=\r\n");
    ChartWindow two, three;
    ReadChartIni(two, 3, 2);
    EXPECT_EQ(two.m_setting.m_channelName, "North tank");
    EXPECT_EQ(ChartSlotConfig[3][2].m_channelName, "North tank");
    Write("Chart3.ini", "[Channel]\r\nID=A03\r\n");
    ReadChartIni(three, 3, 3);
    EXPECT_EQ(three.m_setting.m_channelName, "");
}

TEST_F(PaneSettings, TheCofactorScalesThePaneButNotTheStoredLimits) {
    Write("Chart1.ini",
          "[Device]\r\nID=000123\r\n[Channel]\r\nID=A03\r\n[Y-Rangle]\r\nMaxRange=12\r\nMinRange=1\r\n"
          "[Alarm-Limit]\r\nHight=10\r\nLow=2\r\n");
    // The four numbers are what the pane should hold with the cofactor switched on; switched off,
    // it should hold the file's 12, 1, 10 and 2.
    struct Case {
        const char* op;
        const char* factor;
        double max, min, high, low;
    };
    // Multiplying by 1/4 turns 12, 1, 10 and 2 into 3, 0.25, 2.5 and 0.5. A fraction over zero and
    // the operator "-" change nothing, so those rows repeat the file's numbers.
    for (const Case& c : {Case{"*", "10", 120, 10, 100, 20}, Case{"+", "5", 17, 6, 15, 7},
                          Case{"*", "1/4", 3, 0.25, 2.5, 0.5}, Case{"*", "1/0", 12, 1, 10, 2},
                          Case{"-", "5", 12, 1, 10, 2}}) {
        ChannelCofactor cofactor;
        cofactor.m_deviceId = "000123";
        // Index 3 belongs to A03, the channel named in the file.
        cofactor.m_analogOps[3] = c.op;
        cofactor.m_analogFactors[3] = c.factor;
        ChannelCofactorMap["000123"] = cofactor;
        for (std::uint8_t on : {0, 1}) {
            CofactorDisplayEnabled = on;
            // A new pane for each read keeps one round's scaled numbers out of the next.
            ChartWindow pane;
            ReadChartIni(pane, 3, 1);
            const ChartPaneSetting& s = pane.m_setting;
            EXPECT_EQ(s.m_maxRange, on ? c.max : 12) << c.op << c.factor;
            EXPECT_EQ(s.m_minRange, on ? c.min : 1) << c.op << c.factor;
            EXPECT_EQ(s.m_highLimit, on ? c.high : 10) << c.op << c.factor;
            EXPECT_EQ(s.m_lowLimit, on ? c.low : 2) << c.op << c.factor;
            // The shared slot keeps the file's unscaled limits whether the switch is on or off, so
            // a reader of the slot must not take them for the pane's scaled ones.
            EXPECT_EQ(ChartSlotConfig[3][1].m_highLimit, 10);
            EXPECT_EQ(ChartSlotConfig[3][1].m_lowLimit, 2);
        }
    }
}

TEST(PaneColours, NineDigitTexts) {
    EXPECT_EQ(ParseColourText("050205050"), plat::RGB(50, 205, 50));
    // Ten digits: the parts are 250, 000 and 000, and the last digit is left over.
    EXPECT_EQ(ParseColourText("2500000000"), plat::RGB(250, 0, 0));
    EXPECT_EQ(ParseColourText("255"), plat::RGB(255, 0, 0));
    EXPECT_EQ(ParseColourText(""), plat::RGB(0, 0, 0));
    // The text is cut by position, three characters a part, so letters in one part give 0 there
    // and do not shift the 128 out of the middle.
    EXPECT_EQ(ParseColourText("abc128def"), plat::RGB(0, 128, 0));
}

} // namespace
