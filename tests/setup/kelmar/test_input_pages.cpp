// The sensor input page (scales, LED displays, humidity calibration) and the digital and pulse
// input page against the simulated logger.
#include "DevicePagesFixture.h"

#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/pages/CDeviceAnalogIN.h"
#include "setup/kelmar/pages/CDevicePulse.h"

#include <QComboBox>

using InputPages = DevicePagesFixture;

// Takes a scale and an LED choice both ways: a value stored on the logger is read into the page,
// new values are typed and sent, and the page is then emptied and read again. The last step shows
// that the logger holds them, not just the edits.
TEST_F(InputPages, SensorScalesAndLedsAreReadSetAndReadBack) {
    // Stored before the pages open, because showing the tab is what reads it. Setting DPS2 belongs
    // to LedCombos[1], and code 13 is shown as "P02"; further down "P08" goes out as 19, so in
    // both cases the code is the number after the P plus 11.
    m_logger.SetSetting("DPS2", "13");
    OpenDevicePages();
    ClickTab(2);
    CDeviceAnalogIN& p = *Pages().AnalogInputPage();
    ASSERT_TRUE(ProcessUntil([&] { return p.GetItemText(CDeviceAnalogIN::LedCombos[1]) == "P02"; }));
    EXPECT_EQ(p.GetItemText(CDeviceAnalogIN::Rows[2].upper), "20.00");
    EXPECT_EQ(p.GetItemText(CDeviceAnalogIN::Rows[2].lower), "4.000");

    const CDeviceAnalogIN::Row& r = CDeviceAnalogIN::Rows[5];
    p.SetItemText(r.upper, "10");
    p.SetItemText(r.lower, "0");
    p.SetItemText(r.zero, "0");
    // No focus really moves here, so the handlers are called by hand. They bring "10" to 10.00 and
    // "0" to 0.000, the form the command carries. The upper text must already be in its edit,
    // since a lower limit without an upper one is refused.
    p.OnKillFocusLowerLimit(5);
    p.OnKillFocusStartZero(5);
    p.OnKillFocusUpperLimit(5);
    m_seen = m_logger.Received().size();
    Click(p, r.set);
    Choose(p, CDeviceAnalogIN::LedCombos[2], "P08");
    Click(p, CDeviceAnalogIN::LedButtons[2]);
    // The tables count from 0 and the setting names from 1: Rows[5] is sent as AIN6 and
    // LedCombos[2] as DPS3.
    EXPECT_EQ(NewlyReceived(),
              (std::vector<std::string>{"QWBTRF#AIN6:10.00,0.000,0.000#", "QWBTRF#DPS3:19#"}));
    EXPECT_EQ(m_logger.Setting("AIN6"), "10.00,0.000,0.000");
    EXPECT_EQ(m_logger.Setting("DPS3"), "19");
    EXPECT_EQ(Window().ResultLine(), "Command Success");

    // With the page emptied, "P08" and "10.00" can only come back from the logger. Waiting for the
    // LED text covers the scale as well, because the LED displays are read after the scales.
    p.ClearPage();
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(ProcessUntil([&] { return p.GetItemText(CDeviceAnalogIN::LedCombos[2]) == "P08"; }));
    EXPECT_EQ(p.GetItemText(r.upper), "10.00");
}

// The prompts are gathered over the whole sequence and compared once, so their order matters:
// lower without upper, negative upper, lower equal to upper, zero above upper, and letters in the
// upper limit. A step added in between may shift the list.
TEST_F(InputPages, ScaleRulesWhenTheFocusLeaves) {
    Window();
    CDeviceAnalogIN& p = *Pages().AnalogInputPage();
    const CDeviceAnalogIN::Row& r = CDeviceAnalogIN::Rows[1];
    p.SetItemText(r.lower, "4");
    p.OnKillFocusLowerLimit(1); // no upper yet: refused
    EXPECT_EQ(p.GetItemText(r.lower), "");
    p.SetItemText(r.upper, "-5");
    p.OnKillFocusUpperLimit(1); // the empty edits count as 0
    EXPECT_EQ(p.GetItemText(r.upper), "");
    p.SetItemText(r.upper, "20");
    p.OnKillFocusUpperLimit(1);
    EXPECT_EQ(p.GetItemText(r.upper), "20.00");
    // Equal limits are refused too: 20 against an upper limit of 20.00 gives the third prompt.
    p.SetItemText(r.lower, "20");
    p.OnKillFocusLowerLimit(1);
    // A zero of 30 lies above the upper limit of 20.00, which gives the fourth prompt.
    p.SetItemText(r.zero, "30");
    p.OnKillFocusStartZero(1);
    p.SetItemText(r.upper, "abc");
    p.OnKillFocusUpperLimit(1);
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Analog Channel Alert Low is Error !",
                                                           "Analog Channel Alert High is Error !",
                                                           "Analog Channel Alert Low is Error !",
                                                           "Analog Channel Alert Zero is Error !",
                                                           "Analog Channel Alert  is Illegal Characters !"}));
    EXPECT_EQ(p.GetItemText(r.upper), "");
    m_prompts.Clear();
    // The refused "abc" left the upper edit empty, so the row's set button asks for a value. No
    // LED choice was made either, so that button stops at its own prompt.
    p.Fire(r.set);
    p.Fire(CDeviceAnalogIN::LedButtons[0]);
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Please fill in Value!", "Channel is empty."}));
}

