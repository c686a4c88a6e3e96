// The device pages: the tab queries of the container, its buttons, and the general settings page
// against the simulated logger.
#include "PagesFixture.h"

#include "setup/common/CDeviceSensor.h"
#include "setup/common/CMyTableCtrlS.h"
#include "setup/common/IdentityReply.h"
#include "setup/fenwit/pages/CDeviceSetup.h"
#include "support/ReferencePicture.h"
#include "support/WidgetFit.h"

#include <QComboBox>
#include <QTabBar>
#include <QTest>

using DevicePages = PagesFixture;

TEST_F(DevicePages, EachTabIsQueriedOncePerVisitAndTheFirstWaitsForARunningBatch) {
    // Keeps the version batch running long enough for the step to be entered while it is still
    // busy.
    SlowNextAnswer();
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_VERSION, "Version Query", {{10001, "HKLNVE#VAR#"}}));
    Enter();
    Pages().OnTimer(IDT_FIRST_QUERY); // a tick during the batch: still waiting
    // The timer stays armed when its tick finds a batch running, and this is how the first query
    // is put off and not lost.
    EXPECT_TRUE(Pages().HasTimer(IDT_FIRST_QUERY));
    EXPECT_EQ(g_Batch.Id(), BATCH_VERSION);
    TickQuery();
    EXPECT_EQ(Count("HKLNVE#CHEACK1#"), 1);
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_DEVICE_ID), "654321");

    // The digital tab is selected twice in one visit but asks once, because the container
    // remembers which tabs it has queried.
    Select(TAB_DIGITAL);
    Select(TAB_RELAY);
    Select(TAB_DIGITAL);
    EXPECT_EQ(Count("HKLNVE#CHEACK4#"), 1);
    EXPECT_EQ(Count("HKLNVE#CHEACK5#"), 1);
    // Leaving the step forgets which tabs were queried, so the next visit reads the logger again.
    Leave();
    Enter();
    TickQuery();
    EXPECT_EQ(Pages().Tabs()->GetCurSel(), TAB_SETUP) << "leaving the step goes back to the first tab";
    Select(TAB_DIGITAL);
    EXPECT_EQ(Count("HKLNVE#CHEACK4#"), 2) << "asked again on the next visit";
    EXPECT_EQ(Count("HKLNVE#CHEACK1#"), 2);
}

TEST_F(DevicePages, AKeyboardTabChangeDuringABatchLeavesItAndQueriesAfterwards) {
    Enter();
    TickQuery();
    // The key presses below have to arrive while this answer is still outstanding.
    SlowNextAnswer();
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_VERSION, "Version Query", {{10001, "HKLNVE#VAR#"}}));
    QTabBar* bar = Pages().Tabs()->TabBar();
    bar->setFocus();
    // One key press for each tab between the first and the relay tab, so the tabs on the way are
    // selected during the batch as well.
    for (int step = TAB_SETUP; step < TAB_RELAY; ++step)
        QTest::keyClick(bar, Qt::Key_Right); // by keyboard: no click to swallow
    ASSERT_EQ(bar->currentIndex(), TAB_RELAY);
    // The page shown follows the selected tab, so the relay replies fill the page in view.
    EXPECT_EQ(Pages().Tabs()->ShownPage(), TAB_RELAY);
    // Exactly one page may be visible. A second visible page would show controls that do not
    // belong to the selected tab.
    for (int tab = 0; tab < static_cast<int>(Pages().Tabs()->Pages().size()); ++tab)
        EXPECT_EQ(Pages().Tabs()->Pages()[static_cast<std::size_t>(tab)]->isVisible(), tab == TAB_RELAY)
            << tab;
    EXPECT_EQ(g_Batch.Id(), BATCH_VERSION);
    EXPECT_EQ(g_Batch.Commands().size(), 1u);
    // Still unmarked, so the query is pending. Marking the tab now would lose its reading for this
    // visit.
    EXPECT_FALSE(Pages().Queried(TAB_RELAY));
    ASSERT_TRUE(WaitBatchEnd());
    // The version text arrives on the general page although another tab is showing: replies go by
    // the batch id, not by the tab in view.
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_TIPS), "Firmware V3.12 Build 230510")
        << "the batch ended as its own";
    // No further input is needed for the postponed query. Waiting for the command alone would be
    // too early, since it is counted when it arrives and before its reply has filled the page.
    ASSERT_TRUE(ProcessUntil([&] { return Count("HKLNVE#CHEACK5#") == 1 && !g_Batch.Running(); }));
    EXPECT_TRUE(Pages().Queried(TAB_RELAY));
}

