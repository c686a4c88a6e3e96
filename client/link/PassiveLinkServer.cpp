#include "client/link/PassiveLinkServer.h"

#include "platform/net/DatagramBatch.h"
#include "platform/net/EventLoop.h"
#include "platform/net/StreamAcceptor.h"
#include "platform/net/StreamConnection.h"
#include "platform/net/StreamListener.h"
#include "platform/net/UdpSocket.h"
#include "shared/protocol/FrameJoiner.h"
#include "shared/protocol/LinkText.h"
#include "shared/protocol/LinkWords.h"

#include <algorithm>
#include <sys/epoll.h>

namespace {
constexpr std::size_t kReadSize = 8192;
constexpr int kSilentRounds = 17; // receive time-outs in a row that end a connection
// Datagram batches taken in one wake-up before the loop looks at its other work.
constexpr int kDatagramRounds = 16;
constexpr int kReceiveBuffer = 4 * 1024 * 1024; // a burst of thousands of loggers
// Accepting that fails this long shows as a failure of the link.
constexpr auto kLastingFailure = std::chrono::seconds(1);
constexpr std::size_t kSpareLists = 4; // frame lists kept for reuse
// Edge-triggered, so that holding a connection back costs no epoll_ctl: an edge that comes while
// it is held is noted, and the release reads on.
constexpr uint32_t kReadEvents = EPOLLIN | EPOLLRDHUP | EPOLLET;
} // namespace

struct PassiveLinkServer::Session : plat::EventHandler, std::enable_shared_from_this<Session> {
    Session(PassiveLinkServer& owner, int fd) : owner(owner), socket(fd), joiner(kReadSize) {}
    void OnEvents(uint32_t events) override { owner.OnSession(*this, events); }

    PassiveLinkServer& owner;
    plat::StreamConnection socket;
    FrameJoiner joiner;
    Clock::time_point lastRead;
    bool held = false;     // its frames wait in a batch the window has not taken
    bool readable = false; // bytes (or the end) may wait unread: no edge will tell of them again
    bool peerDone = false; // the logger has shut its side: read on until the end is seen
    bool writing = false;
    bool ended = false;
};

class PassiveLinkServer::Datagrams : public plat::EventHandler {
public:
    explicit Datagrams(PassiveLinkServer& owner) : m_owner(owner) {}
    void OnEvents(uint32_t) override { m_owner.OnDatagrams(); }

private:
    PassiveLinkServer& m_owner;
};

PassiveLinkServer::PassiveLinkServer(Setup setup, Parse parse)
    : m_setup(std::move(setup)), m_parse(std::move(parse)), m_loop(std::make_unique<plat::EventLoop>()),
      m_buffer(kReadSize) {
    m_sink = [this](const tagdatastruct& record) {
        // Written over a record of the list before: its strings keep their room.
        if (m_recordsUsed < m_records.size())
            m_records[m_recordsUsed] = record;
        else
            m_records.push_back(record);
        ++m_recordsUsed;
    };
}

PassiveLinkServer::~PassiveLinkServer() = default;

plat::NetStatus PassiveLinkServer::Bind() {
    if (!m_loop->IsOpen())
        return plat::NetStatus::CreateFailed;
    if (m_setup.port == 0)
        return plat::NetStatus::BindFailed; // the port text was no port
    plat::NetStatus status;
    if (m_setup.udp) {
        m_udp = std::make_unique<plat::UdpSocket>();
        status = m_udp->Bind(m_setup.address, m_setup.port);
        if (status != plat::NetStatus::Ok)
            return status;
        m_udp->SetReceiveBuffer(kReceiveBuffer);
        m_datagrams = std::make_unique<plat::DatagramBatch>(64, kReadSize);
        m_udpHandler = std::make_unique<Datagrams>(*this);
        if (!m_loop->Watch(m_udp->Fd(), EPOLLIN, m_udpHandler.get()))
            return plat::NetStatus::CreateFailed;
        m_boundPort = m_udp->LocalPort();
    } else {
        m_listener = std::make_shared<plat::StreamListener>();
        status = m_listener->Listen(m_setup.address, m_setup.port);
        if (status != plat::NetStatus::Ok)
            return status;
        m_acceptor = std::make_shared<plat::StreamAcceptor>(
            *m_loop, m_listener, [this](plat::AcceptedPeer& peer) { Adopt(peer); });
        if (!m_acceptor->Start())
            return plat::NetStatus::CreateFailed;
        m_boundPort = m_listener->LocalPort();
    }
    m_loop->SetTicker(std::clamp(m_setup.receiveTimeoutMs / 4, 5, 100), [this] { Tick(); });
    m_loop->SetAfterRound([this] { HandOver(); });
    return plat::NetStatus::Ok;
}