// Follows a calibration through its three messages, after the two refusals for missing input, and
// then through a failed run that must leave the earlier scale in force.
TEST_F(InputPages, HumidityCalibration) {
    m_logger.SetSetting("AIN9", "80.00,0.000,0.000");
    OpenDevicePages();
    ClickTab(2);
    CDeviceAnalogIN& p = *Pages().AnalogInputPage();
    const CDeviceAnalogIN::Row& h = CDeviceAnalogIN::Rows[8];
    // The LED displays are read with a chained enquiry after the scales.
    ASSERT_TRUE(ProcessUntil([&] {
        // The scale appearing is not the end of the reading. The other conditions wait until the
        // chained enquiry has succeeded and no reply is being read, so the calibration starts on
        // an idle link.
        return p.GetItemText(h.upper) == "80.00" && g_CurrentCommandId == CMD_SENSOR_GROUP3 &&
               Window().ResultLine() == "Command Success" && !Window().ReadingReply();
    }));

    m_prompts.Clear();
    // Pressed once with no channel and once with a channel but no humidity; each press stops at
    // the first thing lacking.
    p.Fire(IDC_AIN_CALIBRATE);
    Choose(p, IDC_AIN_HUMIDITY_CHANNEL, "A09");
    p.Fire(IDC_AIN_CALIBRATE);
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Please select Analog Channel for Actual Humidity.",
                                        "Please fill in Actual Humidity."}));
    // Actual 55 against a raw 50: the factor 110.0 becomes the scale.
    m_logger.SetAnalogValue(9, "50");
    p.SetItemText(IDC_AIN_ACTUAL_HUMIDITY, "55");
    m_seen = m_logger.Received().size();
    p.Fire(IDC_AIN_CALIBRATE);
    // The logger stores the new scale before the window has finished with the answer, so both are
    // awaited before the edit is compared.
    ASSERT_TRUE(ProcessUntil(
        [&] { return m_logger.Setting("AIN9") == "110.0,0.000,0.000" && !Window().ReadingReply(); }));
    // The scale is first set to 100.0 so that the old 80.00 does not distort the reading asked for
    // by the status enquiry. The result is then 55 / 50 * 100 = 110.0.
    EXPECT_EQ(NewlyReceived(), (std::vector<std::string>{"QWBTRF#AIN9:100.0,0.000,0.000#", "HKLNVE#STATUS#",
                                                         "QWBTRF#AIN9:110.0,0.000,0.000#"}));
    EXPECT_EQ(p.GetItemText(h.upper), "110.0");

    // A raw reading out of range: the error box, and the logger gets its scale back.
    m_prompts.Clear();
    m_logger.SetAnalogValue(9, "171");
    p.Fire(IDC_AIN_CALIBRATE);
    ASSERT_TRUE(ProcessUntil([&] { return !m_prompts.Texts().empty() && !Window().ReadingReply(); }));
    // Putting the scale back takes a further command after the error box, hence the second wait.
    // Its result is not tested here because the comparison of AIN9 below fails if the scale never
    // returns.
    ProcessUntil([&] { return m_logger.Setting("AIN9") == "110.0,0.000,0.000"; });
    EXPECT_EQ(
        m_prompts.Texts()[0],
        "Calibration Actual Humidity error.\nPlease check the Humidity hardware is connected correctly.");
    EXPECT_EQ(m_logger.Setting("AIN9"), "110.0,0.000,0.000");
    EXPECT_EQ(p.GetItemText(h.upper), "110.0");
    EXPECT_FALSE(p.CalibrationRunning());
}

