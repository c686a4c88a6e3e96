// The device pages container and its general settings page against the simulated logger.
#include "DevicePagesFixture.h"

#include "setup/common/CDeviceSensor.h"
#include "setup/common/IdentityReply.h"
#include "setup/kelmar/KelmarCommands.h"

#include <QLineEdit>

namespace {
// Drives the device pages against a simulated logger and checks both sides: what the page shows
// and what the logger has stored or received. Most tests begin with OpenDevicePages, which
// connects and reads the settings, so values the logger is to report are set before it. Two open
// just the window and hand field texts or replies to the page directly. Replies arrive while
// events are processed, hence the waits before many checks. The helper here looks for one command
// in a list of received ones.
bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

using DeviceSetup = DevicePagesFixture;

TEST_F(DeviceSetup, TheWizardReadsTheGeneralSettingsOfTheLogger) {
    // The logger holds codes, the page shows list texts: SA 5 appears as "01 Minute", DKS 3 as "05
    // Minute", and SD1 "11,1,2" as "05 Seconds", "Packet Data" and "02".
    m_logger.SetSetting("SA", "5");
    m_logger.SetSetting("DKS", "3");
    m_logger.SetSetting("SD1", "11,1,2");
    m_logger.SetSetting("SMAR", "017");
    m_logger.SetPasswords("135791", "246802");
    OpenDevicePages();
    EXPECT_EQ(Window().GetItemText(IDC_TITLE), " Setup  >  Kelmar-B");
    EXPECT_EQ(Window().GetItemText(IDC_NEXT), "Finish");
    EXPECT_EQ(Pages().Tabs()->GetItemCount(), 10);
    EXPECT_EQ(Pages().Tabs()->GetItemText(6), "T_V2");
    CDeviceSetup& g = General();
    EXPECT_EQ(g.GetItemText(IDC_DS_STATION), "123456");
    // Just the length is checked, since the test sets no time on the logger; ten characters is the
    // form of 2501021530.
    EXPECT_EQ(g.GetItemText(IDC_DS_CLOCK).size(), 10u);
    EXPECT_EQ(g.GetItemText(IDC_DS_ENQUIRY_PWD), "135791");
    EXPECT_EQ(g.GetItemText(IDC_DS_SETUP_PWD), "246802");
    // Passwords are shown masked.
    EXPECT_EQ(g.ItemAs<QLineEdit>(IDC_DS_SETUP_PWD)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(g.GetItemText(IDC_DS_LOG_INTERVAL), "01 Minute");
    EXPECT_EQ(g.GetItemText(IDC_DS_SD_INTERVAL), "05 Minute");
    EXPECT_EQ(g.GetItemText(IDC_DS_UPLOAD_INTERVAL), "05 Seconds");
    EXPECT_EQ(g.GetItemText(IDC_DS_UPLOAD_FORMAT), "Packet Data");
    EXPECT_EQ(g.GetItemText(IDC_DS_UPLOAD_COUNT), "02");
    EXPECT_EQ(g.GetItemText(IDC_DS_MODBUS_ADDRESS), "017");
    // Group 2: the module's network connection.
    EXPECT_EQ(g.GetItemText(IDC_DS_SERVER_PORT), "6001");
    EXPECT_EQ(g.GetItemText(IDC_DS_SERVER_IP), "192.168.1.10");
    // The lamps work in pairs, client or server and TCP or UDP, so the dark one is checked along
    // with the lit one.
    EXPECT_TRUE(g.LampLit(IDC_DS_LAMP_CLIENT));
    EXPECT_FALSE(g.LampLit(IDC_DS_LAMP_SERVER));
    EXPECT_TRUE(g.LampLit(IDC_DS_LAMP_TCP));
    EXPECT_FALSE(g.LampLit(IDC_DS_LAMP_UDP));
}

TEST_F(DeviceSetup, EachSettingIsWrittenAndReadsBack) {
    OpenDevicePages();
    CDeviceSetup& g = General();
    Choose(g, IDC_DS_LOG_INTERVAL, "01 Minute");
    Click(g, IDC_DS_SET_LOG_INTERVAL);
    EXPECT_EQ(m_logger.Setting("SA"), "5");
    Choose(g, IDC_DS_SD_INTERVAL, "12 Hour");
    Click(g, IDC_DS_SET_SD_INTERVAL);
    // The two intervals have code tables of their own: "01 Minute" was written as 5 to SA, and "12
    // Hour" goes to DKS as 9.
    EXPECT_EQ(m_logger.Setting("DKS"), "9");
    Choose(g, IDC_DS_UPLOAD_INTERVAL, "24 Hour");
    Choose(g, IDC_DS_UPLOAD_FORMAT, "Live Data");
    Choose(g, IDC_DS_UPLOAD_COUNT, "01");
    Click(g, IDC_DS_SET_UPLOAD);
    // Three choices travel in one setting: "24 Hour" gives 10, "Live Data" gives 0, and the count
    // "01" is sent as 1 without its leading zero.
    EXPECT_EQ(m_logger.Setting("SD1"), "10,0,1");
    g.SetItemText(IDC_DS_MODBUS_ADDRESS, "7");
    // The text is set from code, so the handler for leaving the field is called by hand. It pads 7
    // to 007, the form the logger is expected to hold.
    g.OnKillFocusModbusAddress();
    Click(g, IDC_DS_SET_MODBUS);
    EXPECT_EQ(m_logger.Setting("SMAR"), "007");
    g.SetItemText(IDC_DS_CLOCK, "2501021530");
    Click(g, IDC_DS_SET_CLOCK);
    EXPECT_EQ(m_logger.Clock(), "2501021530");
    EXPECT_EQ(Window().ResultLine(), "Command Success");
    g.SetItemText(IDC_DS_ENQUIRY_PWD, "1");
    // Pads "1" to "000001". The setup password already has six characters and goes without this
    // step; one click then sends both.
    g.OnKillFocusPassword(IDC_DS_ENQUIRY_PWD);
    g.SetItemText(IDC_DS_SETUP_PWD, "abc123");
    Click(g, IDC_DS_SET_PASSWORDS);
    EXPECT_EQ(m_logger.EnquiryPassword(), "000001");
    EXPECT_EQ(m_logger.SetupPassword(), "abc123");
    // The book must take over the new setup password, as it is the copy kept on this side of the
    // link.
    EXPECT_EQ(g_AddressBook["123456"].Setup_PWD, "abc123");
    // The station ID, padded before it goes out; the book entry moves with it.
    g.SetItemText(IDC_DS_STATION, "12");
    Click(g, IDC_DS_SET_STATION);
    EXPECT_EQ(g.GetItemText(IDC_DS_STATION), "000012");
    EXPECT_EQ(m_logger.StationId(), "000012");
    EXPECT_EQ(Window().DeviceId(), "000012");
    EXPECT_EQ(g_AddressBook.count("000012"), 1u);

    // "Check" empties the page and reads it again.
    Click(Pages(), IDC_PAGES_CHECK);
    // The server port belongs to group 2, which is read after group 1. As "Check" has emptied the
    // page, a filled port means that both groups have come in again.
    ProcessUntil([&] { return !g.GetItemText(IDC_DS_SERVER_PORT).empty() && !Window().ReadingReply(); });
    EXPECT_EQ(g.GetItemText(IDC_DS_STATION), "000012");
    EXPECT_EQ(g.GetItemText(IDC_DS_LOG_INTERVAL), "01 Minute");
    EXPECT_EQ(g.GetItemText(IDC_DS_SD_INTERVAL), "12 Hour");
    EXPECT_EQ(g.GetItemText(IDC_DS_UPLOAD_INTERVAL), "24 Hour");
    EXPECT_EQ(g.GetItemText(IDC_DS_UPLOAD_FORMAT), "Live Data");
    EXPECT_EQ(g.GetItemText(IDC_DS_UPLOAD_COUNT), "01");
    EXPECT_EQ(g.GetItemText(IDC_DS_ENQUIRY_PWD), "000001");

    // "Reset" puts the factory passwords in and sends them at once.
    Click(g, IDC_DS_RESET_PASSWORDS);
    // One password is read from the page and the other from the logger, which shows both the
    // filling in and the sending.
    EXPECT_EQ(g.GetItemText(IDC_DS_ENQUIRY_PWD), "471302");
    EXPECT_EQ(m_logger.SetupPassword(), "520617");
}

TEST_F(DeviceSetup, RefusalsSendNothing) {
    OpenDevicePages();
    CDeviceSetup& g = General();
    // Empties what the connection filled in; otherwise the "Please fill in" cases would find
    // values to send.
    g.ClearPage();
    // One refused click: arrange prepares the fields, button is fired, and message is the single
    // text expected.
    struct Case {
        int button;
        std::function<void()> arrange;
        const char* message;
    };
    // The order matters, because the page is not cleared between cases. The upload cases build on
    // one another: nothing chosen asks for the interval, "00" chosen asks for the type, "Live
    // Data" added asks for the count. The enquiry password filled in by the second case also lets
    // the later "ab#,12" case get past the check for empty fields.
    const Case cases[] = {
        {IDC_DS_SET_STATION, [] {}, "Please fill in Station ID ."},
        {IDC_DS_SET_PASSWORDS, [&] { g.SetItemText(IDC_DS_ENQUIRY_PWD, "111111"); },
         "Please fill in Device Password."},
        {IDC_DS_SET_CLOCK, [] {}, "Please fill in Device Date Time."},
        {IDC_DS_SET_LOG_INTERVAL, [] {}, "Please select Data Logging Interval."},
        {IDC_DS_SET_SD_INTERVAL, [] {}, "Please select Data Logging Interval."},
        {IDC_DS_SET_UPLOAD, [] {}, "Please select GPRS Upload Interval!"},
        {IDC_DS_SET_UPLOAD, [&] { Choose(g, IDC_DS_UPLOAD_INTERVAL, "00"); },
         "Please select GPRS Upload Type!"},
        {IDC_DS_SET_UPLOAD, [&] { Choose(g, IDC_DS_UPLOAD_FORMAT, "Live Data"); },
         "Please fill in GPRS Upload Reocrd Count."},
        {IDC_DS_SET_MODBUS, [] {}, "Please fill in Modbus Address."},
        // Texts the framing cannot carry.
        {IDC_DS_SET_PASSWORDS, [&] { g.SetItemText(IDC_DS_SETUP_PWD, "ab#,12"); },
         "The setup password may not hold \"#\", \",\" or \";\"."},
        {IDC_DS_SET_CLOCK, [&] { g.SetItemText(IDC_DS_CLOCK, "2501;0"); },
         "The date and time may not hold \"#\", \",\" or \";\"."},
    };
    for (const Case& c : cases) {
        m_prompts.Clear();
        c.arrange();
        g.Fire(c.button);
        ASSERT_EQ(m_prompts.Texts().size(), 1u) << c.message;
        EXPECT_EQ(m_prompts.Texts()[0], c.message);
    }
    // Leaves time for a command sent by mistake to arrive before the record is read.
    ProcessFor(200);
    EXPECT_TRUE(NewlyReceived().empty());
}

TEST_F(DeviceSetup, FieldsAreTidiedWhenTheFocusLeaves) {
    Window();
    CDeviceSetup& g = General();
    // Short numbers are filled with zeros on the left to six digits, a text that is no number
    // becomes all zeros, and a full ID is left alone.
    const std::pair<const char*, const char*> stations[] = {
        {"12", "000012"}, {"x", "000000"}, {"123456", "123456"}};
    for (const auto& [typed, shown] : stations) {
        g.SetItemText(IDC_DS_STATION, typed);
        g.OnKillFocusStation();
        EXPECT_EQ(g.GetItemText(IDC_DS_STATION), shown);
    }
    g.SetItemText(IDC_DS_SETUP_PWD, "7");
    g.OnKillFocusPassword(IDC_DS_SETUP_PWD);
    EXPECT_EQ(g.GetItemText(IDC_DS_SETUP_PWD), "000007");
    g.SetItemText(IDC_DS_MODBUS_ADDRESS, "7");
    g.OnKillFocusModbusAddress();
    EXPECT_EQ(g.GetItemText(IDC_DS_MODBUS_ADDRESS), "007");
    // 300 lies outside 0 to 255, so the field is emptied and a message appears. The list below
    // holds that one message, so the 7 before it raised none.
    g.SetItemText(IDC_DS_MODBUS_ADDRESS, "300");
    g.OnKillFocusModbusAddress();
    EXPECT_EQ(g.GetItemText(IDC_DS_MODBUS_ADDRESS), "");
    EXPECT_EQ(m_prompts.Texts(),
              std::vector<std::string>{"Slave Modbus Address value should be within 0 and 255."});
    // A fixed time replaces the system clock for "Now"; the check is on the ten-character form,
    // not on the digits.
    g.SetClock([] { return std::time_t(0); });
    g.OnNow();
    EXPECT_EQ(g.GetItemText(IDC_DS_CLOCK).size(), 10u);
}

TEST_F(DeviceSetup, ReplyFieldsSelectTheirItems) {
    Window();
    CDeviceSetup& g = General();
    // Must come before the group 2 replies, as it gives the page the station ID 654321 they are
    // compared with. Code 0 differs between the lists: SA 0 selects the item "00", while DKS 0
    // selects nothing.
    g.ParseGroup1Reply("#STC1:654321,001;DC:1;SA:0;DKS:0;SD1:10,0,0;PS:123456,890123;#");
    EXPECT_EQ(g.GetItemText(IDC_DS_LOG_INTERVAL), "00");
    EXPECT_EQ(g.Selected(IDC_DS_SD_INTERVAL), -1);
    EXPECT_EQ(g.GetItemText(IDC_DS_UPLOAD_INTERVAL), "24 Hour");
    EXPECT_EQ(g.GetItemText(IDC_DS_UPLOAD_FORMAT), "Live Data");
    EXPECT_EQ(g.GetItemText(IDC_DS_ENQUIRY_PWD), "123456");
    EXPECT_EQ(g.GetItemText(IDC_DS_SETUP_PWD), "890123");
    // Group 2 of another station is not this page's.
    g.ParseGroup2Reply("#STC2:111111,001;IP1:UDP,Server,7000,10.0.0.1;#");
    EXPECT_EQ(g.GetItemText(IDC_DS_SERVER_PORT), "");
    // The same reply with the matching station ID is taken. Its "ER:010" lights the GSM lamp and
    // leaves the SIM lamp dark.
    g.ParseGroup2Reply("#STC2:654321,001;IP1:UDP,Server,7000,10.0.0.1;ER:010;#");
    EXPECT_EQ(g.GetItemText(IDC_DS_SERVER_PORT), "7000");
    EXPECT_TRUE(g.LampLit(IDC_DS_LAMP_SERVER));
    EXPECT_TRUE(g.LampLit(IDC_DS_LAMP_UDP));
    EXPECT_TRUE(g.LampLit(IDC_DS_LAMP_GSM));
    EXPECT_FALSE(g.LampLit(IDC_DS_LAMP_SIM));
}

TEST_F(DeviceSetup, AMalformedIdentityReplyIsRefusedAsTheConnectStepRefusesIt) {
    OpenDevicePages();
    m_prompts.Clear();
    // The station ID 999 is too short for a valid identity. Just one answer is replaced, so the
    // second "Check" below gets the real one.
    m_logger.ReplaceNextAnswer("#CHEACK1#", "#STC1:999;#");
    // Emptied first, so that an empty station field afterwards shows that nothing was taken from
    // the refused reply.
    General().ClearPage();
    Click(Pages(), IDC_PAGES_CHECK);
    EXPECT_EQ(NewlyReceived(), std::vector<std::string>{"HKLNVE#CHEACK1#"}) << "group 2 is not asked for";
    EXPECT_EQ(General().GetItemText(IDC_DS_STATION), "");
    EXPECT_EQ(Window().ResultLine(), "Data Error");
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{IdentityRefusedText});

    m_prompts.Clear();
    // A refusal must not block the page: the same button reads both groups again and the result
    // line recovers.
    Click(Pages(), IDC_PAGES_CHECK);
    ProcessUntil(
        [&] { return !General().GetItemText(IDC_DS_SERVER_PORT).empty() && !Window().ReadingReply(); });
    EXPECT_EQ(General().GetItemText(IDC_DS_STATION), "123456");
    EXPECT_EQ(Window().ResultLine(), "Command Success");
    EXPECT_TRUE(m_prompts.Texts().empty());
}

TEST_F(DeviceSetup, TabEnquiriesAreSentOncePerTabAndConnection) {
    OpenDevicePages();
    ClickTab(1); // Analog Channel
    ProcessFor(300);
    ClickTab(0);
    // Second visit to the same tab on the same connection, which must send nothing more.
    ClickTab(1);
    ProcessFor(300);
    ClickTab(3); // Digital/Pulse: the same enquiry, another tab
    // The digital tab sends a second enquiry once the first is answered. Waiting for CMD_GROUP4
    // keeps the list from being read between the two.
    ProcessUntil([&] { return !Window().ReadingReply() && g_CurrentCommandId == CMD_GROUP4; });
    ProcessFor(300);
    const std::vector<std::string> sent = NewlyReceived();
    // One from tab 1 and one from tab 3. The enquiry is counted per tab, so tab 3 asks again
    // although tab 1 has already had the same one answered.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "HKLNVE#CHEACK3#"), 2) << ::testing::PrintToString(sent);
    // Ten tabs: the first tab asks nothing when chosen; "Check" asks it.
    EXPECT_FALSE(Has(sent, "HKLNVE#CHEACK1#"));
    EXPECT_EQ(Pages().CurrentTab(), 3);
    // Chained after CHEACK3 on the digital tab.
    EXPECT_TRUE(Has(sent, "HKLNVE#CHEACK4#"));
}

TEST_F(DeviceSetup, VerStatusAndInit) {
    m_logger.SetFirmwareText("Firmware V9.01");
    OpenDevicePages();
    Click(Pages(), IDC_PAGES_VER);
    EXPECT_EQ(General().GetItemText(IDC_DS_TIPS), "Firmware V9.01");
    EXPECT_EQ(Pages().Tabs()->ShownPage(), 0);
    Click(Pages(), IDC_PAGES_STATUS);
    EXPECT_EQ(Pages().Tabs()->ShownPage(), 7);
    EXPECT_EQ(Pages().CurrentTab(), 0); // showing a tab from a button is no selection

    m_prompts.Clear();
    // The key state comes from a replaceable function, so no real keyboard is needed. Three steps
    // follow: without Ctrl there is just a hint, with Ctrl and "No" nothing is sent, and with
    // "Yes" the logger is reset.
    Pages().ctrlDown = [] { return false; };
    Pages().Fire(IDC_PAGES_INIT);
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Press <Ctrl> Key + Init"});
    Pages().ctrlDown = [] { return true; };
    m_prompts.boxAnswers.push_back(plat::IDNO);
    Pages().Fire(IDC_PAGES_INIT);
    ProcessFor(200);
    EXPECT_EQ(m_logger.StationId(), "123456");
    // NewlyReceived gives what came in since it was last called, so the list read after the reset
    // starts at RESET.
    EXPECT_TRUE(NewlyReceived().size() == 2u); // VAR and STATUS only
    m_prompts.boxAnswers.push_back(plat::IDYES);
    Click(Pages(), IDC_PAGES_INIT);
    // RESET is followed by a second command that restores the model. Waiting for model code '1'
    // and an idle link covers both.
    ProcessUntil([&] { return m_logger.ModelCode() == '1' && !Window().ReadingReply(); });
    const std::vector<std::string> sent = NewlyReceived();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "QWBTRF#RESET#");
    EXPECT_EQ(sent[1], "QWBTRF#DC:1#"); // the model written back
    EXPECT_EQ(m_logger.StationId(), "000000");
    EXPECT_EQ(General().GetItemText(IDC_DS_TIPS), "initialize succesed!");
    // The entry is still found under its old key; what follows the reset is its Device_ID field.
    EXPECT_EQ(g_AddressBook["123456"].Device_ID, "000000");
}

