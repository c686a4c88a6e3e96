// Sends one fixed reply to the senders of received datagrams from threads of its own, for a
// receiver that falls behind: a reply costs several receives (on loopback the sender pays for
// the delivery of its reply too), so a receiver that answers everything itself reads its socket
// too seldom once datagrams come faster than it can answer. Each thread sends from a queue of
// its own, bounded; a batch that does not fit is refused whole, and the receiver answers it
// itself. The first thread takes every batch until it falls behind, the next only then: a
// thread that is busy takes what came meanwhile without being woken, and a wake-up costs more
// than a reply. Replies go out in the order queued on each thread; between threads there is no
// order, which a reply that is always the same does not need.
#pragma once

#include "platform/net/DatagramBatch.h"
#include "platform/net/UdpSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

class ReplySender {
public:
    // Replies through `socket`, which must stay open until Stop; `room`: senders each queue holds.
    ReplySender(UdpSocket& socket, std::string reply, std::size_t threads, std::size_t room);
    ~ReplySender();
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;

    // The receiver's thread: queues the sender of every datagram of `batch` that held at least
    // one byte; false, queuing none, when they do not fit.
    bool Queue(const DatagramBatch& batch);
    // Sends what is queued, then ends the threads. Any thread; once.
    void Stop();
    uint64_t Sent() const { return m_sent.load(); }

private:
    struct Lane {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<sockaddr_in> queued;
        bool stop = false;
        // Queued and being sent, written under the lock: the receiver reads it without.
        std::atomic<std::size_t> load{0};
        std::thread thread;
    };
    void Send(Lane& lane);
    std::size_t RoomOf(const Lane& lane) const;

    UdpSocket& m_socket;
    const std::string m_reply;
    const std::size_t m_room;
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::atomic<uint64_t> m_sent{0};
    std::vector<sockaddr_in> m_senders; // the receiver's, for one batch
};

} // namespace plat
