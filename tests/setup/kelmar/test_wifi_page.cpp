// The Wi-Fi module page and its AT dialogue against the simulated logger's module.
#include "DevicePagesFixture.h"

#include "setup/kelmar/KelmarCommands.h"

#include <QListWidget>

using WifiPage = DevicePagesFixture;

// Opening the page queues a chain of reads, and each reply fills its own controls. AT+TCPTO goes
// last, which is why other tests take a filled timeout field as the sign that the whole page has
// been read.
TEST_F(WifiPage, EnteringThePageReadsTheModule) {
    OpenModulePage();
    CEthernetSetting& w = Wifi();
    EXPECT_EQ(w.GetItemText(IDC_WF_SSID), "FieldNet");
    EXPECT_EQ(w.Choice(IDC_WF_FORMAT), "WPA2PSK");
    EXPECT_EQ(w.Choice(IDC_WF_ALGORITHM), "AES");
    EXPECT_EQ(w.GetItemText(IDC_WF_KEY), "fieldnet2024");
    EXPECT_EQ(w.Choice(IDC_WF_DHCP), "Yes");
    EXPECT_EQ(w.GetItemText(IDC_WF_IP), "192.168.1.50");
    // The address is shown although it cannot be edited: the module reports it, and DHCP only
    // locks the field.
    EXPECT_FALSE(w.IsItemEnabled(IDC_WF_IP)); // DHCP
    EXPECT_EQ(w.Choice(IDC_WF_PROTOCOL), "TCP");
    EXPECT_EQ(w.Choice(IDC_WF_NET_MODE), ClientModeEntry);
    EXPECT_EQ(w.GetItemText(IDC_WF_SERVER_PORT), "6001");
    EXPECT_EQ(w.GetItemText(IDC_WF_SERVER_IP), "192.168.1.10");
    EXPECT_EQ(w.GetItemText(IDC_WF_TCP_TIMEOUT), "300");
    EXPECT_EQ(w.Choice(IDC_WF_RUN_MODE), "Command Mode");
    EXPECT_TRUE(w.IsItemEnabled(IDC_WF_SET_SSID));
    EXPECT_EQ(Window().ResultLine(), "Command Success");
    // The key never reaches the logs in clear.
    EXPECT_EQ(RecvLog().find("fieldnet2024"), std::string::npos);
    const std::vector<std::string> wire = m_logger.Received();
    const std::vector<std::string> reads = {
        "+++",          "a",           "AT+WMODE=STA\r\n", "AT+WSSSID\r\n",
        "AT+WSKEY\r\n", "AT+WANN\r\n", "AT+NETP\r\n",      "AT+TCPTO\r\n"};
    // Connecting puts its own commands on the wire first, so only the tail is compared. The size
    // check must come first, or the start iterator would fall before the beginning of the vector.
    ASSERT_GE(wire.size(), reads.size());
    EXPECT_EQ(std::vector<std::string>(wire.end() - static_cast<long>(reads.size()), wire.end()), reads);
}

