// The record intake and its alarm rules: what a record puts into the pane lists and LED rows of
// split-screen profiles, which alarm states it leaves, which profile pictures it marks, and the
// one alarm e-mail text it queues.
#include "LiveTestSupport.h"

#include "client/link/DeviceFrame.h"
#include "client/live/ListingRowsModel.h"
#include "client/records/ExportBuffer.h"

namespace {

using namespace livetest;

// Fixture for the intake tests. Both helpers write straight into the global configuration tables
// instead of going through profile files, so a test states its limits and alarm types next to the
// record it sends. SetUp leaves the profiles without a display mode; a helper call is what
// switches a profile to split screen.
class Intake : public LiveFixture {
protected:
    // Profile p in split-screen mode with pane 0 on the logger's channel.
    static ChartSlot& SplitPane(int p, int pane, const std::string& id, const std::string& channel,
                                double high, double low, int style = 101, int alarmTime = 0) {
        // The mode belongs to the whole profile, so calling this for a second pane of the same
        // profile changes nothing more here. The returned reference is the live table entry: tests
        // set further fields through it before sending and read m_alarmState from it afterwards.
        ProfileDisplayModes[static_cast<std::size_t>(p)] = ModeSplit;
        ChartSlot& slot = ChartSlotConfig[static_cast<std::size_t>(p)][static_cast<std::size_t>(pane)];
        slot.m_deviceId = id;
        slot.m_channelId = channel;
        slot.m_highLimit = high;
        slot.m_lowLimit = low;
        slot.m_chartStyle = style;
        slot.m_alarmTime = alarmTime;
        return slot;
    }
    static LedCellConfig& LedRow(int p, int row, const std::string& id, const std::string& channel,
                                 const std::string& alarm, int channelType) {
        ProfileDisplayModes[static_cast<std::size_t>(p)] = ModeSplit;
        LedCellConfig& led = LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(row)];
        led.m_deviceId = id;
        led.m_channelId = channel;
        led.m_channelAlarm = alarm;
        led.m_channelType = channelType;
        // The light type follows from the channel type: 1 stays 1, and another type gets 3. The
        // LED table below uses type 1 for D channels and type 2 for O channels.
        led.m_lightType = channelType == 1 ? 1 : 3;
        return led;
    }
    void SetUp() override {
        LiveFixture::SetUp();
        SetLiveModes(ModeNone);
        // The name in this entry is what the expected mail texts carry as "Device Name". ASSERT
        // ends the set-up here if the entry cannot be stored, since the mail comparisons would
        // then fail for an unrelated reason.
        ASSERT_TRUE(
            AddDeviceBookEntry("100001", "Boiler house", "WIFI", "520617", "471302", "127.0.0.1", "5101"));
    }
};

