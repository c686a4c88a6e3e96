/*
 * Decodes a module's discovery reply by fixed byte offsets into the text fields of a ModuleRecord.
 * Byte, Address and Port do the low-byte-first reading, and ParseDiscoveryReply places their
 * results after one length check at the start.
 */
#include "setup/common/ModuleDiscovery.h"

#include <cstdio>

namespace {

const char* const WorkModes[] = {"UDP Client", "TCP Client", "UDP Server", "TCP Server"};

// The cast to unsigned char keeps bytes from 80 hex up positive where char is signed; C0 has to
// read as 192. An index past the end reads as 0.
unsigned Byte(const std::string& bytes, std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
}

// "%d.%d.%d.%d" of the four bytes from `at`, last octet first in the packet.
std::string Address(const std::string& bytes, std::size_t at) {
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", Byte(bytes, at + 3), Byte(bytes, at + 2),
                  Byte(bytes, at + 1), Byte(bytes, at));
    return text;
}

std::string Port(const std::string& bytes, std::size_t at) {
    return std::to_string(Byte(bytes, at + 1) * 256 + Byte(bytes, at));
}

} // namespace

std::string WorkModeText(int number) {
    return number >= 0 && number < 4 ? WorkModes[number] : std::string();
}

bool ParseDiscoveryReply(const std::string& bytes, ModuleRecord& record) {
    // Tested before the first assignment, so a short reply leaves the record as it was. Bytes
    // beyond the 35th are ignored.
    if (bytes.size() < ModuleReplySize)
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", Byte(bytes, 0), Byte(bytes, 1),
                  Byte(bytes, 2), Byte(bytes, 3), Byte(bytes, 4), Byte(bytes, 5));
    record.mac = text;
    std::snprintf(text, sizeof text, "%02X", Byte(bytes, 6));
    record.moduleByte = text;
    record.secondIp = Address(bytes, 7);
    record.secondPort = Port(bytes, 11);
    record.moduleIp = Address(bytes, 13);
    record.modulePort = Port(bytes, 17);
    record.thirdIp = Address(bytes, 19);
    record.workModeNumber = static_cast<int>(Byte(bytes, 23));
    record.workMode = WorkModeText(record.workModeNumber);
    // Three bytes, lowest first: 80 25 00 gives 0 * 65536 + 37 * 256 + 128 = 9600.
    record.baudRate = std::to_string(Byte(bytes, 26) * 65536 + Byte(bytes, 25) * 256 + Byte(bytes, 24));
    std::snprintf(text, sizeof text, "%02u", Byte(bytes, 27));
    record.serialFormat = text;
    record.fourthIp = Address(bytes, 31);
    return true;
}
