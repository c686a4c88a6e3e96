/*
 * Empties a listening socket from an epoll loop and passes each accepted peer to the owner's
 * callback. Start registers the descriptor, and every wake-up runs OnEvents until Accept reports
 * Empty or Failed. A failure takes the descriptor out of the loop and parks it, and the owner's
 * ticker brings it back through Retry.
 */
#include "platform/net/StreamAcceptor.h"

#include <sys/epoll.h>

namespace plat {

StreamAcceptor::StreamAcceptor(EventLoop& loop, std::shared_ptr<StreamListener> listener,
                               std::function<void(AcceptedPeer&)> onPeer)
    : m_loop(loop), m_listener(std::move(listener)), m_onPeer(std::move(onPeer)) {}

StreamAcceptor::~StreamAcceptor() {
    Stop();
}

bool StreamAcceptor::Start() {
    m_watched = m_loop.Watch(m_listener->Fd(), EPOLLIN, this);
    return m_watched;
}

void StreamAcceptor::Stop() {
    if (m_watched)
        m_loop.Forget(m_listener->Fd());
    m_watched = false;
    m_parked = false;
}

void StreamAcceptor::Retry() {
    // The flags change only once Watch succeeds, so a refused registration stays parked for the
    // next Retry. Stop clears m_parked, which makes later ticks do nothing.
    if (m_parked && m_loop.Watch(m_listener->Fd(), EPOLLIN, this)) {
        m_parked = false;
        m_watched = true;
    }
}

void StreamAcceptor::Trouble() {
    // Keeps the start of a run of failures: trouble at 10 s and again at 15 s leaves 10 s.
    if (m_failingSince == Clock::time_point{})
        m_failingSince = Clock::now();
}

void StreamAcceptor::OnEvents(uint32_t) {
    for (;;) {
        AcceptedPeer peer;
        switch (m_listener->Accept(peer)) {
        case StreamListener::Accepted::Connection:
            m_failingSince = Clock::time_point{};
            m_onPeer(peer);
            continue;
        case StreamListener::Accepted::Refused:
            ++m_refused;
            Trouble();
            continue;
        case StreamListener::Accepted::Empty:
            return;
        case StreamListener::Accepted::Failed:
            // The connections wait in the queue until the next Retry.
            Trouble();
            m_loop.Forget(m_listener->Fd());
            m_watched = false;
            m_parked = true;
            return;
        }
    }
}

} // namespace plat