void PassiveLinkServer::Run() {
    m_loop->Run();
    std::vector<std::shared_ptr<Session>> open;
    for (auto& [raw, session] : m_sessions)
        open.push_back(session);
    for (auto& session : open)
        End(*session);
    HandOver();
    if (m_acceptor)
        m_acceptor->Stop();
    m_acceptor.reset();
    if (m_listener)
        m_listener->Close();
    if (m_udp)
        m_udp->Close();
}

void PassiveLinkServer::Stop() {
    m_loop->Stop();
}

void PassiveLinkServer::Adopt(plat::AcceptedPeer& peer) {
    auto session = std::make_shared<Session>(*this, peer.fd);
    session->lastRead = Clock::now();
    if (!m_loop->Watch(peer.fd, kReadEvents, session.get()))
        return; // closed with the session
    m_sessions.emplace(session.get(), session);
    ++m_sessionCount;
}

void PassiveLinkServer::Watch(Session& session) {
    m_loop->Change(session.socket.Fd(), kReadEvents | (session.writing ? EPOLLOUT : 0u), &session);
}

void PassiveLinkServer::End(Session& session) {
    if (session.ended)
        return;
    session.ended = true;
    m_loop->Forget(session.socket.Fd());
    session.socket.Close();
    --m_sessionCount;
    auto it = m_sessions.find(&session);
    if (it != m_sessions.end()) {
        m_loop->Retire(std::move(it->second));
        m_sessions.erase(it);
    }
}

void PassiveLinkServer::Parsed(std::string_view text) {
    FrameJoiner(kReadSize).Feed(text, m_found);
    for (const std::string& frame : m_found.frames)
        Keep(TextUpToZero(frame));
}

