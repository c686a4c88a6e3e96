// The network module's discovery reply and configuration packet.
#include "setup/common/ModulePacket.h"

#include <gtest/gtest.h>

namespace {
// Builds the 35-byte reply with its numbers and addresses low byte first: 6 bytes of MAC, 1 module
// byte, 6 for the second address and port, 6 for the module address and port, 4 for the third
// address, 1 work mode, 3 for the baud rate, 1 serial format, 3 zeros and 4 for the fourth
// address.
std::string Reply(unsigned char workMode, unsigned port) {
    std::string b = {'\x00', '\x1a', '\x2b', '\x3c', '\x4d', '\x5e', '\x07'};
    b += std::string("\x0b\x01\xa8\xc0", 4); // 192.168.1.11
    b += std::string("\x72\x17", 2);         // 6002
    b += std::string("\x32\x01\xa8\xc0", 4); // 192.168.1.50
    b += static_cast<char>(port & 0xFF);
    b += static_cast<char>(port >> 8);
    b += std::string("\x01\x01\xa8\xc0", 4); // 192.168.1.1
    b += static_cast<char>(workMode);
    // The explicit length keeps the leading zero byte; a plain literal would end there and add
    // nothing. 115200 is 0x01C200, hence 00 C2 01.
    b += std::string("\x00\xc2\x01", 3); // 115200 as the module reports it
    b += '\x03';
    b += std::string("\x00\x00\x00", 3);
    b += std::string("\x00\xff\xff\xff", 4); // 255.255.255.0
    return b;
}
} // namespace

TEST(ModulePacket, HexForms) {
    EXPECT_EQ(IpToHexLE("192.168.1.50"), "3201A8C0");
    EXPECT_EQ(PortToHexLE("1500"), "DC05");
    EXPECT_EQ(PortToHexLE("8899"), "C322");
    EXPECT_EQ(HexToBytes("3201a8C0"), std::string("\x32\x01\xa8\xc0", 4));
    EXPECT_EQ(HexToBytes("41zz42"), "A") << "stops where the digits end";
}

TEST(ModulePacket, AReplyIsReadByItsFixedLayout) {
    NetDeviceRecord module;
    ASSERT_TRUE(ParseDiscoveryReply(Reply(1, 8899), module));
    EXPECT_EQ(module.mac, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(module.moduleByte, "07");
    EXPECT_EQ(module.secondAddress, "192.168.1.11");
    EXPECT_EQ(module.secondPort, "6002");
    EXPECT_EQ(module.moduleAddress, "192.168.1.50");
    EXPECT_EQ(module.modulePort, "8899");
    EXPECT_EQ(module.thirdAddress, "192.168.1.1");
    EXPECT_EQ(module.workModeText, "TCP Client");
    EXPECT_EQ(module.workModeNumber, 1);
    EXPECT_EQ(module.baudRate, "115200");
    EXPECT_EQ(module.serialFormat, "03");
    EXPECT_EQ(module.fourthAddress, "255.255.255.0");
    // 34 bytes is one short of the full layout.
    EXPECT_FALSE(ParseDiscoveryReply(Reply(1, 8899).substr(0, 34), module)) << "too short to be a reply";
    // Work mode 9 has no name, yet the reply is accepted. The text must be emptied, since the
    // record still holds TCP Client from the first parse.
    ASSERT_TRUE(ParseDiscoveryReply(Reply(9, 1500), module));
    EXPECT_EQ(module.workModeText, "");
}

TEST(ModulePacket, TheConfigurationPacketCarriesTheKeyAndFixedSerialSettings) {
    NetDeviceRecord module;
    ASSERT_TRUE(ParseDiscoveryReply(Reply(1, 8899), module));
    // Only the text changes and workModeNumber stays 1, so the 03 at byte 28 shows that the packet
    // takes its mode from the text.
    module.workModeText = "TCP Server";
    const std::string hex = BuildModuleConfigPacket(module, "323739353830");
    ASSERT_EQ(hex.size(), 80u);
    const std::string bytes = HexToBytes(hex);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x00\x1a\x2b\x3c\x4d\x5e", 6));
    // The key is given as twelve hex digits and lands as six bytes right after the MAC.
    EXPECT_EQ(bytes.substr(6, 6), "279580");
    EXPECT_EQ(bytes.substr(18, 4), std::string("\x32\x01\xa8\xc0", 4));
    EXPECT_EQ(bytes.substr(22, 2), std::string("\xc3\x22", 2));
    EXPECT_EQ(bytes[28], '\x03');
    // 9600 is 0x002580, low byte first 80 25 00.
    EXPECT_EQ(bytes.substr(29, 3), std::string("\x80\x25\x00", 3)) << "9600 whatever the module reported";
    EXPECT_EQ(bytes[32], '\x03');
    EXPECT_EQ(bytes.substr(33, 3), std::string(3, '\0'));
    module.modulePort = "1500";
    EXPECT_EQ(HexToBytes(BuildModuleConfigPacket(module, "323739353830")).substr(22, 2),
              std::string("\xdc\x05", 2));
}

TEST(ModulePacket, WorkModesAndMalformedFields) {
    const std::pair<const char*, const char*> modes[] = {
        {"UDP Client", "00"}, {"TCP Client", "01"}, {"UDP Server", "02"}, {"TCP Server", "03"}};
    NetDeviceRecord m;
    // A MAC without colons is accepted as well as one with them.
    m.mac = "001a2b3c4d5e";
    for (const auto& [text, code] : modes) {
        m.workModeText = text;
        // Two hex digits make a byte, so digits 56 and 57 are byte 28, the work mode.
        EXPECT_EQ(BuildModuleConfigPacket(m, "323739353830").substr(56, 2), code) << text;
    }
    // A packet of another length would set another module's fields.
    m.mac = "00:1A:2B";
    EXPECT_EQ(BuildModuleConfigPacket(m, "323739353830"), "");
    m.mac = "00:1A:2B:3C:4D:5E";
    EXPECT_EQ(BuildModuleConfigPacket(m, "3237"), "");
    // Twelve characters is the right length, but g is no hex digit.
    EXPECT_EQ(BuildModuleConfigPacket(m, "32373935383g"), "");
}