TEST_F(DevicePages, ATabClickDuringABatchIsSwallowed) {
    Enter();
    TickQuery();
    // Without an answer the batch stays busy for the whole of the first click.
    Silence();
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_VERSION, "", {{10001, "HKLNVE#VAR#"}}));
    QTabBar* bar = Pages().Tabs()->TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TAB_SENSOR).center());
    // Neither the selected tab nor the page moves, unlike a change by keyboard, which is accepted
    // and queried later.
    EXPECT_EQ(Pages().Tabs()->GetCurSel(), TAB_SETUP);
    EXPECT_EQ(Pages().Tabs()->ShownPage(), TAB_SETUP);
    m_logger.ClearFaults();
    // Ends the batch by hand: the remaining commands are dropped first and then the wait is
    // released, so the runner finds nothing left to send and finishes without the time-out.
    g_Batch.ClearCommands();
    g_Batch.EndHeadWait();
    ASSERT_TRUE(WaitBatchEnd());
    // The same click at the same spot now works, which shows that the running batch was what
    // blocked it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TAB_SENSOR).center());
    EXPECT_EQ(Pages().Tabs()->ShownPage(), TAB_SENSOR);
    EXPECT_TRUE(Pages().SensorPage()->isVisible());
}

TEST_F(DevicePages, TheButtonsOfTheReadRow) {
    Enter();
    TickQuery();
    // "Check" on the tabs that send nothing only clears them.
    Pages().SensorPage()->SetItemText(IDC_SENSOR_SN1, "28FF");
    Pages().ShowTab(TAB_SENSOR);
    // A count taken before the click shows below that "Check" on this tab sent nothing.
    const std::size_t before = m_logger.Received().size();
    Click(Pages(), IDC_PAGES_CHECK);
    EXPECT_EQ(Pages().SensorPage()->GetItemText(IDC_SENSOR_SN1), "");
    // Gives a command that was queued late the time to reach the logger before the counts are
    // compared.
    ProcessFor(300);
    EXPECT_EQ(m_logger.Received().size(), before);

    Click(Pages(), IDC_PAGES_BATCH);
    EXPECT_EQ(Pages().Tabs()->ShownPage(), TAB_BATCH);
    Click(Pages(), IDC_PAGES_VER);
    // The version button changes to the first tab because the version text is shown on that page.
    EXPECT_EQ(Pages().Tabs()->ShownPage(), TAB_SETUP);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_TIPS), "Firmware V3.12 Build 230510");
    Click(Pages(), IDC_PAGES_STATUS);
    // In the same way the status button first brings up the record tab and then sends its enquiry.
    EXPECT_EQ(Pages().Tabs()->ShownPage(), TAB_RECORD);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(m_logger.Received().back(), "HKLNVE#STATUS#");

    // "Check" on the first tab empties it and reads it again.
    GeneralPage().SetItemText(IDC_SETUP_MODBUS, "");
    Pages().ShowTab(TAB_SETUP);
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_MODBUS), "001");
    // Once on entering the step and once for this "Check". Bringing the tab into view with ShowTab
    // does not query it.
    EXPECT_EQ(Count("HKLNVE#CHEACK1#"), 2);
}

TEST_F(DevicePages, InitNeedsCtrlAndWritesBackTheProfilesDefaults) {
    Enter();
    TickQuery();
    // The key state is read through a replaceable function, so the test can decide it without a
    // real key being held.
    Pages().ctrlKeyDown = [] { return false; };
    Click(Pages(), IDC_PAGES_INIT);
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Press <Ctrl> Key + Init"});
    Pages().ctrlKeyDown = [] { return true; };
    // The logger and the program must agree on the profile: initializing resets the logger and
    // then writes the settings of the program's current profile.
    m_logger.SetProfile(3);
    g_CurrentProfile = 3;
    m_logger.ClearReceived();
    Click(Pages(), IDC_PAGES_INIT);
    ASSERT_TRUE(WaitBatchEnd());
    const std::vector<std::string> received = m_logger.Received();
    // One reset, four analog settings and four digital ones, in that order, so AD01 is at index 1
    // and DI04 at index 8.
    ASSERT_EQ(received.size(), 9u);
    EXPECT_EQ(received[0], "QWBTRF#RESET#");
    EXPECT_EQ(received[1], "QWBTRF#AD01:01,0,20.00,0.000,0002,10.00,5.000#");
    EXPECT_EQ(received[4], "QWBTRF#AD04:06,0,20.00,0.000,0002,10.00,5.000#");
    EXPECT_EQ(received[8], "QWBTRF#DI04:0,0000#");
    // The reset comes first because it wipes the settings; the alarm settings sent after it bring
    // the profile back.
    EXPECT_EQ(m_logger.Profile(), 3) << "the reset logger has its profile back";
    // The program's own record of the device follows the reset, or later commands would use an id
    // and a password that the logger no longer has.
    EXPECT_EQ(g_CurrentDevice.deviceId, "000000");
    EXPECT_EQ(g_CurrentDevice.setupPassword, "520617");
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_TIPS), "initialize succesed!");
    EXPECT_NE(RecvLog().find("Initialization Completed!"), std::string::npos);

    g_CurrentProfile = ProfileInvalid;
    m_logger.ClearReceived();
    Click(Pages(), IDC_PAGES_INIT);
    ASSERT_TRUE(WaitBatchEnd());
    // The reset and the four digital settings remain; the four analog ones are left out.
    EXPECT_EQ(m_logger.Received().size(), 5u) << "no analog map for an unknown profile";
}

