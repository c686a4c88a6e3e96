// The analog, digital and relay pages against the simulated logger: read, set, read back.
#include "PagesFixture.h"

#include "setup/common/CListCtrl.h"
#include "setup/common/CListCtrlComboBox.h"
#include "setup/fenwit/pages/CDeviceAnalog.h"
#include "setup/fenwit/pages/CDeviceOutRelay.h"
#include "setup/fenwit/pages/CDevicePulse.h"

#include <QComboBox>

namespace {

// Each test picks a profile through g_CurrentProfile, lets the pages read the simulated logger,
// and then compares the controls with the commands the logger received. Rows and relays are
// indexed from zero here, while the command names count from one: AnalogRows[1] is AD02.
class ChannelPages : public PagesFixture {
protected:
    CDeviceAnalog& Analog() { return *Pages().AnalogPage(); }
    CDevicePulse& Digital() { return *Pages().DigitalPage(); }
    CDeviceOutRelay& Relay() { return *Pages().RelayPage(); }
    QComboBox* Combo(plat::Window& page, int id) { return page.ItemAs<QComboBox>(id); }
    // Returns the list's texts in order, so a test can compare the whole list and not just the
    // selected entry.
    std::vector<std::string> Entries(plat::Window& page, int id) {
        std::vector<std::string> entries;
        for (int i = 0; i < Combo(page, id)->count(); ++i)
            entries.push_back(Combo(page, id)->itemText(i).toStdString());
        return entries;
    }
    void ShowAnalog(int profile) {
        g_CurrentProfile = profile;
        Enter();
        // The first tab's query has to be finished before another tab is selected, because a tab's
        // query waits while a batch runs.
        TickQuery();
        Select(TAB_ANALOG);          // reads the tab
        Pages().ShowTab(TAB_ANALOG); // and shows it: its maps follow the profile
    }
    // Fills the alarm row of channel n and leaves each edit as a person would.
    void FillAlarm(int n, const char* high1, const char* low1, const char* delay, const char* high2,
                   const char* low2) {
        const AnalogRow& row = AnalogRows[n];
        const std::pair<int, const char*> values[] = {
            {row.high1, high1}, {row.low1, low1}, {row.delay, delay}, {row.high2, high2}, {row.low2, low2}};
        // The order matters: a low value is checked against its high value when it loses the
        // focus, so each high edit is filled before its low one.
        for (const auto& [id, text] : values) {
            Analog().SetItemText(id, text);
            // Setting the text alone does not check or format it; the loss of focus does.
            Analog().Fire(id, plat::Notify::KillFocus);
        }
    }
};

} // namespace

TEST_F(ChannelPages, TheChannelMapFollowsTheProfile) {
    ShowAnalog(2);
    EXPECT_EQ(Entries(Analog(), AnalogRows[1].mapping), std::vector<std::string>{"Temperature Sensor 1"});
    EXPECT_TRUE(Analog().IsItemVisible(IDC_ANALOG_CALIBRATE));
    g_CurrentProfile = 1;
    // Changing the global does not touch the lists by itself. They are rebuilt by this call.
    Analog().FillChannelMapsForProfile();
    EXPECT_EQ(Analog().GetItemText(AnalogRows[3].mapping), "Temperature Sensor 2");
    EXPECT_FALSE(Analog().IsItemVisible(IDC_ANALOG_CALIBRATE));
    g_CurrentProfile = ProfileInvalid;
    Analog().FillChannelMapsForProfile();
    // An unknown profile empties the map lists, which leaves no map to select and leads to the
    // prompt below.
    EXPECT_EQ(Combo(Analog(), AnalogRows[0].mapping)->count(), 0);
    EXPECT_FALSE(Analog().IsItemVisible(IDC_ANALOG_CALIBRATE)) << "the calibration keeps its visibility";
    // With no map selected the page prompts and does not build a command.
    Analog().SendAlarmSetting(0);
    EXPECT_EQ(m_prompts.Texts().back(), "Please Select Channel Map.");
}

