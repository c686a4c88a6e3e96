// The network module's UDP formats: the discovery probe, its 35-byte reply, and the 40-byte
// configuration packet (written as 80 hex digits). Numbers stand low byte first, an address with
// its last octet first.
#pragma once

#include "setup/common/NetDeviceRecord.h"

#include <cstdint>
#include <string>

inline constexpr const char* ModuleDiscoveryProbe = "1234567890123456789012345678901234567890";
inline constexpr std::size_t ModuleReplySize = 35;
inline constexpr uint16_t ModulePort = 1500;

// a.b.c.d as "%02X%02X%02X%02X" of d, c, b, a.
std::string IpToHexLE(const std::string& address);
// The port as four hex digits, low byte first (1500 gives "DC05").
std::string PortToHexLE(const std::string& port);
// Each pair of hex digits (either case) as one byte; stops at the first pair that is not hex.
std::string HexToBytes(const std::string& hex);
// The work mode's text of a work-mode number; empty for another number.
std::string WorkModeText(int number);
int WorkModeNumber(const std::string& text); // -1 for another text

// Fills the first twelve fields of `record` from a reply; false for one shorter than 35 bytes.
bool ParseDiscoveryReply(const std::string& bytes, NetDeviceRecord& record);
// The 80 hex digits (upper case) of the record's configuration packet, with `key` (twelve hex
// digits) as its access field. Baud rate 9600 and serial format 3 always. Empty when the MAC or
// the key is not six bytes of hex.
std::string BuildModuleConfigPacket(const NetDeviceRecord& record, const std::string& key);