TEST_F(DevicePages, GeneralSettingsAreCheckedInOrderAndSent) {
    Enter();
    TickQuery();
    CDeviceSetup& page = GeneralPage();
    page.SetItemText(IDC_SETUP_DEVICE_ID, "");
    page.SetItemText(IDC_SETUP_ENQUIRY_PWD, "");
    page.SetItemText(IDC_SETUP_CLOCK, "");
    page.SetItemText(IDC_SETUP_MODBUS, "");
    // A position of -1 means no selection, the state that the prompts for the lists react to.
    page.ItemAs<QComboBox>(IDC_SETUP_INTERVAL)->setCurrentIndex(-1);
    page.ItemAs<QComboBox>(IDC_SETUP_UPLOAD)->setCurrentIndex(-1);
    // Each click gives exactly one prompt, so the order of the buttons here is the order of the
    // first six texts below.
    for (int button : {IDC_SETUP_SET_ID, IDC_SETUP_SET_PWD, IDC_SETUP_SET_CLOCK, IDC_SETUP_SET_INTERVAL,
                       IDC_SETUP_SET_UPLOAD, IDC_SETUP_SET_MODBUS})
        Click(page, button);
    page.ItemAs<QComboBox>(IDC_SETUP_UPLOAD)->setCurrentIndex(1);
    page.ItemAs<QComboBox>(IDC_SETUP_FORMAT)->setCurrentIndex(-1);
    // The upload button checks three lists in turn, interval, type and count, and stops at the
    // first one without a selection. Filling one list at a time therefore brings up the next
    // prompt.
    Click(page, IDC_SETUP_SET_UPLOAD);
    page.ItemAs<QComboBox>(IDC_SETUP_FORMAT)->setCurrentIndex(1);
    page.ItemAs<QComboBox>(IDC_SETUP_COUNT)->setCurrentIndex(-1);
    Click(page, IDC_SETUP_SET_UPLOAD);
    // "#" marks the ends of a command, so a clock text that holds one would cut its own command
    // short and start another.
    page.SetItemText(IDC_SETUP_CLOCK, "2401011200#RESET");
    Click(page, IDC_SETUP_SET_CLOCK);
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{
                  "Please fill in Device ID .", "Please fill in Device Password.",
                  "Please fill in Device Date Time.", "Please select Data Logging Interval.",
                  "Please select GPRS Upload Interval!", "Please fill in Modbus Address.",
                  "Please select GPRS Upload Type!", "Please fill in GPRS Upload Reocrd Count.",
                  "Date / Time may not hold \"#\", \",\" or \";\"."}));
    ProcessFor(200);
    EXPECT_FALSE(g_Batch.Running()) << "nothing was sent";

    page.ItemAs<QComboBox>(IDC_SETUP_COUNT)->setCurrentIndex(2);
    Click(page, IDC_SETUP_SET_UPLOAD);
    ASSERT_TRUE(WaitBatchEnd());
    // The interval at position 1 is sent as code 11, while the type and the count match their
    // positions, 1 and 2.
    EXPECT_EQ(m_logger.Received().back(), "QWBTRF#SD1:11,1,2#");
    EXPECT_EQ(m_logger.Setting("SD1"), "11,1,2");
    page.ItemAs<QComboBox>(IDC_SETUP_INTERVAL)->setCurrentIndex(1); // "01 Minute"
    Click(page, IDC_SETUP_SET_INTERVAL);
    ASSERT_TRUE(WaitBatchEnd());
    // Here too the position and the code differ: position 1, "01 Minute", is stored as 5.
    EXPECT_EQ(m_logger.Setting("SA"), "5");
    EXPECT_EQ(Window().StatusText(), "Command Success");

    // Read back: the lists show what was set.
    page.ClearPage();
    // The page was emptied just before, so the texts below come from decoding the logger's reply,
    // the reverse of the codes sent above.
    Pages().ShowTab(TAB_SETUP);
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(page.GetItemText(IDC_SETUP_INTERVAL), "01 Minute");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_UPLOAD), "05 Seconds");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_FORMAT), "Packet Data");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_COUNT), "02");
}

