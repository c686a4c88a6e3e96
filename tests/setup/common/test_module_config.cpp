// The network module's configuration packet, byte by byte.
#include "setup/common/ModuleConfigPacket.h"

#include <gtest/gtest.h>

TEST(ModuleConfigPacket, FieldsByteForByte) {
    ModuleRecord m;
    m.mac = "00:1A:2B:3C:4D:5E";
    m.moduleIp = "192.168.1.50";
    m.modulePort = "8899";
    m.secondIp = "10.0.0.2";
    m.secondPort = "1500";
    m.thirdIp = "10.0.0.3";
    m.fourthIp = "10.0.0.4";
    m.workMode = "TCP Server";
    m.baudRate = "115200"; // whatever the module reported: the packet says 9600
    const std::string hex = BuildModuleConfigPacket(m, "323739353830");
    ASSERT_EQ(hex.size(), 80u);
    const std::string bytes = HexToBytes(hex);
    ASSERT_EQ(bytes.size(), 40u);
    // Offsets and lengths are in bytes, two digits each: at(16, 2) reads digits 32 to 35.
    auto at = [&](std::size_t from, std::size_t n) { return hex.substr(from * 2, n * 2); };
    EXPECT_EQ(at(0, 6), "001A2B3C4D5E");
    EXPECT_EQ(at(6, 6), "323739353830");
    EXPECT_EQ(at(12, 4), "0200000A");
    EXPECT_EQ(at(16, 2), "DC05"); // a port below 4096 still takes two bytes
    EXPECT_EQ(at(18, 4), "3201A8C0");
    EXPECT_EQ(at(22, 2), "C322");
    EXPECT_EQ(at(28, 1), "03");
    // 9600 is 0x2580, written as three bytes with the lowest first.
    EXPECT_EQ(at(29, 3), "802500");
    EXPECT_EQ(at(32, 1), "03");
    EXPECT_EQ(at(33, 3), "000000");
    EXPECT_EQ(at(36, 4), "0400000A");
}

TEST(ModuleConfigPacket, HelpersAndRefusals) {
    EXPECT_EQ(IpToHexLE("1.2.3.4"), "04030201");
    EXPECT_EQ(PortToHexLE("1500"), "DC05");
    EXPECT_EQ(PortToHexLE("8899"), "C322");
    EXPECT_EQ(HexToBytes("0aFf"), std::string("\x0a\xff", 2));
    // One bad digit empties the whole result; the valid first byte is not returned.
    EXPECT_EQ(HexToBytes("0g12"), "");
    const std::pair<const char*, const char*> modes[] = {
        {"UDP Client", "00"}, {"TCP Client", "01"}, {"UDP Server", "02"}, {"TCP Server", "03"}};
    ModuleRecord m;
    // The MAC is also accepted without colons and in lower case.
    m.mac = "001a2b3c4d5e";
    for (const auto& [text, code] : modes) {
        m.workMode = text;
        // Digit 56 is where byte 28, the work mode, begins.
        EXPECT_EQ(BuildModuleConfigPacket(m, "323739353830").substr(56, 2), code) << text;
    }
    // A MAC of three bytes, or a second argument of two bytes where six are needed, gives an empty
    // packet and not a shorter one.
    m.mac = "00:1A:2B";
    EXPECT_EQ(BuildModuleConfigPacket(m, "323739353830"), "");
    m.mac = "00:1A:2B:3C:4D:5E";
    EXPECT_EQ(BuildModuleConfigPacket(m, "3237"), "");
}
