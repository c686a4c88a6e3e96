// A non-blocking listening TCP socket for an event loop: SO_REUSEADDR, a backlog at the
// system's maximum (so loggers reconnecting all at once are not left retrying their SYNs), and
// a descriptor in reserve, so that a connection that comes when the process has no descriptor
// left is taken and closed at once instead of staying in the queue, where it would wake the
// loop again and again. Connections never take the last Headroom descriptors: the rest of the
// program (a window's threads, a log file) needs a few, and a connection past that is refused.
#pragma once

#include "platform/net/NetStatus.h"
#include "platform/system/SpareDescriptor.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace plat {

struct AcceptedPeer {
    int fd = -1; // non-blocking, close-on-exec; the taker owns it
    std::string address;
    uint16_t port = 0;
    uint32_t addressValue = 0; // network byte order
};

class StreamListener {
public:
    enum class Accepted {
        Connection, // `peer` holds a new connection
        Empty,      // no connection waits
        Refused,    // no descriptor was left for it: one waiting connection was taken and closed
        Failed      // accept failed otherwise (LastError()); try again later
    };

    StreamListener() = default;
    ~StreamListener();
    StreamListener(const StreamListener&) = delete;
    StreamListener& operator=(const StreamListener&) = delete;

    // ip empty or "0.0.0.0": every interface. The failures of TcpListener::Listen.
    NetStatus Listen(const std::string& ip, uint16_t port);
    Accepted Accept(AcceptedPeer& peer);
    void Close();

    int Fd() const { return m_fd; }
    uint16_t LocalPort() const;
    int LastError() const { return m_error; }
    // The largest accept queue the system grants (net.core.somaxconn).
    static int SystemBacklog();
    static constexpr int Headroom = 64;

private:
    int m_fd = -1;
    int m_error = 0;
    std::mutex m_spareMutex;
    SpareDescriptor m_spare;
};

} // namespace plat