TEST_F(DevicePages, TheResetButtonWritesTheDefaultPasswordsEvenWhileABatchRuns) {
    Enter();
    TickQuery();
    // Keeps the version batch open, so the command behind the reset button is bound to be refused.
    Silence();
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_VERSION, "", {{10001, "HKLNVE#VAR#"}}));
    GeneralPage().SetItemText(IDC_SETUP_ENQUIRY_PWD, "abc");
    Click(GeneralPage(), IDC_SETUP_RESET_PWD);
    // The edits are filled before the command is queued. They show the defaults even though the
    // prompt reports that nothing could be sent.
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_ENQUIRY_PWD), "471302");
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_SETUP_PWD), "520617");
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Command Running..."});
    EXPECT_EQ(g_Batch.Id(), BATCH_VERSION);
}

TEST_F(DevicePages, FieldsAreTidiedWhenTheyLoseTheFocus) {
    CDeviceSetup& page = GeneralPage();
    // Ids and passwords are filled up with zeros to six digits and the Modbus address to three. A
    // text that is not a number becomes all zeros, and 255 is still accepted.
    const std::tuple<int, const char*, const char*> cases[] = {
        {IDC_SETUP_DEVICE_ID, "12", "000012"},    {IDC_SETUP_DEVICE_ID, "123456", "123456"},
        {IDC_SETUP_DEVICE_ID, "x1", "000000"},    {IDC_SETUP_ENQUIRY_PWD, "7", "000007"},
        {IDC_SETUP_SETUP_PWD, "12345", "012345"}, {IDC_SETUP_MODBUS, "7", "007"},
        {IDC_SETUP_MODBUS, "255", "255"},         {IDC_SETUP_MODBUS, "300", ""}};
    for (const auto& [id, typed, shown] : cases) {
        page.SetItemText(id, typed);
        page.Fire(id, plat::Notify::KillFocus);
        EXPECT_EQ(page.GetItemText(id), shown) << typed;
    }
    // One prompt for all the cases, caused by 300, which is also the one value that empties its
    // edit.
    EXPECT_EQ(m_prompts.Texts(),
              std::vector<std::string>{"Slave Modbus Address value should be within 0 and 255."});
}

TEST_F(DevicePages, TheNetworkStatusAndItsLamps) {
    CDeviceSetup& page = GeneralPage();
    // Calls the parser directly, without a batch. Code 3 for SA reads as "30 Minute", and "10,0,0"
    // for SD1 as "24 Hour" with "Live Data".
    page.ParseGroup1Reply(
        "#STC1:123456,001;DC:0;TM:2401011200;PS:111111,222222;SA:3;DKS:5;SD1:10,0,0;SMAR:009;#");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_INTERVAL), "30 Minute");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_UPLOAD), "24 Hour");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_FORMAT), "Live Data");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_ENQUIRY_PWD), "111111");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_SETUP_PWD), "222222");
    // The first reply set the station id to 123456. A second group with a different id is ignored,
    // so settings of two loggers cannot be mixed on one page.
    page.ParseGroup2Reply("#STC2:999999,001;IP1:UDP,Server,7000,10.0.0.9;#");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_SERVER_PORT), "") << "another logger's settings";
    page.ParseGroup2Reply("#STC2:123456,001;IP1:UDP,Server,7000,10.0.0.9;#");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_SERVER_PORT), "7000");
    EXPECT_EQ(page.GetItemText(IDC_SETUP_SERVER_IP), "10.0.0.9");
    // The lamps work in pairs, server or client and UDP or TCP, and the network reply lights one
    // of each.
    EXPECT_TRUE(page.IsLampLit(IDC_SETUP_LAMP_SERVER));
    EXPECT_FALSE(page.IsLampLit(IDC_SETUP_LAMP_CLIENT));
    EXPECT_TRUE(page.IsLampLit(IDC_SETUP_LAMP_UDP));
    EXPECT_FALSE(page.IsLampLit(IDC_SETUP_LAMP_TCP));
    page.ClearPage();
    EXPECT_EQ(page.GetItemText(IDC_SETUP_SERVER_IP), "");
    EXPECT_TRUE(page.IsLampLit(IDC_SETUP_LAMP_SERVER)) << "clearing keeps the lamps";
    // A reply with the same id is still accepted after the page was cleared, and the lamps then
    // move to the other of each pair.
    page.ParseGroup2Reply("#STC2:123456,001;IP1:TCP,Client,6001,10.0.0.9;#");
    EXPECT_TRUE(page.IsLampLit(IDC_SETUP_LAMP_CLIENT));
    EXPECT_TRUE(page.IsLampLit(IDC_SETUP_LAMP_TCP));
}