void PassiveLinkServer::OnSession(Session& session, uint32_t events) {
    if (session.ended)
        return;
    if (events & EPOLLOUT && session.writing) {
        plat::StreamConnection::Sent flushed = session.socket.Flush();
        if (flushed == plat::StreamConnection::Sent::Failed) {
            End(session);
            return;
        }
        if (flushed == plat::StreamConnection::Sent::Done) {
            session.writing = false;
            Watch(session);
        }
    }
    if (!(events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
        return;
    if (events & EPOLLRDHUP)
        session.peerDone = true;
    if (session.held && events & (EPOLLHUP | EPOLLERR)) {
        End(session);
        return;
    }
    session.readable = true;
    ReadOn(session);
}

void PassiveLinkServer::ReadOn(Session& session) {
    while (session.readable && !session.held && !session.ended) {
        std::size_t got = 0;
        plat::StreamConnection::Read read = session.socket.Receive(m_buffer.data(), m_buffer.size(), got);
        if (read == plat::StreamConnection::Read::Empty) {
            session.readable = false;
            return;
        }
        if (read != plat::StreamConnection::Read::Data) {
            End(session);
            return;
        }
        // A short read emptied the socket; bytes that come later bring a new edge.
        if (got < m_buffer.size() && !session.peerDone)
            session.readable = false;
        session.lastRead = Clock::now();
        // Answered before it is parsed, whatever it holds.
        plat::StreamConnection::Sent sent = session.socket.Send(linkword::Acknowledgement);
        if (sent == plat::StreamConnection::Sent::Waiting && !session.writing) {
            session.writing = true;
            Watch(session);
        }
        const std::size_t before = m_used;
        session.joiner.Feed(std::string_view(m_buffer.data(), got), m_found);
        for (const std::string& frame : m_found.frames)
            Keep(TextUpToZero(frame));
        if (m_used > before) {
            session.held = true;
            m_roundSessions.push_back(session.shared_from_this());
        }
        if (sent == plat::StreamConnection::Sent::Failed)
            End(session);
    }
}

void PassiveLinkServer::PauseDatagrams(bool paused) {
    if (m_datagramsWatched == !paused)
        return;
    m_datagramsWatched = !paused;
    m_loop->Change(m_udp->Fd(), paused ? 0u : EPOLLIN, m_udpHandler.get());
}

void PassiveLinkServer::OnDatagrams() {
    if (m_datagramsHeld) {
        PauseDatagrams(true); // meanwhile datagrams wait in the receive buffer
        return;
    }
    const std::size_t before = m_used;
    ReadDatagrams();
    if (m_used > before)
        m_datagramsHeld = m_roundDatagrams = true;
}

void PassiveLinkServer::ReadDatagrams() {
    for (int round = 0; round < kDatagramRounds; ++round) {
        if (m_udp->ReceiveBatch(*m_datagrams) != plat::NetStatus::Ok || m_datagrams->Count() == 0)
            return;
        // Every datagram of at least one byte is answered at once, then parsed on its own: a
        // datagram stands alone, frames are never joined across datagrams.
        m_udp->AnswerEach(linkword::Acknowledgement, *m_datagrams);
        for (std::size_t i = 0; i < m_datagrams->Count(); ++i) {
            std::string_view data = m_datagrams->Data(i);
            if (!data.empty())
                Parsed(data);
        }
        if (m_datagrams->Count() < m_datagrams->Slots())
            return;
    }
}

void PassiveLinkServer::Keep(std::string_view frame) {
    if (frame.empty())
        return;
    // Written over a text of a list the window gave back: it keeps its room.
    if (m_used < m_pending.size())
        m_pending[m_used].assign(frame);
    else
        m_pending.emplace_back(frame);
    ++m_used;
}

void PassiveLinkServer::HandOver() {
    if (m_used == 0)
        return;
    const std::size_t count = m_used;
    m_used = 0;
    const uint64_t number = ++m_batchesMade;
    m_held.push_back({number, std::move(m_roundSessions), m_roundDatagrams});
    m_roundSessions.clear();
    m_roundDatagrams = false;
    if (!m_onBatches) {
        Release(number);
        return;
    }
    bool tell;
    {
        std::lock_guard lock(m_readyMutex);
        m_ready.push_back({number, std::move(m_pending), count});
        m_pending = Texts();
        // A list the window gave back keeps its texts' room: no allocation a round.
        if (!m_spare.empty()) {
            m_pending = std::move(m_spare.back());
            m_spare.pop_back();
        }
        tell = !m_told;
        m_told = true;
    }
    if (tell)
        m_onBatches();
}

std::size_t PassiveLinkServer::TakeBatches(const std::function<void(const Records&)>& take) {
    std::deque<Batch> ready;
    {
        std::lock_guard lock(m_readyMutex);
        ready.swap(m_ready);
        m_told = false;
    }
    if (ready.empty())
        return 0;
    // Parsed here, on the window's thread: a frame's text is a tenth of its record, so the loop
    // moves little, and the window fills one list of records it keeps warm.
    for (const Batch& batch : ready) {
        m_recordsUsed = 0;
        for (std::size_t i = 0; i < batch.count; ++i)
            m_parse(batch.texts[i], m_sink);
        m_records.resize(m_recordsUsed);
        if (!m_records.empty())
            take(m_records);
    }
    {
        std::lock_guard lock(m_readyMutex);
        for (Batch& batch : ready)
            if (m_spare.size() < kSpareLists)
                m_spare.push_back(std::move(batch.texts));
    }
    // Dropped once the loop has stopped: it reads nothing more then anyway.
    m_loop->Post([this, upTo = ready.back().number] { Release(upTo); });
    return ready.size();
}

void PassiveLinkServer::Release(uint64_t upTo) {
    const Clock::time_point now = Clock::now();
    while (!m_held.empty() && m_held.front().number <= upTo) {
        Held& held = m_held.front();
        for (const std::shared_ptr<Session>& session : held.sessions) {
            if (session->ended)
                continue;
            session->held = false;
            // The time it waited for the window is no silence of the logger's.
            session->lastRead = now;
            ReadOn(*session);
        }
        if (held.datagrams && m_udp) {
            m_datagramsHeld = false;
            PauseDatagrams(false);
        }
        m_held.pop_front();
    }
}

void PassiveLinkServer::Tick() {
    const Clock::time_point now = Clock::now();
    const auto silence = std::chrono::milliseconds(m_setup.receiveTimeoutMs) * kSilentRounds;
    std::vector<Session*> silent;
    for (auto& [raw, session] : m_sessions)
        if (!session->held && now - session->lastRead >= silence)
            silent.push_back(raw);
    for (Session* session : silent)
        End(*session);
    if (!m_acceptor)
        return;
    m_acceptor->Retry();
    m_refused = m_acceptor->Refused();
    const Clock::time_point since = m_acceptor->FailingSince();
    const bool failing = since != Clock::time_point{} && now - since >= kLastingFailure;
    if (failing != m_troubleShown && (failing || since == Clock::time_point{})) {
        m_troubleShown = failing;
        if (m_onTrouble)
            m_onTrouble(failing);
    }
}
