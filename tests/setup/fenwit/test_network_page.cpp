// The network module page: the module's settings read through the wizard's batch, set and read
// again, against the simulated logger's Wi-Fi module.
#include "FenwitFixture.h"

#include "setup/fenwit/CEthernetSetting.h"

#include <QComboBox>
#include <QListWidget>

namespace {

// Takes the wizard to the network step, where a batch reads the module's settings into the page,
// and then works the page as a person would. Results are checked in four places: the page's texts,
// the simulated module's settings, the send and receive logs, and the message boxes. g_WizardStep
// and g_Batch tell when a step has finished.
class NetworkPage : public FenwitFixture {
protected:
    // The wizard to step 3: the module is read on the way.
    void ReachNetworkStep() {
        ReachAddressBook();
        ClickNext();
        ClickNext();
        // Both conditions are needed: the step number alone does not say that the batch reading
        // the module has ended, and the page is complete only then.
        ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 3 && !g_Batch.Running(); }, 60000));
    }
    CEthernetSetting& Page() { return *Window().NetworkPage(); }
    // The selection is set before the notice is fired, because the page reacts to the notice by
    // looking at what is selected. A text that is not in the list gives index -1 and so clears the
    // selection.
    void Choose(int id, const char* text) {
        auto* combo = Page().ItemAs<QComboBox>(id);
        combo->setCurrentIndex(combo->findText(QString::fromLatin1(text)));
        Page().Fire(id, plat::Notify::SelChange);
    }
    int Count(const std::string& text) {
        // One copy of the list is kept so that both iterators belong to the same container. The
        // comparison is exact, so a module command has to be given with its line end.
        const std::vector<std::string> received = m_logger.Received();
        return static_cast<int>(std::count(received.begin(), received.end(), text));
    }
};

} // namespace

TEST_F(NetworkPage, TheWizardReadsTheModuleIntoThePage) {
    ReachNetworkStep();
    CEthernetSetting& page = Page();
    EXPECT_EQ(page.GetItemText(IDC_NET_SSID), "FieldNet");
    EXPECT_EQ(page.GetItemText(IDC_NET_FORMAT), "WPA2PSK");
    EXPECT_EQ(page.GetItemText(IDC_NET_ALGORITHM), "AES");
    EXPECT_EQ(page.GetItemText(IDC_NET_KEY), "fieldnet2024");
    EXPECT_EQ(page.GetItemText(IDC_NET_DHCP), "Yes");
    EXPECT_FALSE(page.IsItemEnabled(IDC_NET_IP)) << "addresses come from DHCP";
    EXPECT_EQ(page.GetItemText(IDC_NET_MODE), "Client [Corvane - Passive]");
    EXPECT_EQ(page.GetItemText(IDC_NET_PROTOCOL), "TCP");
    EXPECT_EQ(page.GetItemText(IDC_NET_SERVER_IP), "192.168.1.10");
    EXPECT_EQ(page.GetItemText(IDC_NET_SERVER_PORT), "6001");
    EXPECT_EQ(page.GetItemText(IDC_NET_TCP_TIMEOUT), "300");
    // The set buttons are usable once the module has been read.
    EXPECT_TRUE(page.IsItemEnabled(IDC_NET_SET_SSID));
    EXPECT_NE(RecvLog().find("+ok=WPA2PSK,AES,****"), std::string::npos) << "the key is masked in the log";
    // The page shows the key in clear, as checked above, but the log must not hold it anywhere,
    // not just in the one reply.
    EXPECT_EQ(RecvLog().find("fieldnet2024"), std::string::npos);

    // "Check" with the module still in command mode: it echoes "+++", so no "a" follows.
    m_logger.ClearReceived();
    // The received list was emptied just before, so the count of "a" and the first command below
    // belong to this check alone and not to the wizard's reading.
    Click(page, IDC_NET_CHECK);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Success");
    EXPECT_EQ(Count("a"), 0);
    EXPECT_EQ(m_logger.Received().front(), "#TOWIF#");
    EXPECT_EQ(page.GetItemText(IDC_NET_SSID), "FieldNet");

    // Leaving the step empties the page; coming back reads it again.
    ClickBack();
    // Going back may run a batch of its own, so the test waits for it to end before it looks at
    // the page.
    ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 2 && !g_Batch.Running(); }));
    EXPECT_EQ(page.GetItemText(IDC_NET_SSID), "");
}

TEST_F(NetworkPage, ARefusedWorkModeIsAskedForAgain) {
    StartLogger();
    // One refusal is ordered before the wizard gets there, so the mode command is received twice:
    // refused once, then taken. The logger has to be started first, as the order goes to the
    // running simulator.
    m_logger.SetModuleRefuseWorkMode(1);
    ReachNetworkStep();
    EXPECT_EQ(Count("AT+WMODE=STA\r\n"), 2);
    EXPECT_EQ(Window().StatusText(), "Command Success");
}

