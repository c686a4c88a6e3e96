/*
 * Each read feeds two results: the text, which ends at the first zero byte, and the joiner, whose
 * Pending() decides whether to read again. A failed read or a spent deadline ends the loop and
 * keeps what came before.
 */
#include "client/link/LoggerReply.h"

#include "platform/net/TcpConnection.h"
#include "shared/protocol/FrameJoiner.h"
#include "shared/protocol/LinkText.h"

#include <chrono>

namespace {
constexpr std::size_t kReadSize = 8192;
}

LoggerReply ReadLoggerReply(plat::TcpConnection& connection, int timeoutMs,
                            const std::function<bool()>& onRead) {
    using Clock = std::chrono::steady_clock;
    LoggerReply reply;
    FrameJoiner joiner(kReadSize);
    bool textEnded = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string bytes;
    for (bool first = true;; first = false) {
        int wait = timeoutMs;
        if (!first) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // The wait for the first read counts too: of 3000 ms, a first read after 2900 leaves
            // 100. Less than a whole millisecond is cut to 0 and ends the reply.
            if (left <= 0)
                break;
            wait = static_cast<int>(left);
        }
        connection.SetReceiveTimeout(wait);
        if (connection.Receive(bytes, kReadSize) != plat::NetStatus::Ok)
            break;
        // A refusal also discards the text and frames of earlier reads.
        if (onRead && !onRead())
            return LoggerReply();
        reply.received = true;
        if (!textEnded) {
            std::string_view text = TextUpToZero(bytes);
            reply.text.append(text);
            textEnded = text.size() < bytes.size();
        }
        for (auto& frame : joiner.Feed(bytes).frames)
            reply.frames.emplace_back(TextUpToZero(frame));
        if (!joiner.Pending())
            break;
    }
    return reply;
}
