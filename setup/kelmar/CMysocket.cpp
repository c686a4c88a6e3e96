/*
 * Sends a configuration packet, given as hex digits, as one UDP datagram and hands received text
 * to the owner window. An address set beforehand wins; otherwise the target is built from the
 * first local IPv4 address. A socket exists just for the length of one send, so nothing stays open
 * between calls.
 */
#include "setup/kelmar/CMysocket.h"

#include "platform/net/LocalAddresses.h"
#include "platform/net/UdpSocket.h"
#include "platform/ui/Window.h"
#include "setup/common/ModulePacket.h"
#include "setup/common/SetupMessages.h"

void CMysocket::SetDestination(const std::string& ip, uint16_t port) {
    m_destinationIp = ip;
    m_destinationPort = port;
}

std::string CMysocket::BroadcastAddressOf(const std::string& localIp) {
    const std::size_t dot = localIp.rfind('.');
    if (localIp.empty() || localIp == "0.0.0.0" || dot == std::string::npos)
        return std::string();
    return localIp.substr(0, dot) + ".255";
}

bool CMysocket::SendConfigBroadcast(const std::string& hex) {
    if (hex.empty())
        return false;
    std::string ip = m_destinationIp;
    uint16_t port = m_destinationPort;
    // Without a set address the port is replaced by ModulePort too, even if SetDestination gave
    // one.
    if (ip.empty()) {
        const std::vector<std::string> local = plat::LocalIPv4Addresses();
        ip = BroadcastAddressOf(local.empty() ? std::string() : local.front());
        port = ModulePort;
        if (ip.empty())
            return false;
    }
    plat::UdpSocket socket;
    // The system refuses datagrams to a broadcast address until the socket has asked for this.
    if (socket.AllowBroadcast() != plat::NetStatus::Ok)
        return false;
    const std::string bytes = HexToBytes(hex);
    const bool sent = !bytes.empty() && socket.SendTo(bytes, ip, port) == plat::NetStatus::Ok;
    socket.Close();
    return sent;
}

void CMysocket::OnReceive(const std::string& datagram) {
    if (!m_owner || datagram.empty())
        return;
    // With no zero byte find gives npos, and substr then takes the whole datagram.
    const std::string text = datagram.substr(0, datagram.find('\0'));
    m_owner->SendMessage(WM_TRANSPORT_NOTIFY, 2, TextParam(text));
}
