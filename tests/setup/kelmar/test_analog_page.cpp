// The analog alarm page against the simulated logger.
#include "DevicePagesFixture.h"

#include "setup/kelmar/pages/CDeviceAnalog.h"

#include <QComboBox>

using AnalogPage = DevicePagesFixture;

namespace {
// Channels count from one and rows from zero: channel 3 is Rows[2]. The channel is not checked, so
// it must be at least 1 and within the table.
const CDeviceAnalog::Row& RowOf(int channel) {
    return CDeviceAnalog::Rows[channel - 1];
}
} // namespace

TEST_F(AnalogPage, AlertValuesAreFormattedWhenTheFocusLeaves) {
    Window();
    CDeviceAnalog& a = *Pages().AnalogPage();
    const CDeviceAnalog::Row& r = RowOf(3);
    struct Case {
        const char* typed;
        const char* shown;
        const char* message;
    };
    // A number is brought to five characters: "12" gets decimals, "1234" a leading zero, and
    // "-123" a zero behind its sign. A lone "-" counts as zero. Refused text stays as typed and
    // gives a message.
    const Case highs[] = {{"12", "12.00", nullptr},
                          {"1234", "01234", nullptr},
                          {"-123", "-0123", nullptr},
                          {"-", "0.000", nullptr},
                          {"abc", "abc", "Analog Channel Alert High is Illegal Characters !"},
                          {"1.2.3", "1.2.3", "Analog Channel Alert High is Illegal Characters !"},
                          {"1-2", "1-2", "Analog Channel Alert High is Illegal Characters !"}};
    for (const Case& c : highs) {
        m_prompts.Clear();
        a.SetItemText(r.high1, c.typed);
        // The handler is called directly, so no real focus change is needed and the page need not
        // be shown.
        a.OnKillFocusAlertHigh(r.high1, r.low1);
        EXPECT_EQ(a.GetItemText(r.high1), c.shown) << c.typed;
        EXPECT_EQ(m_prompts.Texts(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // Leaving the high edit does not enable the low one, even after a valid value; that is
        // done by the change handler called further down.
        EXPECT_FALSE(a.IsItemEnabled(r.low1));
    }
    // A low value must stay below its high value.
    m_prompts.Clear();
    a.SetItemText(r.high1, "50");
    a.OnChangeAlertHigh(r.high1, r.low1);
    EXPECT_TRUE(a.IsItemEnabled(r.low1));
    a.SetItemText(r.low1, "60");
    a.OnKillFocusAlertHigh(r.high1, r.low1);
    EXPECT_EQ(a.GetItemText(r.low1), ""); // emptied by the high value below it
    // The high value is 50, so 60 is above it and 50 equal to it. Both are refused: low must be
    // strictly less. The two messages below come from this loop alone, as the clearing by the high
    // value was silent.
    for (const char* low : {"60", "50"}) {
        a.SetItemText(r.low1, low);
        a.OnKillFocusAlertLow(r.high1, r.low1);
        EXPECT_EQ(a.GetItemText(r.low1), "");
    }
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Analog Channel Alert Low is Error !",
                                                           "Analog Channel Alert Low is Error !"}));
    a.SetItemText(r.low1, "5");
    a.OnKillFocusAlertLow(r.high1, r.low1);
    EXPECT_EQ(a.GetItemText(r.low1), "5.000");
    // The delay takes four digits.
    m_prompts.Clear();
    a.SetItemText(r.delay, "7");
    // Takes the zero-based row, so 2 is the same channel 3 as above.
    a.NormaliseAlarmDelay(2);
    EXPECT_EQ(a.GetItemText(r.delay), "0007");
    for (const char* bad : {"1.5", "-5"}) {
        a.SetItemText(r.delay, bad);
        a.NormaliseAlarmDelay(2);
        EXPECT_EQ(a.GetItemText(r.delay), bad);
    }
    EXPECT_EQ(m_prompts.Texts().size(), 2u);
}

