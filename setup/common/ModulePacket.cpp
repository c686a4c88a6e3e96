/*
 * Converts between a NetDeviceRecord and the module's two binary layouts: ParseDiscoveryReply
 * reads a reply into text fields, and BuildModuleConfigPacket turns such fields back into hex
 * digits. The layouts differ after the MAC, where the reply has one module byte and the packet the
 * six-byte key, so offsets of one do not fit the other. Baud rate and serial format are read from
 * the reply, but the packet carries fixed values for them.
 */
#include "setup/common/ModulePacket.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const WorkModes[] = {"UDP Client", "TCP Client", "UDP Server", "TCP Server"};

// Goes through unsigned char so that a byte such as FF reads as 255 and not as a negative char;
// past the end it gives 0.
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

// The second byte is the high one: DC 05 gives 5 * 256 + 220 = 1500.
std::string Port(const std::string& bytes, std::size_t at) {
    return std::to_string(Byte(bytes, at + 1) * 256 + Byte(bytes, at));
}

// toupper is undefined for negative values other than EOF, hence the cast to unsigned char first.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string IpToHexLE(const std::string& address) {
    unsigned octets[4] = {0, 0, 0, 0};
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = address.find('.', from);
        // The mask keeps an octet at two digits, since %02X sets only a minimum width: 300 is 12C
        // hex and would push the later fields along, whereas masked it gives 2C.
        octets[i] = static_cast<unsigned>(std::atoi(address.substr(from, dot - from).c_str())) & 0xFF;
        if (dot == std::string::npos)
            break;
        from = dot + 1;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", octets[3], octets[2], octets[1], octets[0]);
    return hex;
}

std::string PortToHexLE(const std::string& port) {
    // Cut to 16 bits so that the high byte also fits two digits; 8080 is 1F90 hex and gives
    // "901F".
    const unsigned value = static_cast<unsigned>(std::atoi(port.c_str())) & 0xFFFF;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X", value & 0xFF, value >> 8);
    return hex;
}

std::string HexToBytes(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        // Both characters are tested first because strtoul alone would take a blank or a sign,
        // reading "+5" as 5.
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
            break;
        bytes += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return bytes;
}

std::string WorkModeText(int number) {
    return number >= 0 && number < 4 ? WorkModes[number] : std::string();
}

// The inverse of WorkModeText over the same table; the match is exact, so "udp client" gives -1.
int WorkModeNumber(const std::string& text) {
    for (int n = 0; n < 4; ++n)
        if (text == WorkModes[n])
            return n;
    return -1;
}

// Fills only what the reply holds: deviceId, the two passwords and profile keep their values. A
// short reply is refused before a field is touched.
bool ParseDiscoveryReply(const std::string& bytes, NetDeviceRecord& record) {
    if (bytes.size() < ModuleReplySize)
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", Byte(bytes, 0), Byte(bytes, 1),
                  Byte(bytes, 2), Byte(bytes, 3), Byte(bytes, 4), Byte(bytes, 5));
    record.mac = text;
    std::snprintf(text, sizeof text, "%02X", Byte(bytes, 6));
    record.moduleByte = text;
    record.secondAddress = Address(bytes, 7);
    record.secondPort = Port(bytes, 11);
    record.moduleAddress = Address(bytes, 13);
    record.modulePort = Port(bytes, 17);
    record.thirdAddress = Address(bytes, 19);
    record.workModeNumber = static_cast<int>(Byte(bytes, 23));
    record.workModeText = WorkModeText(record.workModeNumber);
    record.baudRate = std::to_string(Byte(bytes, 26) * 65536 + Byte(bytes, 25) * 256 + Byte(bytes, 24));
    std::snprintf(text, sizeof text, "%02u", Byte(bytes, 27));
    record.serialFormat = text;
    record.fourthAddress = Address(bytes, 31);
    return true;
}

// Bytes of the packet: MAC at 0, key at 6, second address at 12 and port at 16, module address at
// 18 and port at 22, third address at 24, mode at 28, baud rate at 29, format at 32, three zero
// bytes at 33, fourth address at 36, which ends it at 40. A change in the width of one piece moves
// everything after it.
std::string BuildModuleConfigPacket(const NetDeviceRecord& record, const std::string& key) {
    std::string mac;
    for (char c : record.mac)
        if (c != ':')
            mac += c;
    // A packet of another length would set another module's fields, or garbage.
    if (mac.size() != 12 || HexToBytes(mac).size() != 6 || key.size() != 12 || HexToBytes(key).size() != 6)
        return std::string();
    // The text decides the mode and workModeNumber is not consulted; to change the mode, set
    // workModeText. A text outside the table is sent as 00.
    const int mode = WorkModeNumber(record.workModeText);
    char modeHex[12];
    std::snprintf(modeHex, sizeof modeHex, "%02X", mode < 0 ? 0 : mode);
    return Upper(mac) + Upper(key) + IpToHexLE(record.secondAddress) + PortToHexLE(record.secondPort) +
           IpToHexLE(record.moduleAddress) + PortToHexLE(record.modulePort) + IpToHexLE(record.thirdAddress) +
           modeHex + "802500" + "03" + "000000" + IpToHexLE(record.fourthAddress);
}
