// The network module's configuration packet: 40 bytes broadcast to UDP port 1500, built as 80
// upper-case hex digits from a module record. Multi-byte numbers go low byte first and an IPv4
// address last octet first.
#pragma once

#include <cstdint>
#include <string>

// What the tools know of one network module.
struct ModuleRecord {
    std::string moduleByte;
    std::string mac; // "00:1A:2B:3C:4D:5E"
    std::string moduleIp;
    std::string modulePort;
    std::string secondIp;
    std::string secondPort;
    std::string thirdIp;
    std::string fourthIp;
    std::string workMode; // "UDP Client", "TCP Client", "UDP Server", "TCP Server"
    int workModeNumber = 0;
    std::string serialFormat;
    std::string baudRate;
};

inline constexpr uint16_t ModuleConfigPort = 1500;

// a.b.c.d as "%02X%02X%02X%02X" of d, c, b, a.
std::string IpToHexLE(const std::string& address);
// The port as four hex digits, low byte first (1500 gives "DC05").
std::string PortToHexLE(const std::string& port);
// Each pair of hex digits (either case) as one byte; a pair that is no hex number ends the text.
std::string HexToBytes(const std::string& hex);
// The 80 hex digits of the record's packet; `accessHex` is the fixed six-byte access field.
// Empty when the MAC or the access field is not six bytes of hex.
std::string BuildModuleConfigPacket(const ModuleRecord& record, const std::string& accessHex);
