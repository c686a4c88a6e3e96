/*
 * Converts between dotted text, socket addresses and host-order ports, and asks a socket for its
 * local port. Nothing is kept between calls, and failure shows in the return value: false, empty
 * text, nullopt or 0.
 */
#include "platform/net/SocketAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace plat {

bool MakeIPv4Address(const std::string& ip, uint16_t port, sockaddr_in& out) {
    // `out` is overwritten even when the text is then refused.
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (ip.empty()) {
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    // inet_pton takes strictly four decimal parts, unlike inet_addr's octal and short forms.
    return ::inet_pton(AF_INET, ip.c_str(), &out.sin_addr) == 1;
}

std::string IPv4AddressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return std::string();
    return text;
}

// Empty text gives nullopt here, where MakeIPv4Address takes it as every interface.
std::optional<uint32_t> IPv4AddressValue(const std::string& ip) {
    in_addr address{};
    if (::inet_pton(AF_INET, ip.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

uint16_t IPv4Port(const sockaddr_in& address) {
    return ntohs(address.sin_port);
}

uint16_t BoundPort(int fd) {
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // Also finds the port that the system chose when the socket was bound to port 0.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace plat