// Each row sends one record to a single pane, profile 3 pane 4, and checks the four results
// together: the stored point, the alarm state, the mail text and the button picture.
TEST_F(Intake, PaneRulesAsATable) {
    struct Case {
        const char* name;
        std::string channel;
        double high, low;
        int style;
        std::string second;
        std::vector<std::string> analog;
        std::size_t points;
        int alarmState;
        std::string alarmLine; // empty: no mail
    };
    // A reading equal to a limit already counts as an alarm, and the low rule wins when both hold:
    // with high 20 and low 100, a reading of 50 gives state 2. The mail repeats the reading as
    // sent but writes the limit five characters wide, so 100 becomes 100.0, 20 becomes 20.00 and
    // -5 becomes -5.00. Style 112 needs both of its channels, and its reading of 5 under a low
    // limit of 20 raises nothing.
    const Case cases[] = {
        {"normal", "A01", 100, 20, 101, "", {"50"}, 1, 0, ""},
        {"high at the level",
         "A01",
         100,
         20,
         101,
         "",
         {"100"},
         1,
         1,
         "Channel: A01, High Level Alarm, 100 higher 100.0"},
        {"high",
         "A01",
         100,
         20,
         101,
         "",
         {"105.2"},
         1,
         1,
         "Channel: A01, High Level Alarm, 105.2 higher 100.0"},
        {"low at the level",
         "A01",
         100,
         20,
         101,
         "",
         {"20"},
         1,
         2,
         "Channel: A01, Low Level Alarm, 20 lower 20.00"},
        {"low wins over high",
         "A01",
         20,
         100,
         101,
         "",
         {"50"},
         1,
         2,
         "Channel: A01, Low Level Alarm, 50 lower 100.0"},
        {"negative level",
         "A02",
         0,
         -5,
         101,
         "",
         {"1", "-7.5"},
         1,
         2,
         "Channel: A02, Low Level Alarm, -7.5 lower -5.00"},
        {"no reading", "A01", 100, 20, 101, "", {"99999"}, 0, 0, ""},
        {"empty reading", "A01", 100, 20, 101, "", {""}, 0, 0, ""},
        {"channel past 15", "A16", 100, 20, 101, "", {}, 0, 0, ""},
        {"not analog", "D01", 0, -1, 101, "", {"5"}, 0, 0, ""},
        {"text compares as 0",
         "A01",
         100,
         20,
         101,
         "",
         {"abc"},
         1,
         2,
         "Channel: A01, Low Level Alarm, abc lower 20.00"},
        {"wind rose never low", "A01", 100, 20, 112, "A02", {"5", "270"}, 1, 0, ""},
        {"wind rose high",
         "A01",
         10,
         20,
         112,
         "A02",
         {"15", "270"},
         1,
         1,
         "Channel: A01, High Level Alarm, 15 higher 10.00"},
        {"wind rose without direction", "A01", 10, 20, 112, "A02", {"15", "99999"}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset has to come before SplitPane, which fills the tables again. Without it, points
        // and mails of the row before would be counted in this one.
        ResetLiveState();
        ChartSlot& slot = SplitPane(3, 4, "100001", c.channel, c.high, c.low, c.style);
        slot.m_secondChannelId = c.second;
        slot.m_alarmState = 7; // a record for the pane's logger always sets it again
        tagdatastruct record = Record("100001", "05-03-2024", "10:15:00");
        // m_A is used from index 1, so analog[0] becomes A01 and analog[1] becomes A02.
        for (std::size_t i = 0; i < c.analog.size(); ++i)
            record.m_A[i + 1] = c.analog[i];
        // 500 lies above the row's high limit of 100, so if channel A16 were accepted, both the
        // point count and the alarm state would show it.
        if (c.channel == "A16")
            record.m_A[16] = "500";
        Send(record);
        const TimeDataList& list = LivePaneData[3][4];
        EXPECT_EQ(list.size(), c.points);
        if (!list.empty()) {
            // The negative-level row is the one that watches A02, which is why its value comes
            // from the second reading. A second value is stored for style 112 and stays empty for
            // the other style.
            EXPECT_EQ(list.back().m_value, c.channel == "A02" ? c.analog[1] : c.analog[0]);
            EXPECT_EQ(list.back().m_secondValue, c.style == 112 ? c.analog[1] : "");
            EXPECT_EQ(list.back().m_deviceId, "100001");
            EXPECT_EQ(list.back().m_time, "10:15:00");
            EXPECT_EQ(list.back().m_date, "05-03-2024");
        }
        // State 0 is no alarm, 1 is high and 2 is low. Since the slot was seeded with 7, an
        // expected 0 also shows that the intake wrote the field.
        EXPECT_EQ(slot.m_alarmState, c.alarmState);
        const std::vector<std::string> mails = MailTexts();
        if (c.alarmLine.empty()) {
            EXPECT_TRUE(mails.empty());
        } else {
            // ASSERT rather than EXPECT, because the next check indexes the first mail.
            ASSERT_EQ(mails.size(), 1u);
            EXPECT_EQ(mails[0],
                      "Date/Time: 05-03-2024 10:15:00;\nDevice ID: 100001;\nDevice Name: Boiler house;\n" +
                          c.alarmLine + ";\n");
        }
        // Marked at once; the stored states give the same picture when it is recomputed.
        if (c.alarmState) {
            // An alarm picture is 171 plus the profile index, here 171 + 3 = 174; the plain one is
            // 151 + 3 = 154. Rows without an alarm are checked after the recompute below.
            EXPECT_EQ(Page().ProfileButtonPicture(3), 174);
        }
        Page().UpdateProfileButtons(0);
        EXPECT_EQ(Page().ProfileButtonPicture(3), c.alarmState ? 174 : 154);
    }
}

// An LED row compares its value with its own alarm type instead of limits: "1" alarms on a closed
// contact, "0" on an open one, and "-1" never alarms.
TEST_F(Intake, LedRowRulesAsATable) {
    struct Case {
        const char* name;
        std::string channel;
        std::string alarm;
        int channelType;
        std::string digital, relays;
        std::string value;
        int lamp;
        std::string alarmLine;
    };
    // Digital and relay texts are read by position from the left: "10" gives D01 = 1 and D02 = 0,
    // while O04 lies past the end of "10" and reads as empty. The lamp is 2 in alarm, 1 for a
    // plain reading, 4 for a relay that is on, and 0 when the value is empty or "3".
    const Case cases[] = {
        {"close triggered", "D01", "1", 1, "1", "", "1", 2, "Channel: D01, Close Triggered Alarm"},
        {"open triggered", "D02", "0", 1, "10", "", "0", 2, "Channel: D02, Open Triggered Alarm"},
        {"normal", "D01", "1", 1, "0", "", "0", 1, ""},
        {"not connected", "D01", "1", 1, "3", "", "3", 0, ""},
        {"no reading", "D05", "1", 1, "1", "", "", 0, ""},
        {"no alarm type", "D01", "-1", 1, "1", "", "1", 1, ""},
        {"relay off", "O02", "-1", 2, "", "1000", "0", 1, ""},
        {"relay on", "O01", "-1", 2, "", "1000", "1", 4, ""},
        {"relay without reading", "O04", "-1", 2, "", "10", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLiveState();
        LedCellConfig& led = LedRow(0, 2, "100001", c.channel, c.alarm, c.channelType);
        Send(Record("100001", "07-03-2014", "12:30:05", {}, c.digital, c.relays));
        EXPECT_EQ(led.m_value, c.value);
        EXPECT_EQ(led.m_lampState, c.lamp);
        // Time and date are stamped even when the channel had no reading, as the rows with an
        // empty value show.
        EXPECT_EQ(led.m_time, "12:30:05");
        EXPECT_EQ(led.m_date, "07-03-2014");
        const std::vector<std::string> mails = MailTexts();
        if (c.alarmLine.empty()) {
            EXPECT_TRUE(mails.empty());
        } else {
            // Comparing whole vectors checks the number of mails along with the text.
            EXPECT_EQ(mails,
                      std::vector<std::string>{"Date/Time: 07-03-2014 12:30:05;\nDevice ID: 100001;\nDevice "
                                               "Name: Boiler house;\n" +
                                               c.alarmLine + ";\n"});
        }
    }
}

TEST_F(Intake, OneTextPerRecordInProfileAndRowOrder) {
    // Profile 0 pane 0 and LED row 0, profile 5 pane 1: every alarm of the record in one text.
    SplitPane(5, 1, "100001", "A02", 10, 0);
    // Profile 5 was configured first on purpose: the order of the lines in the mail must come from
    // the walk through the tables, not from the order of configuration.
    SplitPane(0, 0, "100001", "A01", 100, 20);
    LedRow(0, 0, "100001", "D01", "1", 1);
    // The high limit of 0 would turn the reading 105.2 into an alarm if the intake ignored the
    // logger's ID, and the mail would then have an extra line.
    SplitPane(0, 1, "200002", "A01", 0, -1); // another logger
    Send(Record("100001", "05-03-2024", "10:15:00", {"105.2", "12.5"}, "1"));
    ASSERT_EQ(MailTexts().size(), 1u);
    // Expected order: profile 0's pane, then profile 0's LED row, then profile 5's pane.
    EXPECT_EQ(MailTexts()[0],
              "Date/Time: 05-03-2024 10:15:00;\nDevice ID: 100001;\nDevice Name: Boiler house;\n"
              "Channel: A01, High Level Alarm, 105.2 higher 100.0;\n"
              "Channel: D01, Close Triggered Alarm;\n"
              "Channel: A02, High Level Alarm, 12.5 higher 10.00;\n");
    // Profile 1 is current: 213 + 0; profile 5 in alarm: 171 + 5; others unchanged.
    Page();
    CurrentLiveProfile = 0;
    Send(Record("100001", "05-03-2024", "10:15:05", {"105.2", "12.5"}, "1"));
    // The current profile takes its alarm picture from the series starting at 213, not 171.
    // Profile 1 has no alarm and keeps 151 + 1 = 152.
    EXPECT_EQ(Page().ProfileButtonPicture(0), 213);
    EXPECT_EQ(Page().ProfileButtonPicture(5), 176);
    EXPECT_EQ(Page().ProfileButtonPicture(1), 152);
    // The alarm states were already set by the first record, yet the second one queues its own
    // text: mails are made per record in alarm, not per change of state.
    EXPECT_EQ(MailTexts().size(), 2u);
}

TEST_F(Intake, APassiveBatchIsTakenWholeAndEachRecordCountsAlone) {
    SplitPane(0, 0, "100001", "A01", 100, 20);
    // With limits 100 and 20, the three records of the shown logger are high, normal and low in
    // turn. The unshown logger sits between them to check that it neither ends the batch nor adds
    // a point.
    const std::vector<tagdatastruct> batch = {Record("100001", "05-03-2024", "10:15:00", {"105.2"}),
                                              Record("999999", "05-03-2024", "10:15:00", {"50"}),
                                              Record("100001", "05-03-2024", "10:15:05", {"50"}),
                                              Record("100001", "05-03-2024", "10:15:10", {"12.5"})};
    // Answered 1, so the link sends none of them again one by one.
    EXPECT_EQ(Page().SendMessage(WM_LIVE_RECORDS, 0, reinterpret_cast<plat::LPARAM>(&batch)), 1);
    std::vector<std::string> values;
    for (const TimeData& p : LivePaneData[0][0])
        values.push_back(p.m_value);
    EXPECT_EQ(values, (std::vector<std::string>{"105.2", "50", "12.5"}));
    const std::vector<std::string> mails = MailTexts();
    // Two mails from four records: the reading of 50 is within the limits, and logger 999999 has
    // no pane.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(mails[0].find("10:15:00;\nDevice ID: 100001;"), std::string::npos);
    EXPECT_NE(mails[0].find("High Level Alarm, 105.2 higher 100.0"), std::string::npos);
    EXPECT_NE(mails[1].find("10:15:10;\nDevice ID: 100001;"), std::string::npos);
    EXPECT_NE(mails[1].find("Low Level Alarm, 12.5 lower 20.00"), std::string::npos);
    // A message without a batch pointer is answered 0, so nothing counts as taken.
    EXPECT_EQ(Page().SendMessage(WM_LIVE_RECORDS, 0, 0), 0);
}

TEST_F(Intake, TheTimedExportCollectsEveryRecordWhileItRuns) {
    // The interval also picks the buffer, so the path, the take and the confirm below all use the
    // same 1800.
    ExportIntervalSeconds = 1800;
    const std::string buffer = ExportBufferPath(1800);
    Send(Record("100001", "05-03-2024", "10:15:00", {"1.5"}));
    EXPECT_FALSE(plat::FileExists(buffer)) << "nothing while the export does not collect";
    ExportCollecting = true;
    const std::vector<tagdatastruct> batch = {Record("100001", "05-03-2024", "10:15:05", {"2.5"}),
                                              Record("999999", "05-03-2024", "10:15:06", {"3.5"})};
    Page().SendMessage(WM_LIVE_RECORDS, 0, reinterpret_cast<plat::LPARAM>(&batch));
    // Switched off before the last record, so 4.5 must be absent from the buffer just as 1.5 is.
    // That leaves the two records of the batch.
    ExportCollecting = false;
    Send(Record("100001", "05-03-2024", "10:15:10", {"4.5"}));
    // Every logger's records, shown or not, in arrival order.
    const std::vector<tagdatastruct> taken = TakeExportBuffer(1800);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].m_deviceId, "100001");
    EXPECT_EQ(taken[0].m_A[1], "2.5");
    EXPECT_EQ(taken[1].m_deviceId, "999999");
    ConfirmExportBuffer(1800);
}