TEST_F(ChannelPages, AnAlarmSettingIsSentAndReadBack) {
    ShowAnalog(2);
    EXPECT_EQ(Analog().GetItemText(AnalogRows[0].high1), "20.00") << "read when the tab was chosen";
    Combo(Analog(), AnalogRows[1].mode)->setCurrentIndex(2);
    FillAlarm(1, "80", "10", "30", "90", "5");
    // Alarm values are brought to five characters and the delay to four digits: "80" becomes
    // "80.00", "5" becomes "5.000" and "30" becomes "0030".
    EXPECT_EQ(Analog().GetItemText(AnalogRows[1].high1), "80.00");
    EXPECT_EQ(Analog().GetItemText(AnalogRows[1].delay), "0030");
    EXPECT_EQ(Analog().GetItemText(AnalogRows[1].low2), "5.000");
    Click(Analog(), AnalogRows[1].setButton);
    ASSERT_TRUE(WaitBatchEnd());
    // After the map come the mode's list position, 2, and then the first high and low, the delay,
    // and the second high and low, the same order as in FillAlarm.
    EXPECT_EQ(m_logger.Received().back(), "QWBTRF#AD02:04,2,80.00,10.00,0030,90.00,5.000#");
    EXPECT_EQ(Window().StatusText(), "Command Success");
    // Empties the page first, so the values checked below can only come from the logger and not
    // from what was typed.
    Analog().ClearPage();
    Pages().ShowTab(TAB_ANALOG);
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Analog().GetItemText(AnalogRows[1].high2), "90.00");
    EXPECT_EQ(Combo(Analog(), AnalogRows[1].mode)->currentIndex(), 2);
    // ShowTab filled the map again from the profile; the reply fills the alarm values and the
    // mode.
    EXPECT_EQ(Analog().GetItemText(AnalogRows[1].mapping), "Temperature Sensor 1")
        << "the map is not the reply's";
}

TEST_F(ChannelPages, AlertEditsRefuseWhatTheyCannotSend) {
    ShowAnalog(0);
    const AnalogRow& row = AnalogRows[2];
    Combo(Analog(), row.mode)->setCurrentIndex(1);
    // The first low value, 60, is not below the first high value, 50, so it is emptied with a
    // prompt. The second pair, 90 and 5, passes.
    FillAlarm(2, "50", "60", "7", "90", "5");
    EXPECT_EQ(Analog().GetItemText(row.low1), "") << "a low value not below its high value";
    Analog().SetItemText(row.high1, "abc");
    // Unlike the low value that was out of order, an unreadable value stays in the edit after its
    // prompt, so the button has to check it again.
    Analog().Fire(row.high1, plat::Notify::KillFocus);
    EXPECT_EQ(Analog().GetItemText(row.high1), "abc") << "kept as typed";
    // Fills the emptied edit, so that "abc" is what the button stops at and not a missing low
    // value.
    Analog().SetItemText(row.low1, "1");
    Click(Analog(), row.setButton);
    // A batch could start a little after the click, so events are processed before checking that
    // none runs.
    ProcessFor(100);
    EXPECT_FALSE(g_Batch.Running()) << "an illegal value is not sent";
    // The first two prompts come from leaving the edits, the third from the set button.
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Analog Channel Alert Low is Error !",
                                        "Analog Channel Alert High is Illegal Characters !",
                                        "Analog Channel Alert Value abc is Illegal Characters !"}));
}

TEST_F(ChannelPages, AnLedValueOfTwoDigitsIsTaken) {
    ShowAnalog(0);
    // Clearing leaves the lists without a selection, so -1 below means that the reply did not
    // touch them.
    Analog().ClearPage();
    // Two characters are read after each colon: "03" selects A03, and "041" is cut to "04" and
    // selects A04. "4" is too short, and "09" has no entry.
    Analog().ParseAnalogReply("#STC3:654321,001;DPS1:03;DPS2:4;DPS3:041;DPS4:09;#");
    EXPECT_EQ(Analog().GetItemText(LedCombos[0]), "A03");
    EXPECT_EQ(Combo(Analog(), LedCombos[1])->currentIndex(), -1) << "one digit leaves it unchanged";
    EXPECT_EQ(Analog().GetItemText(LedCombos[2]), "A04");
    EXPECT_EQ(Combo(Analog(), LedCombos[3])->currentIndex(), -1) << "no such LED channel: unchanged";
    Combo(Analog(), LedCombos[1])->setCurrentIndex(2);
    Click(Analog(), LedButtons[1]);
    ASSERT_TRUE(WaitBatchEnd());
    // List position 2 is sent as the two digits "02", the same width that the reading needs.
    EXPECT_EQ(m_logger.Received().back(), "QWBTRF#DPS2:02#");
    EXPECT_EQ(m_logger.Setting("DPS2"), "02");
}