TEST_F(DeviceSetup, AModelAHasNineTabsAndItsFirstTabIsAskedOncePerConnection) {
    // Set before connecting, because the set of tabs depends on the model: nine here against ten
    // for the other, with "Data Record " at index 6 where that one has "T_V2".
    m_logger.SetModelCode('0');
    OpenDevicePages();
    EXPECT_EQ(Pages().Tabs()->GetItemCount(), 9);
    EXPECT_EQ(Pages().Tabs()->GetItemText(6), "Data Record ");
    ClickTab(1);
    ProcessFor(300);
    // On this model choosing the first tab does send the group 1 enquiry, unlike with ten tabs.
    // The second visit below must not repeat it, hence the count of 1.
    ClickTab(0);
    ProcessFor(300);
    ClickTab(1);
    ClickTab(0); // the model is known: once per connection
    ProcessFor(300);
    const std::vector<std::string> sent = NewlyReceived();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "HKLNVE#CHEACK1#"), 1) << ::testing::PrintToString(sent);
}

TEST_F(DeviceSetup, TheSensorTabReadsTheSerialNumbers) {
    OpenDevicePages();
    ClickTab(6); // "T_V2"
    CDeviceSensor& s = *Pages().SensorPage();
    // Edit 8 is waited for before edit 1 is read, so that a partly filled page does not pass.
    ASSERT_TRUE(ProcessUntil([&] { return !s.GetItemText(CDeviceSensor::EditId(8)).empty(); }));
    EXPECT_EQ(s.GetItemText(CDeviceSensor::EditId(1)), "28FF4C0A00000001");
    EXPECT_EQ(s.DeviceId(), "123456");
    // Clearing also proves the next step: a serial number seen after it can come only from the new
    // read.
    Click(Pages(), IDC_PAGES_CLEAR);
    EXPECT_EQ(s.GetItemText(CDeviceSensor::EditId(1)), "");
    // The page's own read button asks again.
    Click(s, IDC_SENSOR_READ);
    EXPECT_EQ(s.GetItemText(CDeviceSensor::EditId(1)), "28FF4C0A00000001");
}
