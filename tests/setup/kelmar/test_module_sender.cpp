// The held module configuration sender, with its packets sent to a receiver on loopback in place
// of the local network's broadcast address.
#include "KelmarFixture.h"

#include "platform/net/UdpSocket.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ModulePacket.h"

namespace {
// The mode is given both as text and as number, and nothing here ties the two together, so a
// caller must pass a matching pair.
NetDeviceRecord Module(const std::string& mac, const std::string& mode, int number) {
    NetDeviceRecord m;
    m.mac = mac;
    m.moduleAddress = "192.168.1.50";
    m.modulePort = "8899";
    m.workModeText = mode;
    m.workModeNumber = number;
    return m;
}
} // namespace

// The module list is global, so it is emptied after each test; otherwise the next test's request
// would send these modules too.
class ModuleSender : public KelmarFixture {
protected:
    void TearDown() override {
        g_ModuleList.clear();
        KelmarFixture::TearDown();
    }
};

TEST_F(ModuleSender, BroadcastAddressIsTheLocalSlash24) {
    EXPECT_EQ(CMysocket::BroadcastAddressOf("192.168.1.20"), "192.168.1.255");
    EXPECT_EQ(CMysocket::BroadcastAddressOf("0.0.0.0"), "");
    EXPECT_EQ(CMysocket::BroadcastAddressOf(""), "");
}

// A real UDP socket on loopback receives the packets, which shows their number, order and bytes as
// sent.
TEST_F(ModuleSender, RequestSevenSendsEveryClientModuleInKeyOrder) {
    plat::UdpSocket receiver;
    // Port 0 lets the system pick a free port, which the sender is then told through LocalPort().
    ASSERT_EQ(receiver.Bind("127.0.0.1", 0), plat::NetStatus::Ok);
    receiver.SetReceiveTimeout(2000);
    Window().ConfigSocket().SetDestination("127.0.0.1", receiver.LocalPort());
    // "b" is put in before "a", so arrival in the order a, b shows that the key decides and not
    // the insertion.
    g_ModuleList["b"] = Module("00:00:00:00:00:0B", "TCP Client", 1);
    g_ModuleList["a"] = Module("00:00:00:00:00:0A", "UDP Client", 0);
    g_ModuleList["c"] = Module("00:00:00:00:00:0C", "TCP Server", 3); // not a client: skipped
    Window().SendMessage(WM_SETUP_REQUEST, 7);

    std::vector<std::string> got;
    std::string bytes, from;
    uint16_t port = 0;
    // Waits for a third packet although two are expected, so that a wrongly sent server module
    // would be caught. The receive time-out of two seconds ends the loop.
    while (got.size() < 3 && receiver.ReceiveFrom(bytes, from, port) == plat::NetStatus::Ok)
        got.push_back(bytes);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 40u);
    // The length is given because the text begins with zero bytes and would otherwise end at the
    // first one.
    EXPECT_EQ(got[0].substr(0, 6), std::string("\0\0\0\0\0\x0a", 6));
    EXPECT_EQ(got[0][28], '\x00'); // UDP Client
    EXPECT_EQ(got[1].substr(0, 6), std::string("\0\0\0\0\0\x0b", 6));
    EXPECT_EQ(got[1][28], '\x01'); // TCP Client
    // Twelve hex digits of the setting become the six bytes 6 to 11, right behind the address.
    EXPECT_EQ(got[1].substr(6, 6), HexToBytes(CSetupCodes::ModuleKey()));
}

// Opening the dialog leaves the standard value in the settings file, a valid hex value replaces it
// at the next Load, and text that is not hex falls back to the standard. Ending on that case also
// leaves the standard value loaded.
TEST_F(ModuleSender, TheAccessFieldIsASettingWithTheStandardValue) {
    Window().OnInitDialog();
    const std::string ini = Folder() + "/KelmarTool.ini";
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Module_Key", "", ini), "323739353830");
    plat::WritePrivateProfileString("Access", "Module_Key", "0102030405ff", ini);
    CSetupCodes::Load(ini);
    EXPECT_EQ(CSetupCodes::ModuleKey(), "0102030405ff");
    plat::WritePrivateProfileString("Access", "Module_Key", "not hex", ini);
    CSetupCodes::Load(ini);
    EXPECT_EQ(CSetupCodes::ModuleKey(), "323739353830");
}
