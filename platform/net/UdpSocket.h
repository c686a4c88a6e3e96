// A UDP socket: bound to a port to receive, or opened unbound to send and take
// the answers. Stop() from another thread wakes a blocked ReceiveFrom().
#pragma once

#include "platform/net/DatagramBatch.h"
#include "platform/net/NetStatus.h"
#include "platform/net/SocketHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class UdpSocket {
public:
    UdpSocket() = default;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    NetStatus Open();
    // Same failures as TcpListener::Listen (without ListenFailed).
    NetStatus Bind(const std::string& ip, uint16_t port);

    // Lets SendTo reach a broadcast address (255.255.255.255 or a network's); opens the socket
    // when it is not open yet.
    NetStatus AllowBroadcast();
    NetStatus SendTo(std::string_view bytes, const std::string& ip, uint16_t port);
    // One datagram (cut to maxBytes); Ok also for an empty datagram.
    NetStatus ReceiveFrom(std::string& out, std::string& fromIp, uint16_t& fromPort,
                          std::size_t maxBytes = 8192);

    // For an event loop: every datagram waiting now, up to `most` and the batch's slots, without
    // waiting. Ok with batch.Count() datagrams (0 when none waits), or Error.
    NetStatus ReceiveBatch(DatagramBatch& batch, std::size_t most = SIZE_MAX);
    // Sends `bytes` to the sender of every datagram of the batch that held at least one byte.
    // Returns how many were sent.
    std::size_t AnswerEach(std::string_view bytes, DatagramBatch& batch);
    // Sends `bytes` to each of `count` addresses, passing over those that cannot be reached;
    // returns how many were sent. `headers` is room the caller keeps. Several threads may send
    // at once, each with its own room.
    std::size_t SendEach(std::string_view bytes, const sockaddr_in* to, std::size_t count,
                         std::vector<mmsghdr>& headers);
    // Datagrams the system dropped for this socket since it was opened, mostly because its
    // receive buffer was full (a count that wraps at 2^32; 0 where the system does not tell).
    uint32_t Drops() const;
    // Asks for a receive buffer of `bytes` (beyond the system's usual cap where the process
    // may); returns the size granted.
    int SetReceiveBuffer(int bytes);
    int Fd() const { return m_handle.Fd(); }

    void SetReceiveTimeout(int ms) { m_receiveTimeoutMs = ms; } // ms <= 0: no end
    uint16_t LocalPort() const;
    void Stop() { m_handle.Stop(); }
    bool Stopped() const { return m_handle.Stopped(); }
    void Close() { m_handle.Close(); }
    bool IsOpen() const { return m_handle.IsOpen(); }
    int LastError() const { return m_lastError; }

private:
    SocketHandle m_handle;
    int m_receiveTimeoutMs = 0;
    int m_lastError = 0;
};

} // namespace plat
