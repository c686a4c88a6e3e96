// One reply of a logger to a request on a TCP connection. A reply usually comes in one read,
// but a frame may arrive in pieces: while a frame is half received the reader reads again,
// within one receive time-out of the first read, so a slow or endless peer never holds it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace plat {
class TcpConnection;
}

struct LoggerReply {
    bool received = false;           // at least one byte arrived and was taken
    std::string text;                // the bytes of the reply up to the first zero byte
    std::vector<std::string> frames; // complete frames ("#ST...#"), in order
};

// Each read is handed to `onRead` before it is used (it sends the "@888" answer); when it
// returns false the read and the rest of the reply are dropped. timeoutMs applies to the first
// read and bounds the whole reply.
LoggerReply ReadLoggerReply(plat::TcpConnection& connection, int timeoutMs,
                            const std::function<bool()>& onRead);
