// The relay output page against the simulated logger.
#include "DevicePagesFixture.h"

#include "setup/common/CListCtrl.h"
#include "setup/common/CListCtrlComboBox.h"
#include "setup/kelmar/pages/CDeviceOutRelay.h"

using RelayPage = DevicePagesFixture;

namespace {
// The point is built from the row's bounds plus the widths of the columns before the wanted one:
// widths of 40, 60 and 80 put column 2 at left + 100 + 40. Starting from the row's own left edge
// keeps the result in the coordinates of the bounds. The sum holds only while the columns stand in
// index order.
QPoint CellCentre(CListCtrl* list, int row, int column) {
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += list->GetColumnWidth(c);
    const QRect bounds = list->GetItemBounds(row);
    return QPoint(bounds.left() + x + list->GetColumnWidth(column) / 2, bounds.center().y());
}
} // namespace

// Relay n stands in overview column n + 1, while RelayOn counts from 0: the second digit of "1011"
// is relay 2, read as column 3 or RelayOn(1). Row 0 holds the state and row 1 the alarm delay.
// With this model, digit i of a CO string lands in row i + 3.
TEST_F(RelayPage, SettingsAndStatusAreReadSetAndReadBack) {
    m_logger.SetModelCode('0'); // eleven inputs
    m_logger.SetSetting("BTM2", "0015");
    m_logger.SetSetting("CO2", "1700000000002000000000");
    m_logger.SetRelays("1011");
    OpenDevicePages();
    ClickTab(4);
    CDeviceOutRelay& r = *Pages().RelayPage();
    CListCtrl* overview = r.Overview();
    ASSERT_TRUE(
        ProcessUntil([&] { return overview->GetItemText(0, 2) == "On" && !Window().ReadingReply(); }));
    EXPECT_EQ(overview->GetItemText(0, 3), "Off");
    EXPECT_TRUE(r.RelayOn(3));
    EXPECT_EQ(overview->GetItemText(1, 3), "0015");
    EXPECT_EQ(overview->GetItemText(3, 3), "1st-H");     // AD01 of relay 2
    EXPECT_EQ(overview->GetItemText(4, 3), "Off.");      // code 7 is no alarm of the list
    EXPECT_EQ(overview->GetItemText(14 + 1, 3), "Open"); // IN02

    // Relay 2 chosen: its details, in the long texts.
    Choose(r, IDC_RELAY_CHOICE, "Relay_2");
    EXPECT_EQ(r.GetItemText(IDC_RELAY_ALARM_DELAY), "0015");
    EXPECT_EQ(r.GetItemText(IDC_RELAY_ONOFF), "Off");
    EXPECT_EQ(r.Alarms()->GetItemText(0, 2), "1st-High Alarm");
    // Digit 12 of CO2 is the '2'. Eleven analog codes come first, so it belongs to the second
    // input.
    EXPECT_EQ(r.Alarms()->GetItemText(12, 2), "Open-NC");
    // A cell picked with the in-place editor goes out with the others.
    r.OnClickAlarmList(CellCentre(r.Alarms(), 2, 2));
    ASSERT_TRUE(r.Editor()->isVisible());
    // Analog cells offer codes 0 to 6, so a stored 7 has no entry to select. Input cells offer
    // three.
    EXPECT_EQ(r.Editor()->count(), 7);
    r.Editor()->setCurrentIndex(r.Editor()->findText(QStringLiteral("2nd-Low Alarm")));
    r.Editor()->CommitEdit();
    // Scroll before taking the centre, since the bounds of a row move with the list.
    r.Alarms()->scrollToItem(r.Alarms()->item(15, 2));
    r.OnClickAlarmList(CellCentre(r.Alarms(), 15, 2));
    EXPECT_EQ(r.Editor()->count(), 3);
    r.Editor()->setCurrentIndex(1);
    r.Editor()->CommitEdit();
    Click(r, IDC_RELAY_SET_ALARMS);
    // Digit 2 became 5 and digit 15 became 1, each the index of the entry picked. Digit 12 kept
    // its 2, and the unlisted 7 in digit 1 went out as 0.
    EXPECT_EQ(m_logger.Setting("CO2"), "1050000000002001000000");
    r.SetItemText(IDC_RELAY_COMMAND_DELAY, "5");
    r.NormaliseDelayTime(IDC_RELAY_COMMAND_DELAY);
    EXPECT_EQ(r.GetItemText(IDC_RELAY_COMMAND_DELAY), "0005");
    Click(r, IDC_RELAY_SET_COMMAND_DELAY);
    EXPECT_EQ(m_logger.Setting("CTM2"), "0005");
    EXPECT_EQ(Window().ResultLine(), "Command Success");

    // A manual switch shows the new state once the logger confirms it.
    Click(r, CDeviceOutRelay::ManualButtons[1]);
    EXPECT_EQ(m_logger.Relays(), "1111");
    EXPECT_EQ(overview->GetItemText(0, 3), "On");
    EXPECT_TRUE(r.RelayOn(1));
    // Relay_2 is still the chosen relay, so this path switches the same relay as the manual button
    // did.
    Choose(r, IDC_RELAY_ONOFF, "Off");
    Click(r, IDC_RELAY_SET_ONOFF);
    EXPECT_EQ(m_logger.Relays(), "1011");
    EXPECT_EQ(overview->GetItemText(0, 3), "Off");
}

