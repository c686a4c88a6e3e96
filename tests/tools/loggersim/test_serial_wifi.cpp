/*
 * Tests the simulated WiFi module twice over: fed directly, and behind a KelmarSerialLogger
 * reached through a serial client. The direct tests pass bytes to Feed and compare the joined
 * answer pieces, first for a table of AT commands and then for the changes of mode. The tests on
 * the logger follow a whole session: switch the link to the module, escape into command mode, read
 * or set, switch back and restart. Order matters there, since AT texts are answered only after
 * "+++" and "a" have both been sent.
 */
#include "SerialTestClient.h"

#include "tools/loggersim/KelmarSerialLogger.h"
#include "tools/loggersim/SerialWifiModule.h"

#include <gtest/gtest.h>

using loggersim::SerialWifiModule;

namespace {

// Feed hands its answer back in pieces; the tests care only about the bytes, so these are put
// together in order. No pieces give an empty string, which is how silence is checked.
std::string Joined(const std::vector<SerialWifiModule::Piece>& pieces) {
    std::string text;
    for (const auto& p : pieces)
        text += p.bytes;
    return text;
}

// A module already in command mode.
SerialWifiModule CommandModeModule() {
    SerialWifiModule module;
    module.Feed("+++");
    module.Feed("a");
    return module;
}

// One row of the table: a command with its expected answer, then a read that shows what the module
// kept. An empty `read` skips the second step.
struct AtCase {
    const char* set;      // sent first ("" for none)
    const char* setReply; // what the set answers
    const char* read;
    const char* readReply;
};

TEST(WifiModule, SetsReadBackAndBadValuesAreRefused) {
    // The rows pin limits and spelling. TCPTO takes 600 but refuses 601, and the read then still
    // gives 300. A WEP-A key of five characters passes and one of four does not. SERVER reads back
    // as Server and ON as on, while the empty last field of a static WANN is dropped.
    const AtCase cases[] = {
        {"AT+WSSSID=Plant7\r\n", "+ok\r\n\r\n", "AT+WSSSID\r\n", "+ok=Plant7\r\n\r\n"},
        {"AT+WSKEY=WPAPSK,TKIP,secret123\r\n", "+ok\r\n\r\n", "AT+WSKEY\r\n",
         "+ok=WPAPSK,TKIP,secret123\r\n\r\n"},
        {"AT+WSKEY=OPEN,NONE\r\n", "+ok\r\n\r\n", "AT+WSKEY\r\n", "+ok=OPEN,NONE\r\n\r\n"},
        {"AT+WSKEY=OPEN,WEP-A,abcde\r\n", "+ok\r\n\r\n", "AT+WSKEY\r\n", "+ok=OPEN,WEP-A,abcde\r\n\r\n"},
        {"AT+WSKEY=WPA2PSK,AES,short\r\n", "+ERR=-1\r\n\r\n", "AT+WSKEY\r\n",
         "+ok=WPA2PSK,AES,fieldnet2024\r\n\r\n"},
        {"AT+WSKEY=OPEN,WEP-A,abcd\r\n", "+ERR=-1\r\n\r\n", "", ""},
        {"AT+WANN=STATIC,10.0.0.5,255.0.0.0,10.0.0.1,\r\n", "+ok\r\n\r\n", "AT+WANN\r\n",
         "+ok=STATIC,10.0.0.5,255.0.0.0,10.0.0.1\r\n\r\n"},
        {"AT+WANN=DHCP,,,,\r\n", "+ok\r\n\r\n", "AT+WANN\r\n",
         "+ok=DHCP,192.168.1.50,255.255.255.0,192.168.1.1\r\n\r\n"},
        {"AT+NETP=TCP,SERVER,8899,10.0.0.9\r\n", "+ok\r\n\r\n", "AT+NETP\r\n",
         "+ok=TCP,Server,8899,10.0.0.9\r\n\r\n"},
        {"AT+NETP=UDP,SERVER,8899,10.0.0.9\r\n", "+ERR=-1\r\n\r\n", "", ""},
        {"AT+TCPTO=600\r\n", "+ok\r\n\r\n", "AT+TCPTO\r\n", "+ok=600\r\n\r\n"},
        {"AT+TCPTO=601\r\n", "+ERR=-1\r\n\r\n", "AT+TCPTO\r\n", "+ok=300\r\n\r\n"},
        {"AT+TCPB=ON\r\n", "+ok\r\n\r\n", "AT+TCPB\r\n", "+ok=on\r\n\r\n"},
        {"AT+TCPADDB=10.1.1.1\r\n", "+ok\r\n\r\n", "AT+TCPADDB\r\n", "+ok=10.1.1.1\r\n\r\n"},
        {"AT+TCPPTB=7000\r\n", "+ok\r\n\r\n", "AT+TCPPTB\r\n", "+ok=7000\r\n\r\n"},
        {"AT+TCPTOB=45\r\n", "+ok\r\n\r\n", "AT+TCPTOB\r\n", "+ok=45\r\n\r\n"},
        {"AT+WMODE=AP\r\n", "+ok\r\n\r\n", "AT+WMODE\r\n", "+ok=AP\r\n\r\n"},
        {"AT+NOSUCH\r\n", "+ERR=-1\r\n\r\n", "", ""},
    };
    // Each row gets a fresh module, so a value set by one row cannot leak into the read of the
    // next.
    for (const AtCase& c : cases) {
        SerialWifiModule module = CommandModeModule();
        EXPECT_EQ(Joined(module.Feed(c.set)), c.setReply) << c.set;
        if (*c.read) {
            EXPECT_EQ(Joined(module.Feed(c.read)), c.readReply) << c.set;
        }
    }
}

TEST(WifiModule, EscapeSequenceAndModes) {
    SerialWifiModule module;
    EXPECT_EQ(Joined(module.Feed("AT+WSSSID\r\n")), "") << "transparent: AT texts are data";
    // Two plus signs alone bring no answer; the third, in a call of its own, completes the escape.
    EXPECT_EQ(Joined(module.Feed("++")), "");
    EXPECT_EQ(Joined(module.Feed("+")), "a") << "the escape may come in pieces";
    EXPECT_EQ(module.CurrentMode(), SerialWifiModule::Mode::AwaitingConfirm);
    EXPECT_EQ(Joined(module.Feed("a")), "+ok");
    EXPECT_EQ(module.CurrentMode(), SerialWifiModule::Mode::Command);
    EXPECT_EQ(Joined(module.Feed("+++")), "+++") << "in command mode the escape is echoed";
    EXPECT_EQ(Joined(module.Feed("AT+ENTM\r\n")), "+ok\r\n\r\n");
    EXPECT_EQ(module.CurrentMode(), SerialWifiModule::Mode::Transparent);

    // An escape not confirmed with "a" falls back to transparent mode.
    module.Feed("+++");
    EXPECT_EQ(Joined(module.Feed("x")), "");
    EXPECT_EQ(module.CurrentMode(), SerialWifiModule::Mode::Transparent);

    // Echo on: each AT command comes back before its answer.
    SerialWifiModule echoing = CommandModeModule();
    // Echo is turned on after the escape, so only the AT command is seen to come back.
    echoing.SetEcho(true);
    EXPECT_EQ(Joined(echoing.Feed("AT+TCPTO\r\n")), "AT+TCPTO\r\n+ok=300\r\n\r\n");
}

// Runs a logger for each test and talks to it through a client on the path that Start returned.
// The client is declared after the logger and is therefore destroyed first, while the logger still
// exists.
class KelmarWifi : public ::testing::Test {
protected:
    void SetUp() override {
        m_logger.SetModuleScanDelayMs(50);
        const std::string path = m_logger.Start();
        // A fatal failure in SetUp keeps the test body from running, so Ask never meets an empty
        // m_client.
        ASSERT_FALSE(path.empty());
        m_client = std::make_unique<SerialTestClient>(path);
    }
    std::string Ask(const std::string& text) { return m_client->Ask(text); }

