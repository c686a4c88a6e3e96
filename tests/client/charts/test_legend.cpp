// The legend beside the chart graphics: its lines and names for both legend kinds and run
// modes, its font sizes, its reset, and its picture.
#include "ChartsTestSupport.h"
#include "PictureCompare.h"
#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CentreNames.h"
#include "client/charts/DefaultLineColours.h"

#include <gtest/gtest.h>

namespace {

// Two sources of names are filled with different texts for the same codes, so a test can tell
// which one answered. The address book calls device 000123 "Pump house" and its A03 "Tank level";
// the centre lists call them "Centre pump" and "Centre tank".
class Legend : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        ASSERT_TRUE(
            AddDeviceBookEntry("000123", "Pump house", "WIFI", "111111", "222222", "127.0.0.1", "5000"));
        ASSERT_TRUE(AddDeviceBookEntry("000456", "Well", "WIFI", "111111", "222222", "127.0.0.1", "5001"));
        ASSERT_TRUE(AddChannelBookEntry("000123"));
        ASSERT_TRUE(
            ModifyChannelBookEntry({"000123", "A01:Inlet;A03:Tank level;", DefaultChannelList('D', 11),
                                    DefaultChannelList('P', 8), DefaultChannelList('O', 4)}));
        DeviceInfo centre{"000123", "Centre pump", "T1"};
        // Both entries carry the same identifier. The second points at type T2, which
        // g_DeviceTypes lacks, so a lookup that took it would find no channel names.
        g_NetDeviceList = {centre, {"000123", "Second entry", "T2"}};
        DeviceTypeDef type;
        type.m_enable[3] = 1;
        type.m_names[3] = "Centre tank";
        // Index 5 gets a name but no enable flag, which is how a disabled channel looks.
        type.m_names[5] = "Disabled";
        type.m_enable[DeviceTypeDef::DigitalBase + 21] = 1;
        type.m_names[DeviceTypeDef::DigitalBase + 21] = "K21";
        g_DeviceTypes = {{"T1", type}};
    }
};

TEST_F(Legend, ADeviceLegendNamesTheChannelsOfItsDevice) {
    CChartChInfoDisplay legend;
    legend.m_shownProfile = 2;
    legend.SetTitle(2, "000123");
    legend.SetItemText(2, 0, "A03");
    legend.SetItemText(2, 1, "U01");
    legend.SetItemText(2, 2, "NULL");
    legend.SetItemText(2, 3, "U07");
    legend.SetItemText(2, 4, "A01");
    EXPECT_EQ(legend.LineText(0), "Device ID : 000123");
    EXPECT_EQ(legend.LineText(1), "");
    EXPECT_EQ(legend.LineText(2), "Chart CH 1");
    EXPECT_EQ(legend.LineText(3), "Channel No. : A03");
    EXPECT_EQ(legend.LineText(4), "Channel Name : Tank level");
    EXPECT_EQ(legend.LineText(7), "Channel No. : U01");
    EXPECT_EQ(legend.LineText(8), "Channel Name : AC2");
    EXPECT_EQ(legend.LineText(11), "Channel No. : NULL");
    EXPECT_EQ(legend.LineText(12), "Channel Name : ");
    EXPECT_EQ(legend.LineText(16), "Channel Name : ");
    EXPECT_EQ(legend.LineText(20), "Channel Name : Inlet");
    EXPECT_EQ(legend.LineText(30), "Chart CH 8");
    EXPECT_EQ(legend.LineText(32), "Channel Name : ");
    // The first item is always looked up in the address book, a "U" code too.
    legend.SetItemText(2, 0, "U01");
    EXPECT_EQ(legend.LineText(4), "Channel Name : ");
    // In server run mode the further items come from the device type.
    g_Settings.RunMode = 0;
    legend.SetItemText(2, 4, "A03");
    EXPECT_EQ(legend.LineText(20), "Channel Name : Centre tank");
    EXPECT_EQ(legend.LineText(8), "Channel Name : AC2");
}

// Kind 1 swaps the roles: the title holds the channel and the items hold devices.
TEST_F(Legend, AChannelLegendNamesItsDevices) {
    CChartChInfoDisplay legend;
    legend.m_legendKinds[0] = 1;
    legend.SetTitle(0, "A03");
    legend.SetItemText(0, 0, "000456");
    legend.SetItemText(0, 1, "000123");
    EXPECT_EQ(legend.LineText(0), "Channel No. : A03");
    EXPECT_EQ(legend.LineText(3), "Device ID : 000456");
    EXPECT_EQ(legend.LineText(4), "Device Name : Well");
    EXPECT_EQ(legend.LineText(8), "Device Name : Pump house");
    g_Settings.RunMode = 0;
    // Nothing is set again after the mode changes, so names must be looked up when a line is asked
    // for and not stored with the item. 000456 is in the address book only and loses its name.
    EXPECT_EQ(legend.LineText(4), "Device Name : ");
    EXPECT_EQ(legend.LineText(8), "Device Name : Centre pump"); // the first entry decides
}

