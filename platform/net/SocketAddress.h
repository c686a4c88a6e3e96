// Dotted IPv4 text <-> sockaddr_in, shared by the socket classes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sockaddr_in;

namespace plat {

// Empty text and "0.0.0.0" mean every interface. False when the text is no dotted IPv4 address.
bool MakeIPv4Address(const std::string& ip, uint16_t port, sockaddr_in& out);
std::string IPv4AddressText(const sockaddr_in& address);
// The dotted text as the four bytes of the address in network byte order; nullopt when the text
// is not strictly four decimal parts.
std::optional<uint32_t> IPv4AddressValue(const std::string& ip);
uint16_t IPv4Port(const sockaddr_in& address);
// Local port of a bound socket, 0 when unknown.
uint16_t BoundPort(int fd);

} // namespace plat
