// A TCP connection, made by Connect() or handed out by TcpListener::Accept(). Reads wait for
// the receive time-out; Stop() from another thread wakes a blocked connect, send or receive;
// only the owning thread closes the descriptor (Close() or the destructor).
#pragma once

#include "platform/net/NetStatus.h"
#include "platform/net/SocketHandle.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class TcpConnection {
public:
    TcpConnection() = default;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // timeoutMs < 0 waits as long as the system does.
    NetStatus Connect(const std::string& ip, uint16_t port, int timeoutMs = 5000);

    // Sends every byte (partial sends are repeated), never raising SIGPIPE.
    NetStatus Send(std::string_view bytes);
    // One read of up to maxBytes: Ok with at least one byte in `out`, or TimedOut, Closed,
    // Stopped, Error (then `out` is empty).
    NetStatus Receive(std::string& out, std::size_t maxBytes = 8192);

    // ms <= 0: wait without end (as a zero SO_RCVTIMEO).
    void SetReceiveTimeout(int ms) { m_receiveTimeoutMs = ms; }
    int ReceiveTimeout() const { return m_receiveTimeoutMs; }
    void SetNoDelay(bool on);
    // TCP keep-alive: a peer that vanished without a word (a modem reset, a NAT entry gone)
    // ends the connection with Error after idle + interval * probes seconds of silence.
    void SetKeepAlive(int idleSeconds, int intervalSeconds, int probes);
    bool KeepAliveOn() const;

    void Stop() { m_handle.Stop(); }
    bool Stopped() const { return m_handle.Stopped(); }
    void Close() { m_handle.Close(); }
    bool IsOpen() const { return m_handle.IsOpen(); }

    std::string PeerAddress() const { return m_peerAddress; }
    uint16_t PeerPort() const { return m_peerPort; }
    uint16_t LocalPort() const;
    int LastError() const { return m_lastError; }

private:
    friend class TcpListener;
    void AdoptAccepted(int fd, const std::string& peerAddress, uint16_t peerPort);

    SocketHandle m_handle;
    int m_receiveTimeoutMs = 0;
    int m_lastError = 0;
    std::string m_peerAddress;
    uint16_t m_peerPort = 0;
};

} // namespace plat