// Each group of fields has its own set button and goes out as a separate command, so a group must
// be complete before its button is clicked. The simulated module keeps the values, which lets the
// second half prove that they come back through the read path and not from text left on the page.
TEST_F(WifiPage, SettingsAreWrittenAndReadBack) {
    OpenModulePage();
    CEthernetSetting& w = Wifi();
    w.SetItemText(IDC_WF_SSID, "Plant7");
    Click(w, IDC_WF_SET_SSID);
    Choose(w, IDC_WF_FORMAT, "WPAPSK");
    Choose(w, IDC_WF_ALGORITHM, "TKIP");
    w.SetItemText(IDC_WF_KEY, "secret-pass");
    Click(w, IDC_WF_SET_KEY);
    Choose(w, IDC_WF_DHCP, "No");
    EXPECT_TRUE(w.IsItemEnabled(IDC_WF_IP));
    w.SetItemText(IDC_WF_IP, "10.1.2.3");
    w.SetItemText(IDC_WF_MASK, "255.255.0.0");
    w.SetItemText(IDC_WF_GATEWAY, "10.1.0.1");
    Click(w, IDC_WF_SET_ADDRESS);
    // Server mode locks the server address, since the module then listens instead of dialling out.
    // The protocol must be TCP here, as UDP is refused in this mode.
    Choose(w, IDC_WF_NET_MODE, ServerModeEntry);
    EXPECT_FALSE(w.IsItemEnabled(IDC_WF_SERVER_IP));
    Choose(w, IDC_WF_PROTOCOL, "TCP");
    w.SetItemText(IDC_WF_SERVER_PORT, "8899");
    Click(w, IDC_WF_SET_NETWORK);
    // 600 is the highest timeout accepted; the refusal test covers 601.
    w.SetItemText(IDC_WF_TCP_TIMEOUT, "600");
    Click(w, IDC_WF_SET_TCP_TIMEOUT);
    EXPECT_EQ(Window().ResultLine(), "Command Success");

    const auto s = m_logger.ModuleSettings();
    EXPECT_EQ(s.ssid, "Plant7");
    EXPECT_EQ(s.keyFormat, "WPAPSK");
    EXPECT_EQ(s.keyAlgorithm, "TKIP");
    EXPECT_EQ(s.key, "secret-pass");
    EXPECT_EQ(s.addressMode, "STATIC");
    EXPECT_EQ(s.ip, "10.1.2.3");
    EXPECT_EQ(s.netMode, "Server");
    EXPECT_EQ(s.netPort, "8899");
    EXPECT_EQ(s.tcpTimeout, "600");

    // "Check" empties the page and reads the module again.
    w.Fire(IDC_WF_CHECK);
    // Seen before any reply is handled, the field is empty, so the later "Plant7" can only come
    // from the module.
    EXPECT_EQ(w.GetItemText(IDC_WF_SSID), "");
    // All three conditions are needed: the queue is already empty while the last reply is still on
    // its way, and the timeout field shows that this last reply was read into the page.
    ASSERT_TRUE(ProcessUntil([&] {
        return g_WifiReadQueue.empty() && !Window().ReadingReply() &&
               !w.GetItemText(IDC_WF_TCP_TIMEOUT).empty();
    }));
    EXPECT_EQ(w.GetItemText(IDC_WF_SSID), "Plant7");
    EXPECT_EQ(w.Choice(IDC_WF_ALGORITHM), "TKIP");
    EXPECT_EQ(w.Choice(IDC_WF_DHCP), "No");
    EXPECT_EQ(w.GetItemText(IDC_WF_MASK), "255.255.0.0");
    EXPECT_EQ(w.Choice(IDC_WF_NET_MODE), ServerModeEntry);
    EXPECT_FALSE(w.IsItemEnabled(IDC_WF_SERVER_IP));
    EXPECT_EQ(w.GetItemText(IDC_WF_TCP_TIMEOUT), "600");
}