TEST_F(Intake, ARecordOfAnUnshownLoggerOnlySetsTheNewDataFlag) {
    // The high limit of 10 lies below the reading of 50, so a record matched to the wrong logger
    // would leave a point, an alarm state and a mail.
    SplitPane(0, 0, "100001", "A01", 10, 0);
    Send(Record("999999", "05-03-2024", "10:15:00", {"50"}));
    EXPECT_TRUE(Page().NewDataFlag());
    EXPECT_TRUE(LivePaneData[0][0].empty());
    EXPECT_EQ(ChartSlotConfig[0][0].m_alarmState, 0);
    EXPECT_TRUE(MailTexts().empty());
}

TEST_F(Intake, PointsStayInTimeOrderAndATimeIsStoredOnce) {
    ChartSlot& slot = SplitPane(0, 0, "100001", "A01", 100, 20);
    // A batch arriving newest first, then a repeat of a stored time with an alarm reading.
    for (const char* t : {"10:20:00", "10:10:00", "10:15:00"})
        Send(Record("100001", "05-03-2024", t, {"50"}));
    // The previous day with a later clock time. It has to be sorted to the front, which shows that
    // the date is compared before the time.
    Send(Record("100001", "04-03-2024", "23:59:59", {"50"}));
    Send(Record("100001", "05-03-2024", "10:15:00", {"150"}));
    std::vector<std::string> times;
    for (const TimeData& p : LivePaneData[0][0])
        times.push_back(p.m_date + " " + p.m_time);
    EXPECT_EQ(times, (std::vector<std::string>{"04-03-2024 23:59:59", "05-03-2024 10:10:00",
                                               "05-03-2024 10:15:00", "05-03-2024 10:20:00"}));
    // The repeated time stores nothing, but its alarm is evaluated.
    EXPECT_EQ(LivePaneData[0][0].size(), 4u);
    // The list still holds the normal reading for 10:15:00, so this state can only come from the
    // repeated record's 150 against the limit of 100.
    EXPECT_EQ(slot.m_alarmState, 1);
    EXPECT_EQ(MailTexts().size(), 1u);
}

