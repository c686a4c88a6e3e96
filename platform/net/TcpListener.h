// A listening TCP socket (SO_REUSEADDR). Accept() waits for a connection; Stop() from another
// thread wakes it. Port 0 lets the system choose; LocalPort() tells which.
#pragma once

#include "platform/net/NetStatus.h"
#include "platform/net/SocketHandle.h"
#include "platform/net/TcpConnection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class TcpListener {
public:
    TcpListener() = default;
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // ip empty or "0.0.0.0": every interface. Returns CreateFailed, InvalidAddress,
    // AddressInUse, BindFailed or ListenFailed on failure, with the socket closed.
    NetStatus Listen(const std::string& ip, uint16_t port, int backlog = 10);

    // Null on failure; `status` (optional) tells TimedOut, Stopped or Error. timeoutMs < 0
    // waits without end.
    std::unique_ptr<TcpConnection> Accept(NetStatus* status = nullptr, int timeoutMs = -1);

    uint16_t LocalPort() const;
    void Stop() { m_handle.Stop(); }
    bool Stopped() const { return m_handle.Stopped(); }
    void Close() { m_handle.Close(); }
    bool IsOpen() const { return m_handle.IsOpen(); }
    int LastError() const { return m_lastError; }

private:
    SocketHandle m_handle;
    int m_lastError = 0;
};

} // namespace plat