    loggersim::KelmarSerialLogger m_logger;
    std::unique_ptr<SerialTestClient> m_client;
};

TEST_F(KelmarWifi, ReadSequenceOfTheSetupTool) {
    EXPECT_EQ(Ask("#TOWIF#"), "OK:1");
    EXPECT_EQ(Ask("+++"), "a");
    EXPECT_EQ(Ask("a"), "+ok");
    EXPECT_NE(Ask("AT+WMODE=STA\r\n").find("+ok"), std::string::npos);
    EXPECT_EQ(Ask("AT+WSSSID\r\n"), "+ok=FieldNet\r\n\r\n");
    EXPECT_EQ(Ask("AT+WSKEY\r\n"), "+ok=WPA2PSK,AES,fieldnet2024\r\n\r\n");
    EXPECT_EQ(Ask("AT+WANN\r\n"), "+ok=DHCP,192.168.1.50,255.255.255.0,192.168.1.1\r\n\r\n");
    EXPECT_EQ(Ask("AT+NETP\r\n"), "+ok=TCP,Client,6001,192.168.1.10\r\n\r\n");
    EXPECT_EQ(Ask("AT+TCPTO\r\n"), "+ok=300\r\n\r\n");
    // This request bypasses the fixture's Ask to pass 300 of its own, as the scan is subject to
    // the delay set in SetUp.
    const std::string scan = m_client->Ask("AT+WSCAN\r\n", 300);
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // answer.
    EXPECT_EQ(scan.rfind("+ok=\r\nCh,", 0), 0u) << scan;
    EXPECT_NE(scan.find("\r\n1,FieldNet,"), std::string::npos) << scan;
    // Entering again while the module is still in command mode: "+++" is echoed.
    EXPECT_EQ(Ask("+++"), "+++");
}

TEST_F(KelmarWifi, SetThenRestartThenReadBack) {
    Ask("#TOWIF#");
    Ask("+++");
    Ask("a");
    EXPECT_EQ(Ask("AT+NETP=UDP,CLIENT,6100,10.2.3.4\r\n"), "+ok\r\n\r\n");
    EXPECT_EQ(Ask("AT+WSSSID=Plant7\r\n"), "+ok\r\n\r\n");
    // Leaving the page: back to the logger, restart the module.
    EXPECT_EQ(Ask("#TORTU#"), "OK:0");
    // RSTWIF is a logger command, not an AT command, so the link has to be back at the logger
    // before it is sent.
    EXPECT_EQ(Ask("QWBTRF#RSTWIF#\r\n"), "#STS:123456,Set success!#");
    EXPECT_EQ(m_logger.ModuleMode(), SerialWifiModule::Mode::Transparent);
    // The logger reports the module's network settings in group 2.
    EXPECT_EQ(ReplyField(Ask("HKLNVE#CHEACK2#"), "IP1:"), "UDP,Client,6100,10.2.3.4");
    // The restart kept the settings; the module needs the escape again.
    EXPECT_EQ(Ask("#TOWIF#"), "OK:1");
    EXPECT_EQ(Ask("AT+WSSSID\r\n"), "") << "transparent after the restart";
    EXPECT_EQ(Ask("+++"), "a");
    EXPECT_EQ(Ask("a"), "+ok");
    EXPECT_EQ(Ask("AT+WSSSID\r\n"), "+ok=Plant7\r\n\r\n");
    EXPECT_EQ(m_logger.ModuleSettings().ssid, "Plant7");
}

TEST_F(KelmarWifi, RefusedWorkModeComesWithItsEcho) {
    // Two refusals are ordered, so the loop sees both and the third try, the same command,
    // succeeds. The refused answers are searched rather than compared because the echoed command
    // stands in the same text.
    m_logger.SetModuleRefuseWorkMode(2);
    Ask("#TOWIF#");
    Ask("+++");
    Ask("a");
    for (int i = 0; i < 2; ++i) {
        const std::string refused = Ask("AT+WMODE=STA\r\n");
        EXPECT_NE(refused.find("AT+WMODE=STA"), std::string::npos) << refused;
        EXPECT_NE(refused.find("+ERR=-1"), std::string::npos) << refused;
    }
    EXPECT_EQ(Ask("AT+WMODE=STA\r\n"), "+ok\r\n\r\n");
}

} // namespace