// The first case clears the page, and every later one keeps what the earlier ones entered. Cases
// with an empty arrange step rely on a field that is still unset, so moving or removing a case
// changes the message that the following ones meet.
TEST_F(WifiPage, RefusalsSendNothing) {
    OpenModulePage();
    CEthernetSetting& w = Wifi();
    const std::string framing = " may not hold \"#\", \",\" or \";\".";
    struct Case {
        int button;
        std::function<void()> arrange;
        std::string message;
    };
    // Lengths sit just outside the limits: 4 characters where 5 or 13 are wanted, then 7 and 64
    // around the range 8 to 63. "pass,word" has 9 characters, so it passes the length check and is
    // stopped by its comma alone. For the network, the mode is checked before the protocol, and
    // only then the pair of them.
    const Case cases[] = {
        {IDC_WF_SET_SSID, [&] { w.ClearPage(); }, "Please enter wireless name."},
        {IDC_WF_SET_SSID, [&] { w.SetItemText(IDC_WF_SSID, "Plant;7"); }, "The wireless name" + framing},
        {IDC_WF_SET_KEY, [] {}, "Please select Encryption Mode."},
        {IDC_WF_SET_KEY, [&] { Choose(w, IDC_WF_FORMAT, "OPEN"); }, "Please select Encryption algorithm."},
        {IDC_WF_SET_KEY,
         [&] {
             Choose(w, IDC_WF_ALGORITHM, "WEB");
             w.SetItemText(IDC_WF_KEY, "abcd");
         },
         "Password Length is 5 or 13."},
        {IDC_WF_SET_KEY,
         [&] {
             Choose(w, IDC_WF_FORMAT, "WPA2PSK");
             Choose(w, IDC_WF_ALGORITHM, "AES");
             w.SetItemText(IDC_WF_KEY, "1234567");
         },
         "Password Length is >= 8 && <= 63"},
        {IDC_WF_SET_KEY, [&] { w.SetItemText(IDC_WF_KEY, std::string(64, 'k')); },
         "Password Length is >= 8 && <= 63"},
        {IDC_WF_SET_KEY, [&] { w.SetItemText(IDC_WF_KEY, "pass,word"); }, "The key" + framing},
        // A key that merely holds "NONE" still goes out, so it is still checked.
        {IDC_WF_SET_KEY, [&] { w.SetItemText(IDC_WF_KEY, "NONE,word"); }, "The key" + framing},
        {IDC_WF_SET_ADDRESS, [] {}, "Please select IP Address Type."},
        {IDC_WF_SET_ADDRESS, [&] { Choose(w, IDC_WF_DHCP, "No"); }, "please enter ip address."},
        {IDC_WF_SET_ADDRESS, [&] { w.SetItemText(IDC_WF_IP, "10.0.0.2"); }, "please enter ip mask."},
        {IDC_WF_SET_ADDRESS, [&] { w.SetItemText(IDC_WF_MASK, "255.0.0.0"); }, "please enter ip gateway."},
        {IDC_WF_SET_ADDRESS, [&] { w.SetItemText(IDC_WF_GATEWAY, "10.0.0.1#"); }, "The gateway" + framing},
        {IDC_WF_SET_NETWORK, [] {}, "Please select NetWork Mode."},
        {IDC_WF_SET_NETWORK, [&] { Choose(w, IDC_WF_NET_MODE, ServerModeEntry); }, "Please select Protocol."},
        {IDC_WF_SET_NETWORK, [&] { Choose(w, IDC_WF_PROTOCOL, "UDP"); }, "TCP is only supported in server "},
        {IDC_WF_SET_TCP_TIMEOUT, [] {}, "Please enter TCP Timeout."},
        {IDC_WF_SET_TCP_TIMEOUT, [&] { w.SetItemText(IDC_WF_TCP_TIMEOUT, "601"); },
         " TCP Timeout >= 0 && <= 600 "},
        {IDC_WF_SET_TCP_TIMEOUT, [&] { w.SetItemText(IDC_WF_TCP_TIMEOUT, "-1"); },
         " TCP Timeout >= 0 && <= 600 "},
    };
    // Counted after the page has opened, so that its own reads are not taken for commands sent by
    // the cases.
    const std::size_t before = m_logger.Received().size();
    for (const Case& c : cases) {
        m_prompts.Clear();
        c.arrange();
        w.Fire(c.button);
        // Exactly one message per refusal. The assertion also guards the index on the next line.
        ASSERT_EQ(m_prompts.Texts().size(), 1u) << c.message;
        EXPECT_EQ(m_prompts.Texts()[0], c.message);
    }
    ProcessFor(200);
    EXPECT_EQ(m_logger.Received().size(), before);
}

// The received list is cleared after the page has been read, so the final comparison covers the
// four writes alone, in order, with nothing sent between them.
TEST_F(WifiPage, AcceptedEdgesGoOutAsTyped) {
    OpenModulePage();
    CEthernetSetting& w = Wifi();
    m_logger.ClearReceived();
    Choose(w, IDC_WF_FORMAT, "OPEN");
    Choose(w, IDC_WF_ALGORITHM, "WEB");
    // Thirteen characters, the longer of the two lengths accepted for this algorithm. The entry
    // shown as "WEB" goes out as "WEP-A".
    w.SetItemText(IDC_WF_KEY, "abcdefghijklm");
    Click(w, IDC_WF_SET_KEY);
    Choose(w, IDC_WF_DHCP, "Yes");
    // With DHCP the address fields are sent empty but their commas stay, so the command keeps its
    // number of fields.
    Click(w, IDC_WF_SET_ADDRESS);
    Choose(w, IDC_WF_NET_MODE, ClientModeEntry);
    Choose(w, IDC_WF_PROTOCOL, "UDP");
    EXPECT_FALSE(w.IsItemEnabled(IDC_WF_TCP_TIMEOUT));
    w.SetItemText(IDC_WF_SERVER_PORT, "7000");
    w.SetItemText(IDC_WF_SERVER_IP, "10.9.8.7");
    Click(w, IDC_WF_SET_NETWORK);
    // UDP locks the timeout field, yet its set button still sends. Text that is not a number goes
    // out as 0, which lies inside the accepted range.
    w.SetItemText(IDC_WF_TCP_TIMEOUT, "abc");
    Click(w, IDC_WF_SET_TCP_TIMEOUT);
    EXPECT_EQ(m_logger.Received(),
              (std::vector<std::string>{"AT+WSKEY=OPEN,WEP-A,abcdefghijklm\r\n", "AT+WANN=DHCP,,,,\r\n",
                                        "AT+NETP=UDP,CLIENT,7000,10.9.8.7\r\n", "AT+TCPTO=0\r\n"}));
}