TEST_F(ChannelPages, TheHumidityCalibrationIsOneBatch) {
    ShowAnalog(0); // reads input 3's scale too
    // Sets what the logger will report in the status reply that the calibration asks for between
    // its two settings.
    m_logger.SetAnalogValue(4, "50");
    Analog().SetItemText(IDC_ANALOG_ACTUAL_HUMIDITY, "55");
    Analog().Fire(IDC_ANALOG_ACTUAL_HUMIDITY, plat::Notify::KillFocus);
    EXPECT_EQ(Analog().GetItemText(IDC_ANALOG_ACTUAL_HUMIDITY), "55.00");
    // Drops the commands of the page's reading, so the list below holds the calibration alone.
    m_logger.ClearReceived();
    Click(Analog(), IDC_ANALOG_CALIBRATE);
    ASSERT_TRUE(WaitBatchEnd());
    // The order is the method: a fixed scale is written, the status is read under that scale, and
    // the new scale is written. With an actual humidity of 55 and a reading of 50, the new scale's
    // first value is 110.0.
    EXPECT_EQ(m_logger.Received(),
              (std::vector<std::string>{"QWBTRF#AIN3:20.00,4.000,0.000#", "HKLNVE#STATUS#",
                                        "QWBTRF#AIN3:110.0,0.000,0.000#"}));
    EXPECT_EQ(Window().StatusText(), "Command Success");
    EXPECT_EQ(m_logger.Setting("AIN3"), "110.0,0.000,0.000");

    for (const char* reading : {"0", "171"}) {
        m_logger.SetAnalogValue(4, reading);
        m_logger.ClearReceived();
        m_prompts.Clear();
        Click(Analog(), IDC_ANALOG_CALIBRATE);
        ASSERT_TRUE(WaitBatchEnd());
        // With an unusable reading the first two commands have already gone out, but the final
        // scale is held back, so the batch ends as failed with one error box.
        EXPECT_EQ(m_logger.Received().size(), 2u) << reading;
        EXPECT_EQ(Window().StatusText(), "Command Fail");
        ASSERT_EQ(m_prompts.Boxes().size(), 1u);
        EXPECT_EQ(m_prompts.Boxes()[0].caption, "Error");
    }
    m_prompts.Clear();
    // Both limits, 0 and 100, are refused as well as text. Each click gives one prompt and starts
    // no batch.
    for (const char* refused : {"0", "100", "x"}) {
        Analog().SetItemText(IDC_ANALOG_ACTUAL_HUMIDITY, refused);
        Click(Analog(), IDC_ANALOG_CALIBRATE);
    }
    EXPECT_EQ(m_prompts.Texts().size(), 3u);
    EXPECT_FALSE(g_Batch.Running());
}

