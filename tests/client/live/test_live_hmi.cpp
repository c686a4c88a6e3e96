// The live view's HMI pages: the element intake and its alarm rules as a table, a page's alarm
// on its profile button, the right click that acknowledges or opens the channel pop-ups (their
// texts as a table, and no pointer left to a closed one), relay commands on relay lamps and
// their results, and leaving HMI mode.
#include "LiveTestSupport.h"

#include "client/hmi/CDrawElement.h"
#include "client/link/RelayCommandSender.h"
#include "client/live/CInforDlg.h"
#include "client/live/CSelectPatternDlg.h"
#include "client/live/CWindProInfoDlg.h"

#include <QLabel>
#include <QScreen>

namespace {

using namespace livetest;
using D = CLiveDataDlg;

// The values go to CreateHmiElement as plain ints, so they must equal the kind numbers the editor
// itself uses. In these tests Temperature stands for an analog channel, Wind for a pair of analog
// channels, Lamp for a digital input, Text for a pulse counter and RelayLamp for a relay output.
enum Kind { Text = 1, Lamp = 2, Curve = 6, Temperature = 8, Wind = 9, RelayLamp = 16 };

// Every test starts with one logger in both books and profile 0 in HMI mode, then puts its own
// elements on the still empty page. Records sent to the page find an element by its device and
// channel.
class Hmi : public LiveFixture {
protected:
    // The order matters: the books and the mode file must be in place before the commands go to
    // the page, since the page takes its profile's mode from Chart_Mode.
    void SetUp() override {
        LiveFixture::SetUp();
        // The setup password stored here comes back as the first part of the command text in the
        // relay test, so the two must be changed together.
        ASSERT_TRUE(
            AddDeviceBookEntry("100001", "Boiler house", "WIFI", "520617", "471302", "127.0.0.1", "5101"));
        ASSERT_TRUE(AddChannelBookEntry("100001"));
        WriteProfileFile("ChartMode.ini", "[Mode0]\r\nChart_Mode=1\r\n");
        Command(5);
        Command(7);
        Paint();
    }
    // An element of the kind on the current page, bound to the logger's channel.
    CDrawElement& Add(int kind, const std::string& channel, int x = 100, int y = 100) {
        // The page keeps the element and the caller only gets a reference, so the tests call this
        // again after each ClearHmiPage instead of reusing an old one.
        CDrawElement* e = Page().HmiEditor().CreateHmiElement(kind, x, y);
        EXPECT_NE(e, nullptr);
        e->m_deviceId = "100001";
        e->m_channel = channel;
        e->m_alarmSoundSeconds = 0;
        return *e;
    }
    // The middle of the element's rectangle, so a click there hits the element whatever size its
    // kind has.
    QPoint Centre(const CDrawElement& e) {
        return QPoint((e.m_startX + e.m_endX) / 2, (e.m_startY + e.m_endY) / 2);
    }
};

// Each row builds a page with a single element, sends it one record and checks four results: the
// points stored, the alarm state, the lamp state and the queued mail.
TEST_F(Hmi, ElementIntakeAsATable) {
    struct Case {
        const char* name;
        int kind;
        std::string channel, channelEx;
        double high, low;
        // For a digital channel this picks the level that alarms: 1 alarms on "1" (close), 0 on
        // "0" (open). The analog rows leave it at 0.
        int alarmType;
        // The relay text holds one character per output: with "01", O01 reads "0" and gives lamp
        // state 1, while O02 reads "1" and gives lamp state 2. A "9" stores no point and sets the
        // lamp to 0.
        std::string analog1, analog2, digital, pulse, relay;
        std::size_t points;
        std::string value, secondValue;
        // Analog kinds write only the alarm state (0 normal, 1 high, 2 low), digital and relay
        // kinds only the lamp state. An expected 7 means the intake left that field alone.
        int alarmState, lampState;
        std::string alarmLine;
    };
    // The high limit is tested before the low one: with high 20 and low 100, a reading of 50
    // breaks both and is reported as high. The low limit is inclusive, as 20 against 20 alarms. A
    // reading of 99999 counts as missing and stores nothing, and for wind one missing channel
    // drops the whole point. Limits are printed with four significant digits (100.0, 20.00), the
    // reading as it was received.
    const Case cases[] = {
        {"analog normal", Temperature, "A01", "", 100, 20, 0, "50", "", "", "", "", 1, "50", "", 0, 7, ""},
        {"analog high", Temperature, "A01", "", 100, 20, 0, "105.2", "", "", "", "", 1, "105.2", "", 1, 7,
         "Channel: A01, High Level Alarm, 105.2 higher 100.0"},
        {"analog high wins", Temperature, "A01", "", 20, 100, 0, "50", "", "", "", "", 1, "50", "", 1, 7,
         "Channel: A01, High Level Alarm, 50 higher 20.00"},
        {"analog low", Temperature, "A01", "", 100, 20, 0, "20", "", "", "", "", 1, "20", "", 2, 7,
         "Channel: A01, Low Level Alarm, 20 lower 20.00"},
        {"analog missing", Temperature, "A01", "", 100, 20, 0, "99999", "", "", "", "", 0, "", "", 7, 7, ""},
        {"wind high, no text", Wind, "A01", "A02", 10, 0, 0, "15", "270", "", "", "", 1, "15", "270", 1, 7,
         ""},
        {"wind without direction", Wind, "A01", "A02", 10, 0, 0, "15", "99999", "", "", "", 0, "", "", 7, 7,
         ""},
        {"digital close triggered", Lamp, "D01", "", 0, 0, 1, "", "", "1", "", "", 1, "1", "", 7, 2,
         "Channel: D01, Close Triggered Alarm"},
        {"digital open triggered", Lamp, "D01", "", 0, 0, 0, "", "", "0", "", "", 1, "0", "", 7, 2,
         "Channel: D01, Open Triggered Alarm"},
        {"digital normal", Lamp, "D01", "", 0, 0, 1, "", "", "0", "", "", 1, "0", "", 7, 1, ""},
        {"digital not connected", Lamp, "D01", "", 0, 0, 1, "", "", "3", "", "", 1, "3", "", 7, 0, ""},
        {"pulse count 9", Text, "P01", "", 0, 0, 0, "", "", "", "9", "", 1, "9", "", 7, 7, ""},
        {"pulse missing", Text, "P01", "", 0, 0, 0, "", "", "", "99999", "", 0, "", "", 7, 7, ""},
        {"relay on", RelayLamp, "O02", "", 0, 0, 0, "", "", "", "", "01", 1, "1", "", 7, 2, ""},
        {"relay off", RelayLamp, "O01", "", 0, 0, 0, "", "", "", "", "01", 1, "0", "", 7, 1, ""},
        {"relay none", RelayLamp, "O01", "", 0, 0, 0, "", "", "", "", "9", 0, "", "", 7, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mail queue is global, so a mail left by the row before would be counted in this one.
        AlarmMailQueue.With([](auto& q) { q.clear(); });
        Page().HmiEditor().ClearHmiPage();
        CDrawElement& e = Add(c.kind, c.channel);
        e.m_channelEx = c.channelEx;
        e.m_highLimit = c.high;
        e.m_lowLimit = c.low;
        e.m_alarmType = c.alarmType;
        // 7 is a state that no row's intake sets, which tells "set to 0" apart from "not touched".
        e.m_alarmState = 7;
        e.m_lampState = 7;
        tagdatastruct record =
            Record("100001", "05-03-2024", "10:15:00", {c.analog1, c.analog2}, c.digital, c.relay);
        // Pulse counts are not among the arguments given to Record, so the field is filled in
        // afterwards. Index 1 belongs to P01.
        if (!c.pulse.empty())
            record.m_P[1] = c.pulse;
        Send(record);
        // The points live in a global table, not in the element, which holds only the index of its
        // list.
        const LiveDataList& list = LiveDataHistory[static_cast<std::size_t>(e.m_listIndex)];
        EXPECT_EQ(list.size(), c.points);
        if (!list.empty()) {
            EXPECT_EQ(list.back().m_value, c.value);
            EXPECT_EQ(list.back().m_secondValue, c.secondValue);
            EXPECT_EQ(list.back().m_time, "10:15:00");
            EXPECT_EQ(list.back().m_date, "05-03-2024");
        }
        EXPECT_EQ(e.m_alarmState, c.alarmState);
        EXPECT_EQ(e.m_lampState, c.lampState);
        const std::vector<std::string> mails = MailTexts();
        if (c.alarmLine.empty()) {
            EXPECT_TRUE(mails.empty());
        } else {
            ASSERT_EQ(mails.size(), 1u);
            // The line break in front and the semicolon behind make this match a whole line of the
            // mail, not a part of a longer one.
            EXPECT_NE(mails[0].find("\n" + c.alarmLine + ";\n"), std::string::npos) << mails[0];
        }
        // The flag is raised in every row, even where the reading was missing and no point was
        // stored. The HMI timer clears it.
        EXPECT_EQ(Page().HmiNewDataFlag(), 1);
        Page().OnTimer(D::kHmiTimer);
        EXPECT_EQ(Page().HmiNewDataFlag(), 0);
    }
}

// Picture 191 is the profile button without an alarm, 213 the one with an alarm. The text
// element's state 1 leaves 191. The lamp's "1" with alarm type 1 gives lamp state 2 and so 213.
TEST_F(Hmi, APageAlarmMarksItsProfile) {
    CDrawElement& text = Add(Text, "P01");
    text.m_alarmState = 1; // a text element never alarms its profile
    Page().UpdateProfileButtons(0);
    EXPECT_EQ(Page().ProfileButtonPicture(0), 191);
    CDrawElement& lamp = Add(Lamp, "D01", 200, 200);
    lamp.m_alarmType = 1;
    Send(Record("100001", "05-03-2024", "10:15:00", {}, "1"));
    EXPECT_EQ(Page().ProfileButtonPicture(0), 213);
    // Working the button out again from the page's elements must agree with what the intake has
    // just set.
    Page().UpdateProfileButtons(0);
    EXPECT_EQ(Page().ProfileButtonPicture(0), 213);
    // A right click acknowledges it; a second one opens its pop-up.
    Page().OnRButtonDown(Centre(lamp));
    // Acknowledging moves the lamp from 2 to 3. State 3 no longer counts as an alarm for the
    // profile, and the next right click is free to open the pop-up.
    EXPECT_EQ(lamp.m_lampState, 3);
    EXPECT_EQ(Page().ProfileButtonPicture(0), 191);
    EXPECT_EQ(InfoPopupOpen, 0);
    Page().OnRButtonDown(Centre(lamp));
    EXPECT_EQ(InfoPopupOpen, 1);
    ASSERT_NE(Page().InfoPopup(), nullptr);
}

TEST_F(Hmi, PopupTextsAsATable) {
    struct Case {
        const char* name;
        int kind;
        std::string device, channel;
        // The alarm limit rows are shown for the analog element only; without them the dialog is
        // made shorter.
        bool alarmRows;
        std::vector<std::string> texts; // rows 1083 ... 1242 as far as given
    };
    // The readings raise no alarm: 50 lies between 20 and 100, and the lamp alarms on "1" but gets
    // "0". The element with device NULL receives no record, so its date, time and value stay
    // blank.
    const Case cases[] = {
        {"analog",
         Temperature,
         "100001",
         "A01",
         true,
         {"Device ID : 100001", "Device Name : Boiler house", "Channel No. : A01", "Channel Name : A01",
          "Upload Date : 05-03-2024", "Upload Time : 10:15:00", "Current Value : 50",
          "High Alarm Value : 100.0", "Low Alarm Value : 20.00"}},
        {"digital lamp",
         Lamp,
         "100001",
         "D01",
         false,
         {"Device ID : 100001", "Device Name : Boiler house", "Channel No. : D01", "Channel Name : D01",
          "Upload Date : 05-03-2024", "Upload Time : 10:15:00", "Current Value : 0"}},
        {"no device",
         Temperature,
         "NULL",
         "A01",
         false,
         {"Device ID : NULL", "Device Name : NULL", "Channel No. : A01",
          "Channel Name : ", "Upload Date :", "Upload Time : ", "Current Value : "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page().HmiEditor().ClearHmiPage();
        CDrawElement& e = Add(c.kind, c.channel);
        e.m_highLimit = 100;
        e.m_lowLimit = 20;
        e.m_alarmType = 1;
        e.m_deviceId = c.device;
        Send(Record("100001", "05-03-2024", "10:15:00", {"50"}, "0"));
        // An element in alarm would take the first right click as an acknowledgement and open
        // nothing.
        e.m_alarmState = 0;
        Page().OnRButtonDown(Centre(e));
        // QPointer turns null when the dialog is destroyed, which lets the test check the deletion
        // below without touching freed memory.
        QPointer<CInforDlg> popup = Page().InfoPopup();
        ASSERT_NE(popup, nullptr);
        const int ids[] = {CInforDlg::IDC_DEVICE_ID,    CInforDlg::IDC_DEVICE_NAME, CInforDlg::IDC_CHANNEL,
                           CInforDlg::IDC_CHANNEL_NAME, CInforDlg::IDC_DATE,        CInforDlg::IDC_TIME,
                           CInforDlg::IDC_VALUE,        CInforDlg::IDC_ALARM_1,     CInforDlg::IDC_ALARM_2};
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(popup->GetItemText(ids[i]), c.texts[i]) << i;
        // The template is 159 dialog units high, converted to pixels by Dlu. The 70 taken off for
        // the missing alarm rows is in pixels.
        const QRect full = popup->Dlu(0, 0, 173, 159);
        EXPECT_EQ(popup->height(), full.height() - (c.alarmRows ? 0 : 70));
        // A second right click while it is open opens nothing; the close button ends it.
        Page().OnRButtonDown(Centre(e));
        EXPECT_EQ(Page().InfoPopup(), popup.data());
        popup->Fire(plat::IDOK);
        // The closed dialog is deleted through a deferred event, which does not run until it is
        // delivered, so the test delivers it by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popup.isNull());
        EXPECT_EQ(Page().InfoPopup(), nullptr);
        EXPECT_EQ(InfoPopupOpen, 0);
    }
}

TEST_F(Hmi, APopupOpenedNearTheScreensEdgeLiesInsideTheScreenBesideThePointer) {
    // The page reaches past the screen's right and bottom edges; each click lies near one.
    m_page.reset();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Page(screen.size() + QSize(300, 300));
    Page().move(screen.topLeft());
    // The clicks are meaningful only if the page really covers the screen's corner, so this is
    // checked first.
    ASSERT_TRUE(Page().geometry().contains(screen.bottomRight()));
    const QPoint nearCorner = Page().mapFromGlobal(screen.bottomRight() - QPoint(60, 40));
    const QPoint nearBottom = Page().mapFromGlobal(QPoint(screen.left() + 200, screen.bottom() - 30));
    const QPoint nearRight = Page().mapFromGlobal(QPoint(screen.right() - 20, screen.top() + 200));
    for (const QPoint& at : {nearCorner, nearBottom, nearRight}) {
        SCOPED_TRACE(std::to_string(at.x()) + "," + std::to_string(at.y()));
        Page().HmiEditor().ClearHmiPage();
        // Starting the element 5 pixels up and left of the click puts the click inside it.
        Add(Text, "P01", at.x() - 5, at.y() - 5);
        Page().OnRButtonDown(at);
        QPointer<CInforDlg> popup = Page().InfoPopup();
        ASSERT_NE(popup, nullptr);
        const QRect frame = popup->frameGeometry();
        EXPECT_TRUE(screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_FALSE(frame.contains(Page().mapToGlobal(at))) << "the pointer stays uncovered";
        popup->Fire(plat::IDOK);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A pop-up still counted as open would keep the next click from opening one, so the loop
        // stops here instead of failing later.
        ASSERT_EQ(InfoPopupOpen, 0);
    }
}

// Speed comes from the first channel and direction from the second. The reading 12.5 is below the
// limit of 30, so the first right click opens the pop-up. It has a pointer of its own but shares
// InfoPopupOpen with the general pop-up.
TEST_F(Hmi, TheWindPopupShowsBothChannels) {
    CDrawElement& wind = Add(Wind, "A01");
    wind.m_channelEx = "A02";
    wind.m_highLimit = 30;
    Send(Record("100001", "05-03-2024", "10:15:00", {"12.5", "270"}));
    Page().OnRButtonDown(Centre(wind));
    CWindProInfoDlg* popup = Page().WindInfoPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetItemText(CWindProInfoDlg::IDC_SPEED_CHANNEL), "Wind Speed Channel No. :   A01");
    EXPECT_EQ(popup->GetItemText(CWindProInfoDlg::IDC_SPEED_DATE), "Upload Date :   05-03-2024");
    EXPECT_EQ(popup->GetItemText(CWindProInfoDlg::IDC_SPEED_VALUE), "Wind Speed Value :   12.5");
    EXPECT_EQ(popup->GetItemText(CWindProInfoDlg::IDC_SPEED_HIGH), "Wind Speed High Alarm Value :   30.00");
    EXPECT_EQ(popup->GetItemText(CWindProInfoDlg::IDC_DIRECTION_CHANNEL),
              "Wind Direction Channel No. :   A02");
    EXPECT_EQ(popup->GetItemText(CWindProInfoDlg::IDC_DIRECTION_VALUE), "Wind Direction Value :   270");
    EXPECT_EQ(popup->height(), popup->Dlu(0, 0, 182, 200).height()); // full size whatever the channels
    popup->Fire(plat::IDCANCEL);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Page().WindInfoPopup(), nullptr);
    EXPECT_EQ(InfoPopupOpen, 0);
}

TEST_F(Hmi, RelayLampsQueueCommandsAndShowTheirResults) {
    g_Settings.LinkMode = 1;
    g_LinkStopped = false;
    CDrawElement& lamp = Add(RelayLamp, "O02");
    CDrawElement& other = Add(RelayLamp, "O03", 300, 300);
    // The double-click's first click opened the general pop-up; the relay dialog closes it.
    Page().OnRButtonDown(Centre(lamp));
    ASSERT_EQ(InfoPopupOpen, 1);
    // The relay dialog is modal and blocks the double-click, so the script that presses OK has to
    // be queued beforehand.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(plat::IDOK); });
    Page().OnRButtonDblClk(Centre(lamp));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(InfoPopupOpen, 0);
    // Gives an empty text when no command is waiting for the logger, so a missing command fails
    // the comparison instead of throwing.
    const std::string text = RelayCommandMap.With(
        [](auto& map) { return map.count("100001") ? map.at("100001").m_commandText : ""; });
    EXPECT_EQ(text, "520617#O2:1#");
    // The result reaches every relay element of the logger.
    RelayReplyPoint point;
    point.m_deviceId = "100001";
    // The characters after "O:" are the outputs in order: O01 is 0, O02 is 1, O03 is 9. So the
    // lamp on O02 goes to state 2 and the one on O03 to 0.
    point.m_value = "#STS:100001,001;O:0190;Set success!;#";
    point.m_time = "10:00:00";
    point.m_date = "05-03-2024";
    // The message carries the address of a local variable, so it must be handled before
    // SendMessage returns.
    Page().SendMessage(WM_RELAY_RESULT, 0, reinterpret_cast<plat::LPARAM>(&point));
    EXPECT_EQ(lamp.m_lampState, 2);
    EXPECT_EQ(other.m_lampState, 0); // "9": no state
    EXPECT_EQ(LiveDataHistory[static_cast<std::size_t>(lamp.m_listIndex)].back().m_value, "1");
    // While a Live Check runs the lamps refuse; a pending command refuses too.
    RelayCommandMap.With([](auto& map) { map.clear(); });
    // The command map was emptied first, so the refusal can come only from the running check and
    // not from a command still pending.
    g_LiveCheckRunning = true;
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(plat::IDOK); });
    Page().OnRButtonDblClk(Centre(other));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Check [STATUS] is Running."});
    // The flag is global and would make relay lamps refuse in later tests.
    g_LiveCheckRunning = false;
}

TEST_F(Hmi, LeavingHmiModeDeletesThePageAndItsFiles) {
    CDrawElement& e = Add(Temperature, "A01");
    // Writes the element to its ini file first; otherwise the check at the end would pass without
    // anything having been deleted.
    Page().HmiEditor().SaveHmiElementPositions();
    // The index is copied now because the element is gone once the mode changes.
    const int list = e.m_listIndex;
    Send(Record("100001", "05-03-2024", "10:15:00", {"50"}));
    ASSERT_FALSE(LiveDataHistory[static_cast<std::size_t>(list)].empty());
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(CSelectPatternDlg::IDC_SPLIT_SCREEN); });
    Page().Fire(D::IDC_DISPLAY_MODE);
    EXPECT_EQ(ProfileDisplayModes[0], ModeSplit);
    EXPECT_TRUE(Page().Pages()[0].elements.empty());
    EXPECT_TRUE(LiveDataHistory[static_cast<std::size_t>(list)].empty());
    const std::string element = ReadFile(ProfileFile("HmiFolder0/CTemperature.ini"));
    // No section whose name begins with 1 may be left, or the deleted element could come back when
    // the file is next read.
    EXPECT_EQ(element.find("[1"), std::string::npos) << element;
}

} // namespace