TEST_F(WifiPage, ARefusedSettingIsReportedAndNotJoinedToTheNext) {
    OpenModulePage();
    CEthernetSetting& w = Wifi();
    w.SetItemText(IDC_WF_SSID, std::string(40, 'n')); // longer than the module takes
    Click(w, IDC_WF_SET_SSID);
    EXPECT_EQ(Window().ResultLine(), "Command Fail ");
    // A refusal must empty the shared reply buffer. Text left there would stand in front of the
    // next reply, and the accepted "Plant8" would be read as part of the failed exchange.
    EXPECT_TRUE(g_WifiReplyBuffer.empty());
    const int before = Window().RepliesDispatched();
    w.SetItemText(IDC_WF_SSID, "Plant8");
    Click(w, IDC_WF_SET_SSID);
    EXPECT_EQ(Window().ResultLine(), "Command Success");
    // One more dispatch, not two: the refused reply is not handed out again with the new one.
    EXPECT_EQ(Window().RepliesDispatched(), before + 1);
    EXPECT_EQ(m_logger.ModuleSettings().ssid, "Plant8");
}

TEST_F(WifiPage, ARefusedWorkModeIsAskedAgainAFewTimesThenReported) {
    Connect();
    // Set after connecting but before Next, because entering the page is what sends the work mode.
    // Two refusals and one acceptance make the three sends counted below.
    m_logger.SetModuleRefuseWorkMode(2);
    ClickNext();
    ASSERT_TRUE(ProcessUntil([&] {
        return g_WifiReadQueue.empty() && !Window().ReadingReply() &&
               !Wifi().GetItemText(IDC_WF_TCP_TIMEOUT).empty();
    }));
    const std::vector<std::string> wire = m_logger.Received();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "AT+WMODE=STA\r\n"), 3);

    // A module that never takes it is not asked for ever.
    m_logger.SetModuleRefuseWorkMode(1000);
    m_logger.ClearReceived();
    Wifi().Fire(IDC_WF_CHECK);
    ASSERT_TRUE(
        ProcessUntil([&] { return Window().ResultLine() == "Command Fail " && !Window().ReadingReply(); }));
    // Leaves time for a further attempt to show itself, so that the count of six is final: the
    // first request and five repeats.
    ProcessFor(600);
    const std::vector<std::string> again = m_logger.Received();
    EXPECT_EQ(std::count(again.begin(), again.end(), "AT+WMODE=STA\r\n"), 6);
    // Giving up also drops the reads queued behind the work mode; the SSID is never asked for.
    EXPECT_EQ(std::count(again.begin(), again.end(), "AT+WSSSID\r\n"), 0);
}

// The first entry is the column header, so three entries mean two networks. A double click on the
// header leaves the SSID alone, while one on a network copies its second comma-separated field.
TEST_F(WifiPage, TheScanListsNetworksAndAChosenOneBecomesTheSsid) {
    OpenModulePage();
    CEthernetSetting& w = Wifi();
    // The delayed answer makes the list arrive well after the click, so the test has to wait for
    // entries and not just for an idle window.
    m_logger.SetModuleScanDelayMs(100);
    Click(w, IDC_WF_SEARCH);
    ProcessUntil([&] { return !w.ScanEntries().empty() && !Window().ReadingReply(); });
    const std::vector<std::string> entries = w.ScanEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "Ch,SSID,BSSID,Security,Indicator");
    EXPECT_EQ(entries[2], "6,Workshop,00:1a:2b:3c:4d:60,WPAPSK/TKIP,47");
    w.SetItemText(IDC_WF_SSID, "kept");
    w.OnScanDoubleClick(0);
    EXPECT_EQ(w.GetItemText(IDC_WF_SSID), "kept");
    w.OnScanDoubleClick(2);
    EXPECT_EQ(w.GetItemText(IDC_WF_SSID), "Workshop");
}