TEST_F(DevicePages, AMalformedIdentityReplyIsRefusedAsTheConnectStepRefusesIt) {
    Enter();
    TickQuery();
    ASSERT_EQ(GeneralPage().GetItemText(IDC_SETUP_DEVICE_ID), "654321");
    m_prompts.Clear();
    m_logger.ClearReceived();
    // Replaces the answer to one command only. The id in it is shorter than the usual six digits
    // and no code follows it.
    m_logger.ReplaceNextAnswer("#CHEACK1#", "#STC1:999;#");
    Pages().ShowTab(TAB_SETUP);
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(m_logger.Received().front(), "HKLNVE#CHEACK1#");
    // "Check" emptied the page, and the refused reply put nothing back, so the old id does not
    // remain as if it had just been read.
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_DEVICE_ID), "");
    // A text of its own, different from "Command Fail", which stands for a command that the logger
    // refused.
    EXPECT_EQ(Window().StatusText(), "Data Error");
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{IdentityRefusedText});

    // A whole reply reads as before.
    m_prompts.Clear();
    // The replacement is used up, so the same button now receives the logger's normal answer and
    // the error state must not linger.
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(GeneralPage().GetItemText(IDC_SETUP_DEVICE_ID), "654321");
    EXPECT_EQ(Window().StatusText(), "Command Success");
    EXPECT_TRUE(m_prompts.Texts().empty());
}

TEST_F(DevicePages, TheSensorPageReadsThroughABatch) {
    Enter();
    TickQuery();
    Pages().ShowTab(TAB_SENSOR);
    Click(*Pages().SensorPage(), IDC_SENSOR_READ);
    ASSERT_TRUE(WaitBatchEnd());
    // The batch keeps its id after it has ended, so it can be checked here.
    EXPECT_EQ(g_Batch.Id(), BATCH_SINGLE);
    EXPECT_EQ(m_logger.Received().back(), "HKLNVE#CHEACK0#");
    EXPECT_EQ(Pages().SensorPage()->GetItemText(IDC_SENSOR_SN1), "28FF4C0A00000001");
    // EditId counts from one: the first sensor's number ends in 1 and the fourth's in 4. The edit
    // after the last sensor found is hidden.
    EXPECT_EQ(Pages().SensorPage()->GetItemText(CDeviceSensor::EditId(4)), "28FF4C0A00000004");
    EXPECT_FALSE(Pages().SensorPage()->IsItemVisible(CDeviceSensor::EditId(5)));
}

TEST_F(DevicePages, TheGeneralPagesLampsSitOnThePageInsideTheirFrame) {
    Enter();
    TickQuery();
    CDeviceSetup& page = GeneralPage();
    // Draws the page as it looks on the screen, so the check covers the painted lamps and not just
    // their stored positions.
    const QImage shown = page.grab().toImage();
    // Saved before the check, so the picture is there to look at when the check fails.
    shown.save(QString::fromStdString(TestOutputFolder("fenwit") + "/general_page.png"));
    // The lamps and the captions are listed in the same order, so a new lamp needs its caption at
    // the same place in the second list.
    ExpectLampsInFrame(page, shown, QStringLiteral("WiFi Network Status"),
                       {IDC_SETUP_LAMP_SERVER, IDC_SETUP_LAMP_CLIENT, IDC_SETUP_LAMP_UDP, IDC_SETUP_LAMP_TCP},
                       {QStringLiteral("Server [Corvane - Active]"),
                        QStringLiteral("Client [Corvane - Passive]"), QStringLiteral("UDP"),
                        QStringLiteral("TCP")});
}
