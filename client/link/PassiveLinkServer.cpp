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
} // namespace

struct PassiveLinkServer::Session : plat::EventHandler {
    Session(PassiveLinkServer& owner, int fd) : owner(owner), socket(fd), joiner(kReadSize) {}
    void OnEvents(uint32_t events) override { owner.OnSession(*this, events); }

    PassiveLinkServer& owner;
    plat::StreamConnection socket;
    FrameJoiner joiner;
    Clock::time_point lastRead;
    bool reading = true;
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
    m_sink = [this](const tagdatastruct& record) { m_pending.push_back(record); };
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
    if (!m_loop->Watch(peer.fd, EPOLLIN, session.get()))
        return; // closed with the session
    m_sessions.emplace(session.get(), session);
    ++m_sessionCount;
}

void PassiveLinkServer::Watch(Session& session) {
    m_loop->Change(session.socket.Fd(), (session.reading ? EPOLLIN : 0u) | (session.writing ? EPOLLOUT : 0u),
                   &session);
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
    m_text.assign(text);
    for (const std::string& frame : FrameJoiner(kReadSize).Feed(m_text).frames)
        m_parse(TextUpToZero(frame), m_sink);
}

void PassiveLinkServer::OnSession(Session& session, uint32_t events) {
    if (session.ended)
        return;
    if (events & EPOLLOUT) {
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
    if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
        return;
    if (!session.reading) {
        if (events & (EPOLLHUP | EPOLLERR))
            End(session);
        return;
    }
    std::size_t got = 0;
    plat::StreamConnection::Read read = session.socket.Receive(m_buffer.data(), m_buffer.size(), got);
    if (read == plat::StreamConnection::Read::Empty)
        return;
    if (read != plat::StreamConnection::Read::Data) {
        End(session);
        return;
    }
    session.lastRead = Clock::now();
    // Answered before it is parsed, whatever it holds.
    plat::StreamConnection::Sent sent = session.socket.Send(linkword::Acknowledgement);
    if (sent == plat::StreamConnection::Sent::Waiting && !session.writing) {
        session.writing = true;
        Watch(session);
    }
    m_text.assign(m_buffer.data(), got);
    for (const std::string& frame : session.joiner.Feed(m_text).frames)
        m_parse(TextUpToZero(frame), m_sink);
    if (sent == plat::StreamConnection::Sent::Failed)
        End(session);
}

void PassiveLinkServer::OnDatagrams() {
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

void PassiveLinkServer::HandOver() {
    if (m_pending.empty())
        return;
    if (m_deliver)
        m_deliver(m_pending);
    m_pending.clear();
}

void PassiveLinkServer::Tick() {
    const Clock::time_point now = Clock::now();
    const auto silence = std::chrono::milliseconds(m_setup.receiveTimeoutMs) * kSilentRounds;
    std::vector<Session*> silent;
    for (auto& [raw, session] : m_sessions)
        if (session->reading && now - session->lastRead >= silence)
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