TEST_F(Intake, AFrameWithAnUnreadableTimeDoesNotHoldTheNewestPlace) {
    SplitPane(0, 0, "100001", "A01", 1000, -1000);
    // The moment of the parse stands for the time the frame lacks.
    std::tm at{};
    // tm counts years from 1900 and months from 0, so this is 5 March 2024, 10:10 local time. The
    // -1 leaves it to mktime to decide on daylight saving.
    at.tm_year = 124, at.tm_mon = 2, at.tm_mday = 5, at.tm_hour = 10, at.tm_min = 10, at.tm_isdst = -1;
    const std::time_t now = std::mktime(&at);
    std::vector<tagdatastruct> parsed;
    // The second frame's digits are year, month, day, hour and minute: 2403051015 is 05-03-2024
    // 10:15:00. That is five minutes after the substitute time of the first frame, so the good
    // frame must end up last.
    for (const char* frame :
         {"#STA:100001,001;TM:ZZ-ZZ-ZZZZ ZZ:ZZ:ZZ;A01:7;#", "#STA:100001,001;TM:2403051015;A01:8;#"})
        ParseDeviceFrame([&parsed](const tagdatastruct& r) { parsed.push_back(r); }, frame, {}, now);
    ASSERT_EQ(parsed.size(), 2u);
    // The parse: no time of letters reaches the record.
    EXPECT_EQ(parsed[0].m_uploadDate + " " + parsed[0].m_uploadTime, "05-03-2024 10:10:00");
    for (const tagdatastruct& record : parsed)
        Send(record);
    // The time-ordered list: the pane's value box shows its last point, the later good frame.
    ASSERT_EQ(LivePaneData[0][0].size(), 2u);
    EXPECT_EQ(LivePaneData[0][0].back().m_value, "8");
    EXPECT_EQ(LivePaneData[0][0].back().m_time, "10:15:00");
}