TEST_F(ChannelPages, DigitalInputListsFollowTheProfile) {
    g_CurrentProfile = 3;
    Enter();
    TickQuery();
    // The choices differ by input as well as by profile: under the same profile the third input
    // has two entries and the fourth has five.
    EXPECT_EQ(Entries(Digital(), DigitalRows[2].mode),
              (std::vector<std::string>{"Disable", "Temperature Sensor"}));
    EXPECT_EQ(Entries(Digital(), DigitalRows[3].mode).size(), 5u);
    EXPECT_EQ(Entries(Digital(), DigitalRows[0].mode).back(), "Power Resume/Loss Alarm");
    Combo(Digital(), DigitalRows[2].mode)->setCurrentIndex(1);
    Digital().SetItemText(DigitalRows[2].delay, "12");
    Digital().Fire(DigitalRows[2].delay, plat::Notify::KillFocus);
    Click(Digital(), DigitalRows[2].setButton);
    ASSERT_TRUE(WaitBatchEnd());
    // The second list entry is sent as code 5, so a position in the list is not the code used in
    // the command.
    EXPECT_EQ(m_logger.Received().back(), "QWBTRF#DI03:5,0012#");
    // Selecting the tab for the first time in this visit queries it, and that reply maps code 5
    // back to the list entry.
    Select(TAB_DIGITAL);
    EXPECT_EQ(Digital().GetItemText(DigitalRows[2].mode), "Temperature Sensor") << "read back";
    EXPECT_EQ(Digital().GetItemText(DigitalRows[2].delay), "0012");

    g_CurrentProfile = ProfileInvalid;
    Digital().FillInputModeLists();
    // With an unknown profile this input can still be disabled, unlike the analog maps, which
    // become empty.
    EXPECT_EQ(Entries(Digital(), DigitalRows[1].mode), std::vector<std::string>{"Disable"});
}

TEST_F(ChannelPages, DigitalRepliesAreReadByTheInputsKind) {
    struct Case {
        int profile;
        const char* reply;
        int input;
        // These marks are about the list position. The -2 in the profile column is a profile value
        // and has nothing to do with them.
        int position; // -1 none, -2 unchanged
    };
    // The same code means different things by input and profile. Code 5 on DI02 has no entry under
    // profile 0 but is position 1 under profile 1. On DI01 code 3 is position 2, while on DI03
    // code 2 is position 2.
    const Case cases[] = {{0, "DI02:5,0000;", 1, -1},  {1, "DI02:5,0000;", 1, 1}, {0, "DI01:1,0000;", 0, -1},
                          {0, "DI01:3,0000;", 0, 2},   {0, "DI03:2,0000;", 2, 2}, {-2, "DI03:2,0000;", 2, -2},
                          {-2, "DI02:2,0000;", 1, -1}, {0, "DI02:9,0000;", 1, -2}};
    for (const Case& c : cases) {
        g_CurrentProfile = c.profile;
        Digital().FillInputModeLists();
        // Starting from position 0 tells the two outcomes apart: a reply that is ignored leaves 0,
        // while one that clears the selection gives -1.
        Combo(Digital(), DigitalRows[c.input].mode)->setCurrentIndex(0);
        Digital().ParseInputReply(std::string("#STC4:654321,001;") + c.reply + "#");
        EXPECT_EQ(Combo(Digital(), DigitalRows[c.input].mode)->currentIndex(),
                  c.position == -2 ? 0 : c.position)
            << c.profile << " " << c.reply;
    }
    Digital().SetItemText(DigitalRows[0].delay, "0007");
    // The value "2,001" is one character short of a full "2,0001", so the reply is skipped and the
    // delay stays.
    Digital().ParseInputReply("#STC4:654321,001;DI01:2,001;#");
    EXPECT_EQ(Digital().GetItemText(DigitalRows[0].delay), "0007") << "five characters change nothing";
}

TEST_F(ChannelPages, ARelaySwitchShowsOnlyWhatTheLoggerConfirmed) {
    Enter();
    TickQuery();
    Select(TAB_RELAY);
    EXPECT_FALSE(Relay().RelayFlag(0));
    // Makes the logger refuse the switch, so the page must not show a state that the logger did
    // not take.
    m_logger.SetRejectAllCredentials(true);
    Click(Relay(), RelayTestButtons[0]);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Fail");
    EXPECT_FALSE(Relay().RelayFlag(0)) << "a refused switch changes nothing";
    EXPECT_EQ(Relay().Overview()->GetItemText(0, 2), "Off");
    m_logger.SetRejectAllCredentials(false);
    Click(Relay(), RelayTestButtons[0]);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_TRUE(Relay().RelayFlag(0));
    EXPECT_EQ(Relay().Overview()->GetItemText(0, 2), "On");
    // One digit for each relay, the first relay first: the first is on and the second off.
    EXPECT_EQ(m_logger.Relays(), "10");

    // Position 1 is the second relay, which is why the setting ends up in BTM2 and in the
    // overview's last column.
    Combo(Relay(), IDC_RELAY_CHOICE)->setCurrentIndex(1);
    Relay().SetItemText(IDC_RELAY_ALARM_DELAY, "30");
    Relay().Fire(IDC_RELAY_ALARM_DELAY, plat::Notify::KillFocus);
    Click(Relay(), IDC_RELAY_SET_ALARM_DELAY);
    // The click has queued the command but no reply has been processed yet, so the old delay must
    // still be shown.
    EXPECT_EQ(Relay().Overview()->GetItemText(1, 3), "0000") << "not before the logger's answer";
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Relay().Overview()->GetItemText(1, 3), "0030");
    EXPECT_EQ(m_logger.Setting("BTM2"), "0030");
}

