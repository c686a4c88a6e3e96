// Sends one fixed reply to the senders of received datagrams from threads of its own, so that
// the thread that receives goes on receiving: a reply costs several receives (on loopback the
// sender pays for the delivery of its reply too). Each thread sends from a queue of its own;
// the queues are bounded, and senders that do not fit are refused, so the receiver reads no
// more until room comes back (SetOnRoom). The first thread takes every batch until it falls
// behind, the next only then: a thread that is busy takes what came meanwhile without being
// woken, and a wake-up costs more than a reply. Replies go out in the order queued on each
// thread; between threads there is no order, which a reply that is always the same does not
// need.
#pragma once

#include "platform/net/DatagramBatch.h"
#include "platform/net/UdpSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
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

    // Set before the first Queue. Runs on a sending thread when room came back after Room()
    // gave less than was asked; it must not wait for the receiver.
    void SetOnRoom(std::function<void()> onRoom) { m_onRoom = std::move(onRoom); }
    // The receiver's thread: room for this many senders in one queue. Asking for more than
    // there is asks for SetOnRoom's call.
    std::size_t Room(std::size_t wanted);
    // The receiver's thread: queues the sender of every datagram of `batch` that held at least
    // one byte, on the queue with the most room; false, queuing none, when they do not fit.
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
    std::function<void()> m_onRoom;
    std::atomic<bool> m_wantRoom{false};
    std::atomic<uint64_t> m_sent{0};
    std::vector<sockaddr_in> m_senders; // the receiver's, for one batch
};

} // namespace plat