// The cases share one page and run in order, each building on what the earlier ones left. The
// on/off choice is checked before the relay: the third case fails on the empty choice, and the
// fourth, with "On" chosen, on the missing relay.
TEST_F(RelayPage, RefusalsSendNothing) {
    OpenDevicePages();
    CDeviceOutRelay& r = *Pages().RelayPage();
    struct Case {
        int button;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {IDC_RELAY_SET_ALARMS, [] {}, "Relay Channel Control Error"},
        {IDC_RELAY_SET_ALARM_DELAY, [] {}, "Relay Channel Control Error"},
        {IDC_RELAY_SET_ONOFF, [] {}, "Relay Turn on /off Error"},
        {IDC_RELAY_SET_ONOFF, [&] { Choose(r, IDC_RELAY_ONOFF, "On"); }, "Relay Channel Control Error"},
        {IDC_RELAY_SET_ALARM_DELAY, [&] { Choose(r, IDC_RELAY_CHOICE, "Relay_1"); },
         "Alarm Triggered is empty."},
        {IDC_RELAY_SET_COMMAND_DELAY, [&] { r.SetItemText(IDC_RELAY_COMMAND_DELAY, ""); },
         "Command Triggered is empty."},
        {IDC_RELAY_SET_ALARM_DELAY, [&] { r.SetItemText(IDC_RELAY_ALARM_DELAY, "12ab"); },
         "Alarm Triggered must be digits only (0000 to 9999 seconds)."},
    };
    for (const Case& c : cases) {
        m_prompts.Clear();
        c.arrange();
        r.Fire(c.button);
        EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{c.message});
    }
    // A command sent by mistake needs time to arrive before its absence means anything.
    ProcessFor(200);
    EXPECT_TRUE(NewlyReceived().empty());
}

TEST_F(RelayPage, RepliesOfOtherShapes) {
    Window();
    CDeviceOutRelay& r = *Pages().RelayPage();
    CListCtrl* overview = r.Overview();
    // A four-channel unit: four analog codes, then four input codes, each under its own channel.
    r.ParseRelaySettings("#STC5:1;BTM1:0001;CO1:12360412;CO2:00000000;CO3:66666666;#");
    // CO1 is "12360412": 1, 2, 3, 6 fill rows 3 to 6 and 0, 4, 1, 2 fill rows 14 to 17. Row 7 has
    // no channel and stays blank. Code 4 is valid for an analog channel but not for an input,
    // hence "Off.".
    const std::pair<int, const char*> cells[] = {{3, "1st-H"},   {4, "1st-L"},  {5, "1st-H/L"},
                                                 {6, "2nd-H/L"}, {7, ""},       {14, "Off"},
                                                 {15, "Off."},   {16, "Close"}, {17, "Open"}};
    for (const auto& [row, text] : cells)
        EXPECT_EQ(overview->GetItemText(row, 2), text) << row;
    EXPECT_EQ(overview->GetItemText(3, 4), ""); // two relays only
    // A status of more than four relays is cut to four.
    r.ParseRelayStatus("#STA:1;O01:10111;#");
    EXPECT_TRUE(r.RelayOn(0));
    EXPECT_FALSE(r.RelayOn(1));
    EXPECT_TRUE(r.RelayOn(3));
    r.ParseRelayStatus("#STA:1;O01:10;#");
    // A relay absent from a short status counts as off in the stored state, though its overview
    // cell is not redrawn.
    EXPECT_FALSE(r.RelayOn(3));
    EXPECT_EQ(overview->GetItemText(0, 5), "On"); // display left as it was
    // The B model: 16 channels, still 22 digits.
    r.SetModelName("Kelmar-B");
    r.ResetRelayList();
    // The reset rebuilds both lists from the model name, so the name is set first. The overview
    // has three rows above the channels: 3 + 16 = 19.
    EXPECT_EQ(r.Alarms()->GetItemCount(), 16);
    EXPECT_EQ(overview->GetItemCount(), 19);
}