TEST_F(Intake, AListHoldsAtMost501Points) {
    SplitPane(0, 0, "100001", "A01", 1000, -1000);
    char time[16];
    // One record per second, its value equal to its index, so the ends of the list tell which
    // points were dropped. For example, i = 75 is sent as 00:01:15.
    for (int i = 0; i < 502; ++i) {
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600, i / 60 % 60, i % 60);
        Send(Record("100001", "05-03-2024", time, {std::to_string(i)}));
        // The sizes on both sides of the limit: 500 points after index 499 and 501 after index
        // 500. Index 501 is then the first that pushes one out, the point with value 0.
        if (i == 499) {
            EXPECT_EQ(LivePaneData[0][0].size(), 500u);
        } else if (i == 500) {
            EXPECT_EQ(LivePaneData[0][0].size(), 501u);
        }
    }
    ASSERT_EQ(LivePaneData[0][0].size(), 501u);
    EXPECT_EQ(LivePaneData[0][0].front().m_value, "1"); // the oldest went first
    EXPECT_EQ(LivePaneData[0][0].back().m_value, "501");
}

TEST_F(Intake, AlarmSoundTakesTheLongerTimeAndMuteSilencesIt) {
    SplitPane(0, 0, "100001", "A01", 10, 0, 101, 20);
    SplitPane(0, 1, "100001", "A02", 10, 0, 101, 5);
    CLiveDataDlg& page = Page();
    // The play counter is compared with this starting value because it is not reset here.
    const int plays = plat::SoundPlaysStarted();
    Send(Record("100001", "05-03-2024", "10:15:00", {"50", "50"}));
    // Both panes alarm, with times 20 and 5. The longer one wins, although the pane with 5 comes
    // later.
    EXPECT_EQ(AlarmSoundCount, 20);
    EXPECT_TRUE(page.HasTimer(CLiveDataDlg::kAlarmSoundTimer));
    EXPECT_EQ(page.AlarmVoicePictures(), 203);
    // Each tick starts ALARM.WAV again from its beginning; the file is beside the program.
    ASSERT_TRUE(plat::WriteFileAtomic(plat::JoinPath(m_folder, "ALARM.WAV"),
                                      ReadFile(std::string(CORVANE_BIN_DIR) + "/ALARM.WAV")));
    page.OnTimer(CLiveDataDlg::kAlarmSoundTimer);
    page.OnTimer(CLiveDataDlg::kAlarmSoundTimer);
    EXPECT_EQ(AlarmSoundCount, 18);
    EXPECT_EQ(plat::SoundPlaysStarted(), plays + 2);
    EXPECT_TRUE(page.AlarmWaveOpen());
    while (AlarmSoundCount > 0)
        page.OnTimer(CLiveDataDlg::kAlarmSoundTimer);
    // Reaching zero does not stop the timer by itself; the tick that finds the count at zero does,
    // and the picture then returns from 203 to 201.
    page.OnTimer(CLiveDataDlg::kAlarmSoundTimer);
    EXPECT_FALSE(page.HasTimer(CLiveDataDlg::kAlarmSoundTimer));
    EXPECT_EQ(page.AlarmVoicePictures(), 201);

    // Muted: the button says so and nothing plays.
    page.Fire(CLiveDataDlg::IDC_ALARM_VOICE);
    EXPECT_EQ(AudioAlarmMuted, 1);
    // Both readings are above their limits again, so the count stays at zero because of the mute
    // and not for lack of an alarm.
    Send(Record("100001", "05-03-2024", "10:16:00", {"50", "50"}));
    EXPECT_EQ(AlarmSoundCount, 0);
    EXPECT_EQ(page.AlarmVoicePictures(), 272);
    EXPECT_EQ(page.AlarmVoiceTip(), "Disable Audio Alarm");
    EXPECT_FALSE(page.HasTimer(CLiveDataDlg::kAlarmSoundTimer));
}

