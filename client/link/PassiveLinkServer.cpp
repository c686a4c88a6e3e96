#include "client/link/PassiveLinkServer.h"

#include "platform/net/DatagramBatch.h"
#include "platform/net/EventLoop.h"
#include "platform/net/ReplySender.h"
#include "platform/net/StreamAcceptor.h"
#include "platform/net/StreamConnection.h"
#include "platform/net/StreamListener.h"
#include "platform/net/UdpSocket.h"
#include "shared/protocol/FrameJoiner.h"
#include "shared/protocol/LinkWords.h"

#include <algorithm>
#include <sys/epoll.h>

namespace {
constexpr std::size_t kReadSize = 8192;
constexpr int kSilentRounds = 17; // receive time-outs in a row that end a connection
// Datagram batches taken in one wake-up before the loop looks at its other work.
constexpr int kDatagramRounds = 16;
// How often the UDP link hands the frames it kept to the window: no logger waits for that (each
// was answered when its frame was kept), and a hand-over a round would cost two wake-ups of
// threads for every few datagrams.
constexpr int kDatagramHandOverMs = 5;
// Senders each answering thread may have waiting (a tenth of a second at 150,000 datagrams a
// second over two threads); beyond, the loop answers itself.
constexpr std::size_t kAnswersWaiting = 8192;
// The most a read can leave in a batch: its frames (each at least "#ST#", four bytes, and a
// closing zero byte) come from the read and, over TCP, from a frame begun before (which the
// joiner keeps to the read size).
constexpr std::size_t kDatagramWorst = kReadSize * 5 / 4;
constexpr std::size_t kReadWorst = 2 * kReadSize * 5 / 4;
// Accepting that fails this long shows as a failure of the link; losses of datagrams show at
// once and until this long after the last.
constexpr auto kLastingFailure = std::chrono::seconds(1);
constexpr auto kLossToldEvery = std::chrono::milliseconds(250);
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
    bool held = false;        // its frames wait in a batch the window has not taken
    bool waitingRoom = false; // it may be read, but the window holds every batch
    bool readable = false;    // bytes (or the end) may wait unread: no edge will tell of them again
    bool peerDone = false;    // the logger has shut its side: read on until the end is seen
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
    : m_setup(std::move(setup)), m_parse(std::move(parse)),
      m_batches(m_setup.batches, std::max(m_setup.batchBytes, 2 * kReadWorst)),
      m_loop(std::make_unique<plat::EventLoop>()), m_buffer(kReadSize) {
    m_sink = [this](const tagdatastruct& record) {
        if (m_recordsUsed == RecordsAtOnce)
            FlushRecords();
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
        m_receiveBuffer = m_udp->SetReceiveBuffer(m_setup.receiveBuffer);
        m_datagrams = std::make_unique<plat::DatagramBatch>(64, kReadSize);
        m_answers = std::make_unique<plat::ReplySender>(*m_udp, std::string(linkword::Acknowledgement),
                                                        m_setup.answerThreads, kAnswersWaiting);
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
    if (m_udp) {
        m_loop->SetTicker(kDatagramHandOverMs, [this] { Tick(); });
    } else {
        m_loop->SetTicker(std::clamp(m_setup.receiveTimeoutMs / 4, 5, 100), [this] { Tick(); });
        // A logger whose frames a batch holds waits for the window: no round is lost.
        m_loop->SetAfterRound([this] { HandOver(false); });
    }
    return plat::NetStatus::Ok;
}

void PassiveLinkServer::Run() {
    m_loop->Run();
    std::vector<std::shared_ptr<Session>> open;
    for (auto& [raw, session] : m_sessions)
        open.push_back(session);
    for (auto& session : open)
        End(*session);
    HandOver(true);
    if (m_acceptor)
        m_acceptor->Stop();
    m_acceptor.reset();
    if (m_listener)
        m_listener->Close();
    if (m_udp) {
        // Every frame kept is answered before the socket closes.
        m_answers->Stop();
        NoteLosses(Clock::now());
        m_udp->Close();
    }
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

bool PassiveLinkServer::MakeRoom(std::size_t bytes) {
    if (m_batches.Room() >= bytes)
        return true;
    HandOver(true);
    return m_batches.Open() && m_batches.Room() >= bytes;
}

void PassiveLinkServer::Keep(const FrameJoiner::Result& found) {
    if (!m_onBatches)
        return; // no window to take them
    for (const std::string& frame : found.frames)
        m_batches.Keep(frame); // the room was made for the whole read
}

void PassiveLinkServer::Parsed(std::string_view text) {
    FrameJoiner(kReadSize).Feed(text, m_found);
    Keep(m_found);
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

void PassiveLinkServer::WaitForRoom(Session& session) {
    if (session.waitingRoom)
        return;
    session.waitingRoom = true;
    m_waitingRoom.push_back(session.shared_from_this());
}

void PassiveLinkServer::ReadOn(Session& session) {
    while (session.readable && !session.held && !session.ended) {
        if (!MakeRoom(kReadWorst)) {
            WaitForRoom(session);
            return;
        }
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
        const std::size_t before = m_batches.Filling();
        session.joiner.Feed(std::string_view(m_buffer.data(), got), m_found);
        Keep(m_found);
        if (m_batches.Filling() > before) {
            session.held = true;
            m_fillingSessions.push_back(session.shared_from_this());
        }
        // Answered once its frames are kept, whatever it holds.
        plat::StreamConnection::Sent sent = session.socket.Send(linkword::Acknowledgement);
        if (sent == plat::StreamConnection::Sent::Waiting && !session.writing) {
            session.writing = true;
            Watch(session);
        }
        if (sent == plat::StreamConnection::Sent::Failed)
            End(session);
    }
}

void PassiveLinkServer::PauseDatagrams(bool paused) {
    if (m_datagramsPaused == paused)
        return;
    m_datagramsPaused = paused;
    m_loop->Change(m_udp->Fd(), paused ? 0u : EPOLLIN, m_udpHandler.get());
}

void PassiveLinkServer::OnDatagrams() {
    if (!m_datagramsPaused)
        ReadDatagrams();
}

void PassiveLinkServer::ReadDatagrams() {
    for (int round = 0; round < kDatagramRounds; ++round) {
        // No more is taken from the socket than can be kept: what the window has no room for
        // waits in the receive buffer.
        if (!MakeRoom(kDatagramWorst)) {
            PauseDatagrams(true);
            return;
        }
        const std::size_t most = std::min(m_datagrams->Slots(), m_batches.Room() / kDatagramWorst);
        if (m_udp->ReceiveBatch(*m_datagrams, most) != plat::NetStatus::Ok || m_datagrams->Count() == 0)
            return;
        // Each datagram is parsed on its own: frames are never joined across datagrams.
        for (std::size_t i = 0; i < m_datagrams->Count(); ++i) {
            std::string_view data = m_datagrams->Data(i);
            if (!data.empty())
                Parsed(data);
        }
        // Every datagram of at least one byte is answered, once its frames are kept: here while
        // the loop keeps up, by the answering threads when more already wait (a full read), so
        // that the loop goes on reading them.
        if (m_datagrams->Count() < m_datagrams->Slots() || !m_answers->Queue(*m_datagrams))
            m_udp->AnswerEach(linkword::Acknowledgement, *m_datagrams);
        if (m_datagrams->Count() < most)
            return;
    }
}

void PassiveLinkServer::HandOver(bool always) {
    bool tell = false;
    const uint64_t number = m_batches.HandOver(always, tell);
    if (number == 0)
        return;
    if (!m_fillingSessions.empty()) {
        m_held.push_back({number, std::move(m_fillingSessions)});
        m_fillingSessions.clear();
    }
    if (tell)
        m_onBatches();
}

void PassiveLinkServer::FlushRecords() {
    if (m_recordsUsed == 0)
        return;
    m_records.resize(m_recordsUsed);
    m_recordsUsed = 0;
    (*m_take)(m_records);
}

std::size_t PassiveLinkServer::TakeBatches(const std::function<void(const Records&)>& take,
                                           std::size_t most) {
    // Parsed here, on the window's thread: a frame's text is a tenth of its record, so the loop
    // moves little, and the window fills one list of records it keeps warm.
    m_take = &take;
    std::size_t taken = 0;
    uint64_t last = 0;
    while (taken < most) {
        const uint64_t number =
            m_batches.TakeOldest([this](std::string_view frame) { m_parse(frame, m_sink); });
        if (number == 0)
            break;
        FlushRecords();
        last = number;
        ++taken;
    }
    m_take = nullptr;
    if (taken == 0)
        return 0;
    // Dropped once the loop has stopped: it reads nothing more then anyway.
    m_loop->Post([this, last] { Release(last); });
    if (taken == most && m_batches.Waiting() && m_onBatches)
        m_onBatches();
    return taken;
}

void PassiveLinkServer::Release(uint64_t upTo) {
    const Clock::time_point now = Clock::now();
    while (!m_held.empty() && m_held.front().number <= upTo) {
        for (const std::shared_ptr<Session>& session : m_held.front().sessions) {
            if (session->ended)
                continue;
            session->held = false;
            // The time it waited for the window is no silence of the logger's.
            session->lastRead = now;
            ReadOn(*session);
        }
        m_held.pop_front();
    }
    // A batch came back: what waited for room is read on.
    std::vector<std::shared_ptr<Session>> waiting;
    waiting.swap(m_waitingRoom);
    for (const std::shared_ptr<Session>& session : waiting) {
        session->waitingRoom = false;
        session->lastRead = now;
        if (!session->ended)
            ReadOn(*session);
    }
    if (m_udp)
        PauseDatagrams(false);
}

void PassiveLinkServer::NoteLosses(Clock::time_point now) {
    // The system's count wraps at 2^32; the difference does not.
    const uint32_t drops = m_udp->Drops();
    const uint32_t lost = drops - m_dropsSeen;
    m_dropsSeen = drops;
    if (lost > 0) {
        m_lost += lost;
        m_lastLoss = now;
        m_lossUntold = true;
    }
    // Told at once, then again now and then while losses go on (the window may be why they
    // happen), the last count included.
    if (m_lossUntold && (!m_troubleShown || now - m_lossTold >= kLossToldEvery)) {
        m_troubleShown = true;
        m_lossUntold = false;
        m_lossTold = now;
        if (m_onTrouble)
            m_onTrouble(true);
    } else if (!m_lossUntold && m_troubleShown && now - m_lastLoss >= kLastingFailure) {
        m_troubleShown = false;
        if (m_onTrouble)
            m_onTrouble(false);
    }
}

void PassiveLinkServer::Tick() {
    const Clock::time_point now = Clock::now();
    if (m_udp) {
        HandOver(false);
        NoteLosses(now);
        return;
    }
    const auto silence = std::chrono::milliseconds(m_setup.receiveTimeoutMs) * kSilentRounds;
    std::vector<Session*> silent;
    for (auto& [raw, session] : m_sessions)
        if (!session->held && !session->waitingRoom && now - session->lastRead >= silence)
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
