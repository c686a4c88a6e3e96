// The pointer over the live view's split screen: LED tooltips, pane tooltips sent once, the
// zoom of a pane, alarm acknowledgement and dragging a pane with its follow timer.
#include "LiveTestSupport.h"

namespace {

using namespace livetest;
using D = CLiveDataDlg;

// Puts profile 0 into split mode with a chart-mode file of its own. A test picks the layout with
// Style() and then aims mouse events at points taken from the page's own rectangles, so it does
// not depend on fixed pixel positions.
class Pointer : public LiveFixture {
protected:
    void SetUp() override {
        LiveFixture::SetUp();
        SetLiveModes(ModeNone);
        ProfileDisplayModes[0] = ModeSplit;
        WriteProfileFile("ChartMode.ini", "[Mode0]\r\nChart_Mode=0\r\n");
    }
    // Writes the style first, because the commands and the paint that follow have to work from the
    // new file. Paint() comes last so that PaneRect() and LedRowRect() describe the new layout
    // when the test asks for a point.
    void Style(const std::string& style) {
        WriteProfileFile("ChartSetup.ini", "[PageStyle]\r\nPage0=" + style + "\r\n");
        Command(5);
        Command(7);
        Paint();
    }
    QPoint PaneCentre(int pane) {
        const plat::Rect& r = Page().PaneRect(pane);
        return QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
    }
    // Three pixels inside the row's top left corner, which leaves room for a test to move one
    // pixel further and still be on the same row.
    QPoint LedPoint(int row) {
        const plat::Rect r = Page().LedRowRect(row);
        return QPoint(r.left + 3, r.top + 3);
    }
};

TEST_F(Pointer, LedTipsAsATable) {
    Style("2");
    struct Case {
        const char* name;
        int runMode;
        int channelType;
        // For run mode 0 the time field holds date and time together and the date field stays
        // empty; for run mode 1 they are separate.
        std::string alarm, time, date;
        std::string tip;
    };
    // The tip counts rows from 1, so row 3 reads "LED NO. : 4". Run mode 1 turns 07-03-2014 into
    // 07/03/2014 only when a time is there too; without one the date shows as 07032014. Run mode 0
    // reorders 2014-03-07 to 07/03/2014. The alarm line appears for channel type 1 in run mode 1
    // but for type 0 in run mode 0, with "0" as Open/Loss, "1" as Close/Resume and "-1" as blank.
    const Case cases[] = {
        {"direct, digital", 1, 1, "0", "12:30:05", "07-03-2014",
         "\nLED NO. : 4\nAlarm Type : Open/Loss\n\nChannel Value : 1\nChannel No. : D01\nChannel Name : "
         "Door\n"
         "Upload Date : 07/03/2014\nUpload Time : 12:30:05\n\nDevice ID : 100001\nDevice Name : Boiler "
         "house\n"},
        {"direct, digital, no time yet", 1, 1, "-1", "", "",
         "\nLED NO. : 4\nAlarm Type : \n\nChannel Value : 1\nChannel No. : D01\nChannel Name : Door\n"
         "Upload Date : \nUpload Time : \n\nDevice ID : 100001\nDevice Name : Boiler house\n"},
        {"direct, relay", 1, 2, "1", "12:30:05", "07-03-2014",
         "\nLED NO. : 4\nChannel Value : 1\nChannel No. : D01\nChannel Name : Door\nUpload Date : "
         "07/03/2014\n"
         "Upload Time : 12:30:05\n\nDevice ID : 100001\nDevice Name : Boiler house\n"},
        {"direct, date without time", 1, 2, "1", "", "07-03-2014",
         "\nLED NO. : 4\nChannel Value : 1\nChannel No. : D01\nChannel Name : Door\nUpload Date : 07032014\n"
         "Upload Time : \n\nDevice ID : 100001\nDevice Name : Boiler house\n"},
        {"server, not set", 0, 0, "1", "2014-03-07 12:30:05", "",
         "\nLED NO. : 4\nAlarm Type : Close/Resume\n\nChannel Value : 1\nChannel No.: D01\nChannel Name : "
         "Door\n"
         "Upload Date : 07/03/2014\nUpload Time : 12:30:05\n\nDevice ID : 100001\nDevice Name : Boiler "
         "house\n"},
        {"server, digital", 0, 1, "1", "2014-03-07 12:30:05", "",
         "\nLED NO. : 4\n\nChannel Value : 1\nChannel No.: D01\nChannel Name : Door\nUpload Date : "
         "07/03/2014\n"
         "Upload Time : 12:30:05\n\nDevice ID : 100001\nDevice Name : Boiler house\n"},
        {"other run mode", 5, 1, "1", "12:30:05", "07-03-2014", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Settings.RunMode = c.runMode;
        // A reference into the global table, rewritten for each case without a repaint, so the tip
        // has to be built from the table at the moment of the move.
        LedCellConfig& led = LedCellTable[0][3];
        led.m_deviceId = "100001";
        led.m_deviceName = "Boiler house";
        led.m_channelId = "D01";
        led.m_channelName = "Door";
        led.m_channelType = c.channelType;
        led.m_channelAlarm = c.alarm;
        led.m_value = "1";
        led.m_time = c.time;
        led.m_date = c.date;
        Page().OnMouseMove(LedPoint(3), false);
        EXPECT_EQ(Page().PaneTipText(), c.tip);
        EXPECT_EQ(Page().toolTip().toStdString(), c.tip);
    }
}

TEST_F(Pointer, ATipThatDoesNotChangeIsSentOnce) {
    Style("2");
    LedCellTable[0][1].m_channelAlarm = "0";
    Page().OnMouseMove(LedPoint(1), false);
    const std::string tip = Page().PaneTipText();
    // An empty tip here would let the comparison below pass without proving anything.
    ASSERT_FALSE(tip.empty());
    // Plants a foreign text in the widget. If the page sent its tip again for the same row, this
    // text would be overwritten.
    Page().setToolTip(QStringLiteral("changed elsewhere"));
    Page().OnMouseMove(LedPoint(1) + QPoint(1, 1), false);
    EXPECT_EQ(Page().toolTip().toStdString(), "changed elsewhere"); // not sent again
    Page().OnMouseMove(PaneCentre(0), false);
    EXPECT_EQ(Page().PaneTipText(), ""); // no point there
    EXPECT_EQ(Page().ActivePane(), 0);
}

TEST_F(Pointer, ZoomAPaneAndBackAsATable) {
    struct Case {
        std::string style;
        int pane;
        int zoomAfterDouble;
        int shown; // the pane laid out over the whole area
    };
    // Style "1" is the odd one: its single pane fills the area already, so the double-click still
    // sets the flag to 1 but there is no way back to check.
    const Case cases[] = {{"3", 5, 1, 5}, {"2", 2, 1, 2}, {"1", 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Drops the page so that no pane state from the previous case carries over into this one.
        m_page.reset();
        Style(c.style);
        const QPoint target = PaneCentre(c.pane);
        // A right double-click comes after a right click on the same spot.
        Page().OnRButtonDown(target);
        Page().OnRButtonDblClk(target);
        EXPECT_EQ(LiveZoomFlags[0], c.zoomAfterDouble);
        // The rectangles are compared after a paint, since that is when the zoomed layout is in
        // place.
        Paint();
        EXPECT_EQ(Page().PaneRect(c.shown), Page().PaneArea());
        if (c.style != "1") {
            EXPECT_EQ(Page().ZoomedPane(), c.pane);
            // One right click shows them all again.
            Page().OnRButtonDown(Page().PaneRect(c.shown).ToQRect().center());
            EXPECT_EQ(LiveZoomFlags[0], -1);
            Paint();
            EXPECT_NE(Page().PaneRect(0), Page().PaneArea());
        }
    }
}

// The profile button shows picture 213 while a pane or an LED row of the profile still alarms, and
// 191 once both are acknowledged. Clearing them one after the other proves that the button looks
// at both sources.
TEST_F(Pointer, RightClickAcknowledgesPaneAndLedAlarms) {
    Style("2");
    ChartSlotConfig[0][1].m_alarmState = 1;
    LedCellConfig& led = LedCellTable[0][2];
    led.m_channelType = LedCellConfig::DigitalInput;
    led.m_lampState = LedCellConfig::Alarm;
    // The alarm states were written straight into the tables, so the button has to be told to look
    // at them.
    Page().UpdateProfileButtons(0);
    EXPECT_EQ(Page().ProfileButtonPicture(0), 213);
    Page().OnRButtonDown(PaneCentre(1));
    EXPECT_EQ(ChartSlotConfig[0][1].m_alarmState, 0);
    EXPECT_EQ(Page().ProfileButtonPicture(0), 213); // the LED row still alarms
    Page().OnRButtonDown(LedPoint(2));
    EXPECT_EQ(led.m_lampState, LedCellConfig::Acknowledged);
    EXPECT_EQ(Page().ProfileButtonPicture(0), 191);
    // A relay row is not acknowledged.
    LedCellTable[0][3].m_channelType = LedCellConfig::RelayOutput;
    LedCellTable[0][3].m_lampState = LedCellConfig::Alarm;
    Page().OnRButtonDown(LedPoint(3));
    EXPECT_EQ(LedCellTable[0][3].m_lampState, LedCellConfig::Alarm);
}

TEST_F(Pointer, ADraggedPaneStopsFollowingFor20Seconds) {
    WriteProfileFile("ChartFolder0/Chart0.ini",
                     "[Device]\r\nID=100001\r\n[Channel]\r\nID=A01\r\n[Chart-Style]\r\nStyle=101\r\n");
    // One point per second, from 10:00:00 for i = 0 to 10:06:39 for i = 399, all with the device
    // ID named in the chart file above.
    for (int i = 0; i < 400; ++i) {
        TimeData point;
        point.m_value = std::to_string(i);
        point.m_deviceId = "100001";
        char time[16];
        std::snprintf(time, sizeof time, "10:%02d:%02d", i / 60, i % 60);
        point.m_time = time;
        point.m_date = "05-03-2024";
        LivePaneData[0][0].push_back(point);
    }
    Style("2");
    // Following is the starting state; without this check the drag below could appear to stop
    // something that was already off.
    ASSERT_TRUE(Page().PaneFollows(0));
    const QPoint start = PaneCentre(0);
    Page().OnLButtonDown(start);
    Page().OnMouseMove(start + QPoint(10, 0), true);
    EXPECT_FALSE(Page().PaneFollows(0));
    EXPECT_TRUE(Page().HasTimer(0));
    Page().OnLButtonUp(start + QPoint(10, 0));
    // Calls the timer handler directly instead of waiting out the 20 seconds. Following must
    // resume and the timer must be gone afterwards.
    Page().OnTimer(0);
    EXPECT_TRUE(Page().PaneFollows(0));
    EXPECT_FALSE(Page().HasTimer(0));
    // Without the button held a move only sets the tip.
    Page().OnMouseMove(start + QPoint(30, 0), false);
    EXPECT_TRUE(Page().PaneFollows(0));
}

} // namespace