TEST_F(Intake, AMissingAlarmSoundIsSilentAndTheCountRunsOn) {
    // No ALARM.WAV is put into the test folder here, which is what makes the sound missing.
    SplitPane(0, 0, "100001", "A01", 10, 0, 101, 3);
    CLiveDataDlg& page = Page();
    const int plays = plat::SoundPlaysStarted();
    Send(Record("100001", "05-03-2024", "10:15:00", {"50"}));
    page.OnTimer(CLiveDataDlg::kAlarmSoundTimer);
    EXPECT_EQ(AlarmSoundCount, 2);
    EXPECT_EQ(plat::SoundPlaysStarted(), plays);
    EXPECT_FALSE(page.AlarmWaveOpen());
    // Lets a message that was posted rather than shown directly arrive before the texts are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(Intake, WithoutASoundDeviceTheViewSaysOnceThatAlarmSoundsCannotBePlayed) {
    plat::SetSoundDeviceForTest("hw:99,0"); // no such card
    ASSERT_TRUE(plat::WriteFileAtomic(plat::JoinPath(m_folder, "ALARM.WAV"),
                                      ReadFile(std::string(CORVANE_BIN_DIR) + "/ALARM.WAV")));
    SplitPane(0, 0, "100001", "A01", 10, 0, 101, 3);
    CLiveDataDlg& page = Page();
    Send(Record("100001", "05-03-2024", "10:15:00", {"50"}));
    page.OnTimer(CLiveDataDlg::kAlarmSoundTimer);
    page.OnTimer(CLiveDataDlg::kAlarmSoundTimer);
    // The count was 3 and two ticks brought it to 1. This alarm raises it to 3 again, and the tick
    // that follows leaves the 2 checked at the end. Three ticks without a device still give one
    // message.
    Send(Record("100001", "05-03-2024", "10:16:00", {"50"}));
    page.OnTimer(CLiveDataDlg::kAlarmSoundTimer);
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Alarm sounds cannot be played: no sound device could be opened."});
    EXPECT_EQ(AlarmSoundCount, 2) << "the alarm's count and pictures go on";
}

