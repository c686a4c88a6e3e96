// The datagram side of the network module configuration: the configuration packet broadcast to
// the local network's port 1500, and the answers handed to the owner window. Nothing in the
// tool's windows leads here.
#pragma once

#include "setup/common/CommandRecord.h"

#include <cstdint>
#include <string>

namespace plat {
class Window;
}

class CMysocket {
public:
    CMysocket() = default;

    void SetOwner(plat::Window* owner) { m_owner = owner; }
    // Sends the packet given as hex digits; false when nothing went out.
    bool SendConfigBroadcast(const std::string& hex);
    // Where the packets go instead of the local network's broadcast address (tests).
    void SetDestination(const std::string& ip, uint16_t port);
    // A received datagram: its text up to the first zero byte goes to the owner as a reply.
    void OnReceive(const std::string& datagram);

    // The local network taken as a /24: "192.168.1.20" gives "192.168.1.255"; empty for none.
    static std::string BroadcastAddressOf(const std::string& localIp);

    CommandRecord& Record() { return m_record; }

private:
    plat::Window* m_owner = nullptr;
    std::string m_destinationIp;
    uint16_t m_destinationPort = 0;
    CommandRecord m_record;
};