TEST_F(AnalogPage, AChannelIsSentAndReadBack) {
    OpenDevicePages();
    ClickTab(1);
    CDeviceAnalog& a = *Pages().AnalogPage();
    const CDeviceAnalog::Row& r = RowOf(5);
    // Opening the tab queries the logger. Editing before that reply is handled would let it
    // overwrite the values set below.
    ASSERT_TRUE(ProcessUntil([&] { return !a.GetItemText(r.high1).empty() && !Window().ReadingReply(); }));
    EXPECT_EQ(a.GetItemText(r.high1), "20.00"); // the logger's stored values
    // Model B: the temperature sensors in place of the Modbus channels 12-17.
    EXPECT_EQ(a.ItemAs<QComboBox>(r.mapping)->itemText(12).toStdString(), "Temperature Sensor 3");

    Choose(a, r.mapping, "Analog Sensor 3");
    Choose(a, r.mode, "Enable 1st 2nd Levels");
    const std::pair<int, const char*> values[] = {
        {r.high1, "80"}, {r.low1, "10"}, {r.delay, "30"}, {r.high2, "90"}, {r.low2, "5"}};
    for (const auto& [id, text] : values)
        a.SetItemText(id, text);
    // Setting the text does not format it. These calls do what leaving each edit would, and the
    // command below carries their results, such as "80" as 80.00 and "5" as 5.000.
    a.OnKillFocusAlertHigh(r.high1, r.low1);
    a.OnKillFocusAlertLow(r.high1, r.low1);
    a.OnKillFocusAlertHigh(r.high2, r.low2);
    a.OnKillFocusAlertLow(r.high2, r.low2);
    a.NormaliseAlarmDelay(4);
    // Skips the tab's own query, so that the next call returns only what the button sent.
    m_seen = m_logger.Received().size();
    Click(a, r.set);
    // The fields are mapping, mode, first high and low, delay, second high and low. Analog Sensor
    // 3 goes out as 03 and the mode with both levels as 2.
    EXPECT_EQ(NewlyReceived(), std::vector<std::string>{"QWBTRF#AD05:03,2,80.00,10.00,0030,90.00,5.000#"});
    EXPECT_EQ(m_logger.Setting("AD05"), "03,2,80.00,10.00,0030,90.00,5.000");
    EXPECT_EQ(Window().ResultLine(), "Command Success");

    // Emptied first, so that the wait below can end only on values read back from the logger and
    // not on those typed here.
    a.ClearPage();
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(ProcessUntil([&] { return !a.GetItemText(r.high1).empty() && !Window().ReadingReply(); }));
    EXPECT_EQ(a.GetItemText(r.mapping), "Analog Sensor 3");
    EXPECT_EQ(a.GetItemText(r.mode), "Enable 1st 2nd Levels");
    EXPECT_EQ(a.GetItemText(r.high1), "80.00");
    EXPECT_EQ(a.GetItemText(r.low1), "10.00");
    EXPECT_EQ(a.GetItemText(r.delay), "0030");
    EXPECT_EQ(a.GetItemText(r.high2), "90.00");
    EXPECT_EQ(a.GetItemText(r.low2), "5.000");
}

TEST_F(AnalogPage, RefusalsSendNothing) {
    OpenDevicePages();
    // The analog tab is never opened, so its edits and lists are still empty; a query would fill
    // them and the first cases would not be refused.
    CDeviceAnalog& a = *Pages().AnalogPage();
    const CDeviceAnalog::Row& r = RowOf(1);
    struct Case {
        std::function<void()> arrange;
        const char* message;
    };
    // The cases build on each other and must stay in this order: each adds just enough to pass the
    // check that stopped the one before. A mode of "Disable" counts as chosen, so the third case
    // gets on to the missing values.
    const Case cases[] = {
        {[] {}, "Please Select Alarm Map /Model."},
        {[&] { Choose(a, r.mapping, "Disable"); }, "Please Select Alarm Map /Model."},
        {[&] { Choose(a, r.mode, "Disable"); }, "Please fill in Alarm Value."},
        {[&] {
             for (int id : {r.high1, r.low1, r.high2, r.low2})
                 a.SetItemText(id, "1.000");
         },
         "Please fill in Alarm Delay Time."},
        // What the focus rules refused stays in its edit, but is not sent.
        {[&] {
             a.SetItemText(r.delay, "0001");
             a.SetItemText(r.high2, "1.2.3");
         },
         "Analog Channel 1: the alert value \"1.2.3\" is not a number of at most five characters."},
        {[&] {
             // The bad value is mended in the same step, because the values are checked before the
             // digits of the delay.
             a.SetItemText(r.high2, "2.000");
             a.SetItemText(r.delay, "1.5");
         },
         "Analog Channel 1 Alarm Delay Time must be digits only."},
    };
    for (const Case& c : cases) {
        m_prompts.Clear();
        c.arrange();
        a.Fire(r.set);
        EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{c.message});
    }
    // Gives a command sent by mistake the time to reach the logger; without it the check below
    // could pass too early.
    ProcessFor(200);
    EXPECT_TRUE(NewlyReceived().empty());
}

TEST_F(AnalogPage, RepliesFillOnlyTheChannelsTheyCarryInOrder) {
    Window();
    CDeviceAnalog& a = *Pages().AnalogPage();
    // The model decides the mapping list. Model A offers the Modbus channels, so code 17 below can
    // show as "Modbus ZAD17".
    a.SetModelName("Kelmar-A");
    // Marks channel 1 with values that no reply holds, so that any write to it would show.
    a.SetItemText(RowOf(1).high1, "kept");
    a.ItemAs<QComboBox>(RowOf(1).mode)->setCurrentIndex(2);
    a.ParseAnalogReply("#STC3:123456,001;AD02:17,1,80.00,10.00,0030,90.00,5.000;#");
    EXPECT_EQ(a.GetItemText(RowOf(1).high1), "kept");
    EXPECT_EQ(a.GetItemText(RowOf(1).mode), "Enable 1st 2nd Levels");
    EXPECT_EQ(a.ItemAs<QComboBox>(RowOf(1).mapping)->currentIndex(), -1);
    EXPECT_EQ(a.GetItemText(RowOf(2).mapping), "Modbus ZAD17");
    EXPECT_EQ(a.GetItemText(RowOf(2).mode), "Enable 1st Level");
    // Out of order: channel 3 before channel 2 is not found after it.
    a.ParseAnalogReply(
        "#STC3:1;AD03:01,0,1.000,0.000,0001,2.000,1.000;AD02:02,0,3.000,0.000,0001,4.000,1.000;#");
    // Replaces the 80.00 of the first reply, so the second one was read for channel 2 although
    // another channel's entry stands before it.
    EXPECT_EQ(a.GetItemText(RowOf(2).high1), "3.000");
    EXPECT_EQ(a.GetItemText(RowOf(3).high1), "");
}
