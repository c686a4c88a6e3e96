// Takes the connections of a StreamListener on an event loop: at each wake-up it accepts until
// the queue is empty and hands every new connection on. A connection that came when no
// descriptor was left is refused (taken and closed) and counted; when accepting fails
// otherwise, or the reserve descriptor is gone too, the listener is set aside until the next
// Retry, so the loop never spins on a queue it cannot empty, and the failure is remembered
// until a connection is accepted again.
#pragma once

#include "platform/net/EventLoop.h"
#include "platform/net/StreamListener.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

class StreamAcceptor : public EventHandler {
public:
    using Clock = std::chrono::steady_clock;

    // `onPeer` runs on the loop's thread and owns the descriptor it is given.
    StreamAcceptor(EventLoop& loop, std::shared_ptr<StreamListener> listener,
                   std::function<void(AcceptedPeer&)> onPeer);
    ~StreamAcceptor() override;

    // Loop thread (or before Run): watches the listener; false when epoll refuses.
    bool Start();
    // Loop thread: no more accepting. The listener may be closed afterwards.
    void Stop();
    // Loop thread, every now and then (the owner's ticker): watches a listener set aside again.
    void Retry();

    void OnEvents(uint32_t events) override;

    StreamListener& Listener() { return *m_listener; }
    uint64_t Refused() const { return m_refused.load(); }
    // Loop thread: since when connections have been refused or accepting has failed, with no
    // connection accepted since; Clock::time_point{} while accepting works.
    Clock::time_point FailingSince() const { return m_failingSince; }

private:
    void Trouble();

    EventLoop& m_loop;
    std::shared_ptr<StreamListener> m_listener;
    std::function<void(AcceptedPeer&)> m_onPeer;
    bool m_watched = false;
    bool m_parked = false;
    std::atomic<uint64_t> m_refused{0};
    Clock::time_point m_failingSince{};
};

} // namespace plat