TEST_F(NetworkPage, SettingsAreCheckedSentAndTaken) {
    ReachNetworkStep();
    CEthernetSetting& page = Page();
    page.SetItemText(IDC_NET_SSID, "Plant#TORTU#");
    // Refused because of the "#", which frames the logger's commands. No batch starts, so there is
    // nothing to wait for and the next click can follow at once.
    Click(page, IDC_NET_SET_SSID);
    page.SetItemText(IDC_NET_SSID, "Plant 7");
    Click(page, IDC_NET_SET_SSID);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(m_logger.ModuleSettings().ssid, "Plant 7");
    EXPECT_EQ(Window().StatusText(), "Command Success");

    struct Case {
        const char* format;
        const char* algorithm;
        const char* key;
        const char* refusal;
    };
    // Kept in a variable of its own because the table below holds only a pointer to its
    // characters. At 64 characters it is one over the limit.
    const std::string longKey(64, 'k');
    // Each key just misses its rule: 4 characters where 5 or 13 are wanted, then 7 and 64 where 8
    // to 63 are allowed.
    const Case refused[] = {{"OPEN", "WEB", "1234", "Password Length is 5 or 13."},
                            {"WPA2PSK", "AES", "1234567", "Password Length is >= 8 && <= 63"},
                            {"WPAPSK", "TKIP", longKey.c_str(), "Password Length is >= 8 && <= 63"}};
    for (const Case& c : refused) {
        Choose(IDC_NET_FORMAT, c.format);
        Choose(IDC_NET_ALGORITHM, c.algorithm);
        page.SetItemText(IDC_NET_KEY, c.key);
        Click(page, IDC_NET_SET_KEY);
    }
    Choose(IDC_NET_MODE, "Server [Corvane - Active]");
    EXPECT_FALSE(page.IsItemEnabled(IDC_NET_SERVER_IP));
    Choose(IDC_NET_PROTOCOL, "UDP");
    // Server mode with UDP is refused here, which gives the fifth message in the list below.
    Click(page, IDC_NET_SET_NETWORK);
    EXPECT_FALSE(page.IsItemEnabled(IDC_NET_SET_TIMEOUT)) << "a time-out belongs to TCP";
    // Back to TCP, since the time-out button is disabled under UDP and the next clicks need it.
    Choose(IDC_NET_PROTOCOL, "TCP");
    // The values directly outside the allowed range of 0 to 600.
    for (const char* timeout : {"601", "-1"}) {
        page.SetItemText(IDC_NET_TCP_TIMEOUT, timeout);
        Click(page, IDC_NET_SET_TIMEOUT);
    }
    // The messages stand in the order of the clicks: one for the SSID, three for keys, one for the
    // network and two for time-outs, seven in all. A missing or doubled refusal shows up here.
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{
                                     "SSID may not hold \"#\" or a line end.", "Password Length is 5 or 13.",
                                     "Password Length is >= 8 && <= 63", "Password Length is >= 8 && <= 63",
                                     "TCP is only supported in server ", " TCP Timeout >= 0 && <= 600 ",
                                     " TCP Timeout >= 0 && <= 600 "}));
    // None of the seven refusals may have put a command in the queue.
    EXPECT_FALSE(g_Batch.Running());

    Choose(IDC_NET_FORMAT, "WPAPSK");
    Choose(IDC_NET_ALGORITHM, "TKIP");
    // The longest key allowed, one character shorter than the one refused above.
    page.SetItemText(IDC_NET_KEY, std::string(63, 'k'));
    Click(page, IDC_NET_SET_KEY);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(m_logger.ModuleSettings().keyAlgorithm, "TKIP");
    EXPECT_EQ(SentLog().find(std::string(63, 'k')), std::string::npos) << "the key is masked in the log";
    // The upper limit itself is accepted.
    page.SetItemText(IDC_NET_TCP_TIMEOUT, "600");
    Click(page, IDC_NET_SET_TIMEOUT);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(m_logger.ModuleSettings().tcpTimeout, "600");
    // DHCP is switched off before the addresses are entered, because the address fields are
    // disabled while it is on. The module stores this choice as STATIC.
    Choose(IDC_NET_DHCP, "No");
    page.SetItemText(IDC_NET_IP, "10.0.0.5");
    page.SetItemText(IDC_NET_MASK, "255.255.255.0");
    page.SetItemText(IDC_NET_GATEWAY, "10.0.0.1");
    Click(page, IDC_NET_SET_ADDRESS);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(m_logger.ModuleSettings().addressMode, "STATIC");
    EXPECT_EQ(m_logger.ModuleSettings().ip, "10.0.0.5");
}

TEST_F(NetworkPage, TheScanListIsSortedAndItsHeaderPicksNothing) {
    ReachNetworkStep();
    // Without a delay the scan's answer comes at once, which keeps the test short.
    m_logger.SetModuleScanDelayMs(0);
    Click(Page(), IDC_NET_SEARCH);
    ASSERT_TRUE(WaitBatchEnd());
    auto* list = Page().ItemAs<QListWidget>(IDC_NET_SCAN_LIST);
    // Two networks and the header line, which is kept as an item of the list.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), "1,FieldNet,00:1a:2b:3c:4d:5e,WPA2PSK/AES,82");
    EXPECT_EQ(list->item(1)->text().toStdString(), "6,Workshop,00:1a:2b:3c:4d:60,WPAPSK/TKIP,47");
    // The header sorts last: "1" and "6" come before the "C" of "Ch", since digits precede
    // letters.
    EXPECT_EQ(list->item(2)->text().left(2).toStdString(), "Ch");
    Page().OnScanDoubleClick(list->item(2)->text().toStdString());
    // The SSID is still the one read from the module. Had the header been taken as a network, a
    // column title would stand here.
    EXPECT_EQ(Page().GetItemText(IDC_NET_SSID), "FieldNet");
    Page().OnScanDoubleClick(list->item(1)->text().toStdString());
    // The name is the second field of the line: "6,Workshop,..." gives "Workshop".
    EXPECT_EQ(Page().GetItemText(IDC_NET_SSID), "Workshop");
}
