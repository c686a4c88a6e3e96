// One connected logger as the client list keeps it.
#pragma once

#include <cstdint>
#include <string>

namespace centre {

struct socket_info {
    const void* socket = nullptr; // identifies the connection; owned by the listener
    uint32_t address = 0;         // IPv4, network byte order
    std::string addressText;      // dotted form
    uint16_t port = 0;            // host byte order
};

} // namespace centre
