// Module discovery over UDP: the probe the tool broadcasts, and the 35-byte description each
// module answers with. Numbers stand low byte first, an address with its last octet first.
#pragma once

#include "setup/common/ModuleConfigPacket.h"

#include <cstddef>
#include <string>

inline constexpr const char* ModuleDiscoveryProbe = "1234567890123456789012345678901234567890";
inline constexpr std::size_t ModuleReplySize = 35;

// The work mode's text of a work-mode number; empty for another number.
std::string WorkModeText(int number);

// Fills the module fields of `record` from a reply; false for one shorter than 35 bytes.
bool ParseDiscoveryReply(const std::string& bytes, ModuleRecord& record);