TEST_F(Legend, CentreChannelNamesOnlyForEnabledChannelsOfTheirKind) {
    EXPECT_EQ(GetCentreChannelName("000123", "A03"), "Centre tank");
    EXPECT_EQ(GetCentreChannelName("000123", "A05"), ""); // disabled
    // The number needs its leading zero; "A3" is not taken for A03.
    EXPECT_EQ(GetCentreChannelName("000123", "A3"), "");
    EXPECT_EQ(GetCentreChannelName("000123", "K21"), ""); // K21 and above are never named
    EXPECT_EQ(GetCentreChannelName("000999", "A03"), "");
    EXPECT_EQ(GetCentreChannelName("000123", ""), "");
    EXPECT_EQ(GetCentreDeviceName("000999"), "");
}

TEST_F(Legend, ResetEmptiesTheCurrentLiveProfileOnly) {
    CChartChInfoDisplay legend;
    CurrentLiveProfile = 3;
    // Profiles 3 and 4 get the same contents, so whatever the reset clears in one can be compared
    // with what stays in the other.
    for (int p : {3, 4}) {
        legend.SetTitle(p, "000123");
        legend.SetItemText(p, 5, "A03");
        legend.m_colours[static_cast<std::size_t>(p)][5] = plat::RGB(1, 2, 3);
        legend.m_textColours[static_cast<std::size_t>(p)] = plat::RGB(9, 9, 9);
    }
    legend.ResetCurrentProfile();
    // LineText reads the shown profile, while the reset works on CurrentLiveProfile. The two are
    // independent and have to be set separately.
    legend.m_shownProfile = 3;
    EXPECT_EQ(legend.LineText(0), "Device ID : ");
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(legend.LineText(4 * k + 3), "Channel No. : ");
    EXPECT_EQ(legend.m_colours[3], DefaultLineColours);
    EXPECT_EQ(legend.m_textColours[3], plat::RGB(255, 255, 255));
    EXPECT_EQ(legend.m_titles[4], "000123");
    EXPECT_EQ(legend.m_colours[4][5], plat::RGB(1, 2, 3));
}

TEST(LegendFonts, AdjustmentsByArea) {
    struct Case {
        int area, first, second;
    };
    // An area of 700000 still belongs to the step giving 12, and one pixel more gives 13, so upper
    // bounds are inclusive.
    for (const Case& c : {Case{5001, -3, -10}, Case{80000, -1, -2}, Case{160001, 6, 6}, Case{200001, 8, 8},
                          Case{400000, 9, 9}, Case{450000, 10, 10}, Case{600000, 11, 11},
                          Case{700000, 12, 12}, Case{700001, 13, 13}}) {
        // No case expects 99, so an output left unwritten shows up.
        int first = 99, second = 99;
        EXPECT_TRUE(LegendFontAdjustments(c.area, first, second));
        EXPECT_EQ(first, c.first) << c.area;
        EXPECT_EQ(second, c.second) << c.area;
    }
    // A refused area leaves both outputs as they were. The weighting catches a swap: 1 * 10 + 2 is
    // 12, swapped values would give 21.
    int first = 1, second = 2;
    EXPECT_FALSE(LegendFontAdjustments(5000, first, second));
    EXPECT_EQ(first * 10 + second, 12);
}

TEST_F(Legend, Picture) {
    CChartChInfoDisplay legend;
    legend.SetTitle(0, "000123");
    const char* items[] = {"A01", "A03", "U01", "NULL", "", "", "", ""};
    for (int k = 0; k < 8; ++k)
        legend.SetItemText(0, k, items[k]);
    QImage image = plat::CreateCompatibleBitmap(200, 400);
    {
        // The inner scope destroys the Dc before the image is read and compared.
        plat::Dc dc(&image);
        legend.PaintTo(dc, 200, 400);
    }
    EXPECT_EQ(legend.m_fontAdjust1, -1); // text height 11
    EXPECT_EQ(legend.m_lineHeight, 370 / 33);
    EXPECT_TRUE(MatchesReference(image, "legend"));
    // The control paints the same picture on screen.
    legend.resize(200, 400);
    // QImage's comparison includes the pixel format, so the grabbed picture is converted first.
    EXPECT_EQ(legend.grab().toImage().convertToFormat(QImage::Format_RGB32), image);
}

} // namespace