// Sets one input or pulse channel of each kind, checks the stored text on the logger, then empties
// the page and checks that the codes turn back into the same choices.
TEST_F(InputPages, DigitalAndPulseInputsAreSetAndReadBack) {
    m_logger.SetModelCode('0'); // all eleven inputs
    m_logger.SetSetting("DI01", "1,0005");
    OpenDevicePages();
    ClickTab(3);
    CDevicePulse& p = *Pages().PulsePage();
    ASSERT_TRUE(ProcessUntil(
        [&] { return p.GetItemText(CDevicePulse::Inputs[0].delay) == "0005" && !Window().ReadingReply(); }));
    // Code 1 has no entry of its own on IN01: shown as what it is, not as another mode.
    EXPECT_EQ(p.ItemAs<QComboBox>(CDevicePulse::Inputs[0].mode)->currentIndex(), -1);
    EXPECT_EQ(p.ItemAs<QComboBox>(CDevicePulse::Inputs[0].mode)->placeholderText().toStdString(),
              "Mode code 1");
    EXPECT_TRUE(p.IsItemVisible(CDevicePulse::Inputs[7].mode));

    // Only the mode is changed, so the delay of 0005 read earlier goes out again with it:
    // "3,0005".
    Choose(p, CDevicePulse::Inputs[0].mode, "Power Loss Alarm");
    Click(p, CDevicePulse::Inputs[0].set);
    // Mode codes depend on the input: 1 is the pulse sensor choice on IN02, while IN01 has no
    // entry for it.
    Choose(p, CDevicePulse::Inputs[1].mode, "Pulse Sensor Input Enable");
    p.SetItemText(CDevicePulse::Inputs[1].delay, "10");
    p.NormaliseAlarmDelay(1);
    Click(p, CDevicePulse::Inputs[1].set);
    Choose(p, CDevicePulse::Inputs[6].mode, "NO-Close Triggered");
    // The delay has four digits: "10" above is padded to 0010, and "123456" is cut to its first
    // four, 1234.
    p.SetItemText(CDevicePulse::Inputs[6].delay, "123456");
    p.NormaliseAlarmDelay(6);
    Click(p, CDevicePulse::Inputs[6].set);
    Choose(p, CDevicePulse::PulseCombos[4], "Modbus ZP07");
    Click(p, CDevicePulse::PulseButtons[4]);
    p.SetItemText(CDevicePulse::StartEdits[0], "42");
    p.OnKillFocusPulseStart(0);
    Click(p, CDevicePulse::StartButtons[0]);
    // The focus handler is left out on purpose of the comparison with "42" above: the set button
    // still sends eight digits, 00000007.
    p.SetItemText(CDevicePulse::StartEdits[2], "7");
    Click(p, CDevicePulse::StartButtons[2]);
    EXPECT_EQ(m_logger.Setting("DI01"), "3,0005");
    EXPECT_EQ(m_logger.Setting("DI02"), "1,0010");
    EXPECT_EQ(m_logger.Setting("DI07"), "2,1234");
    EXPECT_EQ(m_logger.Setting("INP5"), "07");
    EXPECT_EQ(m_logger.Setting("LP1"), "00000042");
    EXPECT_EQ(m_logger.Setting("LP3"), "00000007");

    p.ClearPage();
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(ProcessUntil(
        [&] { return !p.GetItemText(CDevicePulse::Inputs[6].delay).empty() && !Window().ReadingReply(); }));
    EXPECT_EQ(p.GetItemText(CDevicePulse::Inputs[0].mode), "Power Loss Alarm");
    EXPECT_EQ(p.GetItemText(CDevicePulse::Inputs[1].mode), "Pulse Sensor Input Enable");
    EXPECT_EQ(p.GetItemText(CDevicePulse::Inputs[6].mode), "NO-Close Triggered");
    EXPECT_EQ(p.GetItemText(CDevicePulse::PulseCombos[4]), "Modbus ZP07");
}

// Covers the delay field's rules without a logger, then the inputs hidden for one model and how a
// reply is spread over the rows.
TEST_F(InputPages, DelayRulesAndTheBModelsMissingInputs) {
    Window();
    CDevicePulse& p = *Pages().PulsePage();
    p.SetItemText(CDevicePulse::Inputs[2].delay, "7");
    p.NormaliseAlarmDelay(2);
    EXPECT_EQ(p.GetItemText(CDevicePulse::Inputs[2].delay), "0007");
    p.SetItemText(CDevicePulse::Inputs[2].delay, "7a");
    p.NormaliseAlarmDelay(2);
    EXPECT_EQ(p.GetItemText(CDevicePulse::Inputs[2].delay), "");
    // Even "Disable" needs a delay: the edit was emptied by the refused "7a", so the set button
    // adds a second prompt.
    Choose(p, CDevicePulse::Inputs[2].mode, "Disable");
    p.Fire(CDevicePulse::Inputs[2].set);
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Digital Input 3 (IN03) Alarm Delay Time is Illegal Characters !",
                                        "Digital Input 3 (IN03) Alarm Delay Time is Empty !"}));
    // The model name decides which rows show: Inputs[4] stays and Inputs[5] goes.
    Pages().SetModelName("Kelmar-B");
    EXPECT_FALSE(p.IsItemVisible(CDevicePulse::Inputs[5].mode));
    EXPECT_TRUE(p.IsItemVisible(CDevicePulse::Inputs[4].mode));
    // Fields find their row by number, DI03 being Inputs[2]. Code 3 reads "NC-Open Triggered
    // Alarm" here, whereas on IN01 it stands for "Power Loss Alarm".
    p.ParseInputReply("#STC4:1;DI03:3,0001;DI09:2,0002;#");
    EXPECT_EQ(p.GetItemText(CDevicePulse::Inputs[2].mode), "NC-Open Triggered Alarm");
    EXPECT_EQ(p.GetItemText(CDevicePulse::Inputs[8].mode), "NO-Close Triggered"); // filled though hidden
    EXPECT_EQ(p.GetItemText(CDevicePulse::Inputs[0].delay), "");                  // no field: emptied
}
