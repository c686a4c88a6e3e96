/*
 * Turns a module record into the hex text of a configuration packet. BuildModuleConfigPacket
 * checks the MAC and the access field strictly and returns an empty string if either is malformed,
 * while addresses and ports go through atoi, where text that is no number becomes 0. The helpers
 * write fixed-width pieces, because a field's place in the packet rests only on the lengths before
 * it.
 */
#include "setup/common/ModuleConfigPacket.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Only the low byte is written, so callers may pass a wider value: PortToHexLE hands over the
// whole port and then the port shifted by 8.
std::string Hex2(unsigned value) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFFu);
    return buf;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string IpToHexLE(const std::string& address) {
    unsigned octets[4] = {0, 0, 0, 0};
    std::size_t from = 0;
    // Octets missing from the text stay 0: "10.1" gives "0000010A". For the last part `dot` is
    // npos, and substr cuts the huge length down to what is left.
    for (unsigned& octet : octets) {
        const std::size_t dot = address.find('.', from);
        octet = static_cast<unsigned>(std::atoi(address.substr(from, dot - from).c_str()));
        if (dot == std::string::npos)
            break;
        from = dot + 1;
    }
    return Hex2(octets[3]) + Hex2(octets[2]) + Hex2(octets[1]) + Hex2(octets[0]);
}

std::string PortToHexLE(const std::string& port) {
    const unsigned value = static_cast<unsigned>(std::atoi(port.c_str()));
    return Hex2(value) + Hex2(value >> 8);
}

std::string HexToBytes(const std::string& hex) {
    std::string bytes;
    // Reads whole pairs only, so a lone last digit is dropped: "0A1" gives the single byte 0A.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::string BuildModuleConfigPacket(const ModuleRecord& record, const std::string& accessHex) {
    std::string mac;
    for (char c : record.mac)
        if (c != ':')
            mac.push_back(c);
    // A packet of another length would set another module's fields, or garbage.
    if (mac.size() != 12 || HexToBytes(mac).size() != 6 || accessHex.size() != 12 ||
        HexToBytes(accessHex).size() != 6)
        return std::string();
    // A mode text outside these four goes out as "00", the same as "UDP Client".
    const std::string mode = record.workMode == "UDP Client"   ? "00"
                             : record.workMode == "TCP Client" ? "01"
                             : record.workMode == "UDP Server" ? "02"
                             : record.workMode == "TCP Server" ? "03"
                                                               : "00";
    // The serial side is always 9600 baud, format 03, no identification bytes.
    return mac + accessHex + IpToHexLE(record.secondIp) + PortToHexLE(record.secondPort) +
           IpToHexLE(record.moduleIp) + PortToHexLE(record.modulePort) + IpToHexLE(record.thirdIp) + mode +
           "802500" + "03" + "000000" + IpToHexLE(record.fourthIp);
}