// Replies are handed straight to the parser, with no connection open. It returns 0 when the values
// were read into the page and -1 for a refusal; some commands return 1 for a reply they accept, as
// 6010 and 6013 do below.
TEST_F(WifiPage, RepliesReadIntoThePage) {
    Window();
    CEthernetSetting& w = Wifi();
    EXPECT_EQ(w.ParseModuleReply(6018, "+ok=OPEN,NONE\r\n"), 0);
    EXPECT_EQ(w.Choice(IDC_WF_FORMAT), "OPEN");
    EXPECT_EQ(w.Choice(IDC_WF_ALGORITHM), "NONE");
    w.SetItemText(IDC_WF_KEY, "kept");
    EXPECT_EQ(w.ParseModuleReply(6018, "+ok=OPEN\r\n"), 0);
    // A reply without a key field leaves the typed key as it was, whereas the refusal that follows
    // empties the format choice.
    EXPECT_EQ(w.GetItemText(IDC_WF_KEY), "kept");
    EXPECT_EQ(w.ParseModuleReply(6018, "+ERR=-1"), -1);
    EXPECT_EQ(w.Choice(IDC_WF_FORMAT), "");
    EXPECT_EQ(w.ParseModuleReply(6023, "+ok=TCP,Server,8899,10.0.0.9"), 0);
    // The server reply sets the locks as well as the values: TCP opens the timeout field, and
    // server mode closes the server address.
    EXPECT_TRUE(w.IsItemEnabled(IDC_WF_TCP_TIMEOUT));
    EXPECT_FALSE(w.IsItemEnabled(IDC_WF_SERVER_IP));
    EXPECT_EQ(w.ParseModuleReply(6010, "a"), 1);
    EXPECT_EQ(w.Choice(IDC_WF_RUN_MODE), "Communication Mode");
    EXPECT_EQ(w.ParseModuleReply(6013, "+ok=AP"), 1);
    // An "+ok" is not enough for 6009: this answer still counts as a failure.
    EXPECT_EQ(w.ParseModuleReply(6009, "+ok=STA"), -1);
    EXPECT_EQ(w.ParseModuleReply(6024, "+ERR=-1"), -1);
    EXPECT_EQ(w.ParseModuleReply(6016, "+ERR=-1"), -1);
    EXPECT_EQ(w.GetItemText(IDC_WF_SSID), "");
}

// Nothing is connected here, so the check stops at a message before any read is queued.
TEST_F(WifiPage, CheckWithThePortClosedSaysSo) {
    Window();
    Wifi().Fire(IDC_WF_CHECK);
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Please connect usb first!"});
}

TEST_F(WifiPage, NextRestartsTheModuleAndOpensTheDevicePages) {
    OpenModulePage();
    // Cleared so that the indexes below count from the first command sent by Next.
    m_logger.ClearReceived();
    ClickNext();
    EXPECT_EQ(Window().WizardStep(), 1); // until the logger confirms the restart
    ASSERT_TRUE(ProcessUntil([&] { return Window().WizardStep() == 2; }));
    // The page changes as soon as the restart is confirmed, while the first command of the device
    // pages may still be on its way. Waiting for four commands also keeps the indexes within
    // range.
    ASSERT_TRUE(ProcessUntil([&] { return m_logger.Received().size() >= 4; }));
    const std::vector<std::string> wire = m_logger.Received();
    EXPECT_EQ(wire[0], "#TORTU#");
    EXPECT_EQ(wire[1], "QWBTRF#RSTWIF#");
    EXPECT_EQ(wire[2], "#TORTU#");
    EXPECT_EQ(wire[3], "HKLNVE#CHEACK1#");
    EXPECT_TRUE(Window().IsItemEnabled(IDC_BACK));
    // "Back" returns to the module page and reads it again.
    ProcessUntil(
        [&] { return !Window().ReadingReply() && !General().GetItemText(IDC_DS_SERVER_PORT).empty(); });
    QTest::mouseClick(Window().ItemAs<QPushButton>(IDC_BACK), Qt::LeftButton);
    EXPECT_EQ(Window().WizardStep(), 1);
    EXPECT_EQ(Window().GetItemText(IDC_NEXT), "Next>");
    ASSERT_TRUE(ProcessUntil([&] { return !Wifi().GetItemText(IDC_WF_TCP_TIMEOUT).empty(); }));
}