TEST_F(Intake, ListingTakesChosenLoggersNewestOnTopAtMost501Rows) {
    ProfileDisplayModes[7] = ModeListing;
    CLiveDataDlg& page = Page();
    page.InitListingColumns();
    // The same logger is chosen twice, yet its record must add one row.
    ListingSelection = {{0, "100001"}, {1, "100001"}};
    tagdatastruct record = Record("100001", "05-03-2024", "10:15:00", {"21.5", ""}, "10", "0100");
    record.m_P[1] = "12";
    Send(record);
    Send(Record("300003", "05-03-2024", "10:15:00", {"1"})); // not chosen
    const ListingRowsModel& table = page.ListingRows();
    ASSERT_EQ(table.ColumnCount(), 39);
    ASSERT_EQ(table.RowCount(), 2); // the empty row of the column set-up, and one record
    // Reads through the table reference, so the same lambda sees the rows added later.
    auto cell = [&](int row, int column) { return table.Text(row, column); };
    EXPECT_EQ(cell(0, 0), "STA");
    EXPECT_EQ(cell(0, 2), "100001");
    EXPECT_EQ(cell(0, 3), "Boiler house");
    EXPECT_EQ(cell(0, 4), "05-03-2024 10:15:00");
    EXPECT_EQ(cell(0, 5), "21.5");  // A01
    // An empty reading is shown as "NULL", while 99999, which stores no point in a pane, is listed
    // as it came.
    EXPECT_EQ(cell(0, 6), "NULL");  // A02 empty
    EXPECT_EQ(cell(0, 7), "99999"); // A03 as sent
    EXPECT_EQ(cell(0, 16), "12");   // P01
    EXPECT_EQ(cell(0, 24), "1");    // D01
    EXPECT_EQ(cell(0, 25), "0");    // D02
    EXPECT_EQ(cell(0, 26), "NULL"); // D03
    EXPECT_EQ(cell(0, 36), "1");    // O02
    char time[16];
    for (int i = 0; i < 510; ++i) {
        std::snprintf(time, sizeof time, "11:%02d:%02d", i / 60, i % 60);
        Send(Record("100001", "05-03-2024", time, {std::to_string(i)}));
    }
    EXPECT_EQ(table.RowCount(), 501);
    EXPECT_EQ(cell(0, 5), "509");
    // Newest on top: row 0 holds 509, so row 500 holds 509 - 500 = 9. Of 2 + 510 rows, 11 fell off
    // the bottom: the empty row, the first record and the values 0 to 8.
    EXPECT_EQ(cell(500, 5), "9");
}

} // namespace