TEST_F(ChannelPages, AssociatedAlarmsAreSentThenReadBack) {
    Enter();
    TickQuery();
    Select(TAB_RELAY);
    Pages().ShowTab(TAB_RELAY);
    Combo(Relay(), IDC_RELAY_CHOICE)->setCurrentIndex(1);
    // The page reacts to this notification, which a person's choice in the list would cause, and
    // loads the alarms of the second relay.
    Relay().Fire(IDC_RELAY_CHOICE, plat::Notify::SelChange);
    CListCtrl* associated = Relay().Associated();
    ASSERT_EQ(associated->GetItemCount(), 8);
    EXPECT_EQ(associated->GetItemText(6, 1), "IN03");
    // Five pixels into the third column, the one that holds the alarm condition, so the click
    // opens the drop-down editor there.
    int x = associated->GetColumnWidth(0) + associated->GetColumnWidth(1) + 5;
    Relay().OnClickAlarmList(QPoint(x, associated->GetItemBounds(6).center().y()));
    ASSERT_TRUE(Relay().Editor()->isVisible());
    EXPECT_EQ(Relay().Editor()->count(), 4);
    Relay().Editor()->setCurrentIndex(3);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // emitted by hand to make the page take the choice.
    emit Relay().Editor()->activated(3);
    EXPECT_EQ(associated->GetItemText(6, 2), "Open-NC or Close-NO");
    m_logger.ClearReceived();
    Click(Relay(), IDC_RELAY_SET_ASSOCIATED);
    ASSERT_TRUE(WaitBatchEnd());
    // One digit for each of the eight rows: row 6, counted from zero, is the seventh digit and
    // holds choice 3. Two enquiries follow in the same batch to refresh the overview from the
    // logger.
    EXPECT_EQ(m_logger.Received(),
              (std::vector<std::string>{"QWBTRF#CO2:00000030#", "HKLNVE#CHEACK5#", "HKLNVE#STATUS#"}));
    EXPECT_EQ(g_Batch.Id(), BATCH_RELAY_2);
    // The associated inputs start at overview row 3, so input row 6 lands in row 9. Column 3
    // belongs to the second relay.
    EXPECT_EQ(Relay().Overview()->GetItemText(9, 3), "Open/Close");

    // The first CO1 digit, 7, fills overview row 3 as "Off.". The empty fields of the second relay
    // must not upset the parsing.
    Relay().ParseRelaySettings("#STC5:654321,001;BTM1:0001;CTM1:0002;CO1:7000000000;BTM2:;CTM2:;CO2:;#");
    EXPECT_EQ(Relay().Overview()->GetItemText(3, 2), "Off.");
    // The second digit is the second relay's state. The digits after it add no columns: there are
    // two leading columns and one for each of the two relays.
    Relay().ParseRelayStatus("#STA:654321,001;O01:0111;#");
    EXPECT_EQ(Relay().Overview()->GetItemText(0, 3), "On");
    EXPECT_EQ(Relay().Overview()->GetHeaderItemCount(), 4) << "two relays whatever the reply holds";
    // With no relay chosen there is nowhere to send the setting, so the button prompts.
    Combo(Relay(), IDC_RELAY_CHOICE)->setCurrentIndex(-1);
    Click(Relay(), IDC_RELAY_SET_ASSOCIATED);
    EXPECT_EQ(m_prompts.Texts().back(), "Relay Channel Control Error");
}
