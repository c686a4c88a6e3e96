#include "centre/listen/CentreListener.h"

#include "centre/listen/FrameTools.h"
#include "platform/net/EventLoop.h"
#include "platform/net/StreamAcceptor.h"
#include "platform/net/StreamConnection.h"
#include "platform/net/StreamListener.h"
#include "platform/ui/Prompt.h"
#include "shared/protocol/FrameJoiner.h"
#include "shared/protocol/LinkText.h"
#include "shared/protocol/LinkWords.h"

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <sys/epoll.h>
#include <thread>
#include <unordered_map>

namespace centre {

std::atomic<int> g_DataMode{0};

namespace {
constexpr std::size_t ReceiveBufferSize = 4096;
// A connection is not read while this many of its receives wait for the log, so a peer that
// sends without waiting for its answers cannot fill the server's memory.
constexpr int MostReadsInLog = 16;
// How soon a listener that could not accept (no descriptor, no memory) is tried again.
constexpr int AcceptRetryMs = 100;

unsigned DefaultLoopCount() {
    return std::clamp(plat::UsableCores(), 1u, 4u);
}
} // namespace

struct TakenPeer {
    int fd;
    socket_info info;
};

struct CentreListener::Loop {
    plat::EventLoop events;
    std::size_t index = 0;
    std::unordered_map<Connection*, std::shared_ptr<Connection>> connections; // loop thread
    LogRound round; // the reads of this round, for the writer
    // The first loop's: its acceptor while listening, and what it took this round for each loop.
    std::shared_ptr<plat::StreamAcceptor> acceptor;
    std::vector<std::vector<TakenPeer>> taken;
    char buffer[ReceiveBufferSize];
    FrameJoiner::Views found; // a receive's frames, kept for the room of its list
};

struct CentreListener::Connection : plat::EventHandler, std::enable_shared_from_this<Connection> {
    Connection(CentreListener& owner, Loop& loop, int fd, std::size_t frameLimit)
        : owner(owner), loop(loop), socket(fd), joiner(frameLimit) {}
    void OnEvents(uint32_t events) override;

    CentreListener& owner;
    Loop& loop;
    plat::StreamConnection socket;
    socket_info info; // set before the connection is listed, never changed after
    SharedText source;
    std::list<std::shared_ptr<Connection>>::iterator listed; // under the list's lock
    bool isListed = false;
    // The loop's thread alone reads and writes these.
    FrameJoiner joiner;
    bool afterFrame = false;
    int readsInLog = 0;
    bool reading = true;
    bool writing = false;
    bool endWhenLogged = false;
    bool ended = false;
};

CentreListener::CentreListener()
    : m_clock([] { return std::time(nullptr); }), m_frameLimit(FrameJoiner::DefaultLimit),
      m_loopCount(DefaultLoopCount()), m_shownQueue(std::make_shared<ShowQueue>(ShownLimit)) {
    m_writer.SetOnLogged([this](LogRound& round) { OnLogged(round); });
}

CentreListener::~CentreListener() {
    Shutdown();
}

bool CentreListener::StartLoops() {
    if (!m_loops.empty())
        return true;
    for (unsigned i = 0; i < m_loopCount; ++i) {
        auto loop = std::make_unique<Loop>();
        if (!loop->events.IsOpen())
            break;
        loop->index = i;
        Loop* raw = loop.get();
        raw->events.SetAfterRound([this, raw] {
            if (raw->index == 0)
                HandOverTaken();
            m_writer.WriteNow(raw->round);
        });
        m_loops.push_back(std::move(loop));
    }
    bool started = m_loops.size() == m_loopCount && m_writer.Start(m_writerThread);
    if (started) {
        Loop& first = *m_loops.front();
        first.taken.resize(m_loops.size());
        first.events.SetTicker(AcceptRetryMs, [&first] {
            if (first.acceptor)
                first.acceptor->Retry();
        });
        for (auto& loop : m_loops) {
            Loop* raw = loop.get();
            if (!m_loopThreads.Start([raw] {
                    // Named for top -H and the benchmark's figures.
                    ::pthread_setname_np(::pthread_self(), "centre loop");
                    raw->events.Run();
                })) {
                started = false;
                break;
            }
        }
    }
    if (!started) {
        for (auto& loop : m_loops)
            loop->events.Stop();
        m_loopThreads.JoinAll();
        m_writer.Stop();
        m_writerThread.JoinAll();
        m_loops.clear();
    }
    return started;
}

CentreListener::StartResult CentreListener::StartListening(uint16_t port) {
    if (m_listening.load())
        return StartResult::AlreadyListening;
    auto listener = std::make_shared<plat::StreamListener>();
    plat::NetStatus status = listener->Listen(m_bindAddress, port);
    if (status != plat::NetStatus::Ok)
        return status == plat::NetStatus::ListenFailed ? StartResult::ListenFailed : StartResult::BindFailed;
    if (!StartLoops())
        return StartResult::ListenFailed;
    m_listening = true;
    bool watched = false;
    Loop& first = *m_loops.front();
    auto acceptor = std::make_shared<plat::StreamAcceptor>(first.events, listener,
                                                           [this](plat::AcceptedPeer& peer) { Take(peer); });
    first.events.Call([&] {
        watched = acceptor->Start();
        if (watched)
            first.acceptor = acceptor;
    });
    if (!watched) {
        m_listening = false;
        return StartResult::ListenFailed;
    }
    m_listener = std::move(listener);
    m_acceptor = std::move(acceptor);
    return StartResult::Started;
}

void CentreListener::StopListening() {
    m_listening = false;
    if (!m_listener)
        return;
    std::shared_ptr<plat::StreamListener> listener = std::move(m_listener);
    if (!m_loops.empty()) {
        Loop& first = *m_loops.front();
        first.events.Call([&] {
            if (!first.acceptor)
                return;
            first.acceptor->Stop();
            first.events.Retire(std::move(first.acceptor));
        });
    }
    if (m_acceptor)
        m_refusedBefore += m_acceptor->Refused();
    m_acceptor.reset();
    // No loop watches it any more: closing it cannot pull a descriptor from under one.
    listener->Close();
}

void CentreListener::Shutdown() {
    StopListening();
    for (auto& loop : m_loops)
        loop->events.Stop();
    m_loopThreads.JoinAll();
    // The loops have ended: what they owned is closed from here.
    for (auto& loop : m_loops) {
        for (auto& [raw, connection] : loop->connections) {
            connection->ended = true;
            connection->socket.Close();
        }
        loop->connections.clear();
        loop->acceptor.reset();
        for (auto& taken : loop->taken)
            for (auto& t : taken)
                plat::StreamConnection closing(t.fd);
        m_writer.Enqueue(loop->round);
    }
    {
        std::lock_guard lock(m_listMutex);
        for (auto& connection : m_clientList)
            connection->isListed = false;
        m_clientList.clear();
    }
    m_served = 0;
    // What was received is written before the writer ends; it is answered no more.
    m_writer.Stop();
    m_writerThread.JoinAll();
    m_loops.clear();
}

uint16_t CentreListener::LocalPort() const {
    return m_listener ? m_listener->LocalPort() : 0;
}

uint64_t CentreListener::Refused() const {
    return m_refusedBefore + (m_acceptor ? m_acceptor->Refused() : 0);
}

void CentreListener::Take(plat::AcceptedPeer& peer) {
    if (!m_listening.load()) {
        // Accepted in the moment of "Disconnect": not served, so not kept either.
        plat::StreamConnection closing(peer.fd);
        return;
    }
    Loop& first = *m_loops.front();
    first.taken[m_nextLoop].push_back({peer.fd, {nullptr, peer.addressValue, peer.address, peer.port}});
    m_nextLoop = (m_nextLoop + 1) % m_loops.size();
}

void CentreListener::HandOverTaken() {
    Loop& first = *m_loops.front();
    for (std::size_t i = 0; i < first.taken.size(); ++i) {
        if (first.taken[i].empty())
            continue;
        Loop& loop = *m_loops[i];
        if (&loop == &first) {
            for (auto& t : first.taken[i])
                Adopt(loop, t.fd, std::move(t.info));
            first.taken[i].clear();
            continue;
        }
        auto batch = std::make_shared<std::vector<TakenPeer>>(std::move(first.taken[i]));
        first.taken[i].clear();
        const bool posted = loop.events.Post([this, &loop, batch] {
            for (auto& t : *batch)
                Adopt(loop, t.fd, std::move(t.info));
            batch->clear();
        });
        if (!posted)
            for (auto& t : *batch)
                plat::StreamConnection closing(t.fd);
    }
}

void CentreListener::Adopt(Loop& loop, int fd, socket_info info) {
    auto connection = std::make_shared<Connection>(*this, loop, fd, m_frameLimit);
    info.socket = connection.get();
    connection->info = std::move(info);
    connection->source = SourceText(connection->info.addressText, connection->info.port);
    // A logger may stay quiet for long; keep-alive ends the connections whose peer vanished
    // without a word.
    connection->socket.SetKeepAlive(60, 10, 5);
    if (!loop.events.Watch(fd, EPOLLIN, connection.get()))
        return; // closed with the connection
    loop.connections.emplace(connection.get(), connection);
    ++m_served;
    {
        std::lock_guard lock(m_listMutex);
        connection->listed = m_clientList.insert(m_clientList.end(), connection);
        connection->isListed = true;
    }
    m_clientConnected = true;
    if (m_onClientAccepted)
        m_onClientAccepted();
}

void CentreListener::Connection::OnEvents(uint32_t events) {
    if (ended)
        return;
    if (events & EPOLLOUT) {
        plat::StreamConnection::Sent flushed = socket.Flush();
        if (flushed == plat::StreamConnection::Sent::Failed) {
            owner.End(*this);
            return;
        }
        if (flushed == plat::StreamConnection::Sent::Done) {
            writing = false;
            owner.Watch(*this);
        }
    }
    if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
        return;
    if (!reading) {
        // Gone while its frames wait for the log: nothing can be answered any more.
        if (events & (EPOLLHUP | EPOLLERR))
            owner.End(*this);
        return;
    }
    std::size_t got = 0;
    switch (socket.Receive(loop.buffer, sizeof loop.buffer, got)) {
    case plat::StreamConnection::Read::Data:
        owner.OnReceive(*this, loop.buffer, got);
        break;
    case plat::StreamConnection::Read::Empty:
        break;
    case plat::StreamConnection::Read::Closed:
    case plat::StreamConnection::Read::Error:
        owner.End(*this);
        break;
    }
}

void CentreListener::OnReceive(Connection& c, const char* bytes, std::size_t size) {
    const std::string_view received(bytes, size);
    const std::time_t now = m_clock();
    const std::string_view text = TextUpToZero(received);
    if (text.empty()) {
        End(c);
        return;
    }
    const bool wasPending = c.joiner.Pending();
    FrameJoiner::Views& found = c.loop.found;
    c.joiner.Feed(text, found);
    if (found.overflow) {
        End(c);
        return;
    }
    FrameBatch& frames = c.loop.round.frames;
    const std::size_t first = frames.size();
    if (found.notFrame) {
        if (c.afterFrame && m_hexDisplay.load()) {
            std::string dump = FormatHexDump(std::string(received));
            if (dump.size() <= 156)
                frames.Add(WM_FRAME_RECEIVED_HEX, c.source, dump, now);
        }
        c.afterFrame = false;
        // Shown without holding this connection: the operator's answer changes nothing here.
        const char* notice = text == linkword::PasswordError ? "Password is error"
                             : text == linkword::CheckFail   ? "CHEACKFAIL"
                                                             : nullptr;
        if (notice && m_onNotice)
            m_onNotice(notice);
        else if (notice)
            plat::MessageBoxAsync(notice);
    } else {
        const bool lastKindless =
            !found.frames.empty() && found.frames.back().size() > 3 && found.frames.back()[3] == ':';
        const bool answer = g_DataMode.load() == 0;
        for (std::size_t i = 0; i < found.frames.size() && !c.endWhenLogged; ++i) {
            const std::string_view frame = found.frames[i];
            const bool whole = i + 1 == found.frames.size() ? found.lastFrameWhole : (i > 0 || !wasPending);
            // A one-piece "#ST:" text has no kind letter and is no logger's frame; a joined one
            // is judged by its header like any other.
            if (whole && frame.size() > 3 && frame[3] == ':')
                continue;
            if (!HasValidHeader(frame)) {
                // Not answered, shown or logged; what came before it in this read still is.
                c.endWhenLogged = true;
                break;
            }
            // After "Disconnect" a connection ends at its next frame, which is logged and
            // answered but not shown.
            const bool show = m_listening.load();
            if (!show)
                c.endWhenLogged = true;
            frames.Add(WM_FRAME_RECEIVED, c.source, frame, now, answer, show);
        }
        // A frame that came in one piece allows a dump of the next receive.
        if (!c.endWhenLogged && !found.frames.empty() && found.lastFrameWhole && !lastKindless)
            c.afterFrame = true;
    }
    if (frames.size() > first) {
        LogRound::Read& read = c.loop.round.reads.emplace_back();
        read.waiter = c.shared_from_this();
        read.first = first;
        read.count = frames.size() - first;
        ++c.readsInLog;
    }
    if (c.endWhenLogged) {
        if (c.readsInLog == 0)
            End(c);
        else
            SetReading(c, false);
    } else if (c.readsInLog >= MostReadsInLog) {
        SetReading(c, false);
    }
}

void CentreListener::OnLogged(LogRound& round) {
    // A loop logs its own round and answers at once. What the writer's thread logs is what was
    // left when the loops ended: their connections are closing, nothing is answered or shown.
    auto* firstConnection = static_cast<Connection*>(round.reads.front().waiter.get());
    if (!firstConnection->loop.events.InLoopThread())
        return;
    for (const auto& read : round.reads)
        Answer(*static_cast<Connection*>(read.waiter.get()), read);
    Show(round.frames);
}

void CentreListener::Answer(Connection& c, const LogRound::Read& outcome) {
    --c.readsInLog;
    if (c.ended)
        return;
    if (outcome.answers > 0) {
        std::string answers;
        answers.reserve(outcome.answers * linkword::Acknowledgement.size());
        for (std::size_t i = 0; i < outcome.answers; ++i)
            answers += linkword::Acknowledgement;
        plat::StreamConnection::Sent sent = c.socket.Send(answers);
        if (sent == plat::StreamConnection::Sent::Failed) {
            End(c);
            return;
        }
        m_framesAcknowledged += outcome.answers;
        if (sent == plat::StreamConnection::Sent::Waiting && !c.writing) {
            c.writing = true;
            Watch(c);
        }
    }
    if (c.endWhenLogged) {
        if (c.readsInLog == 0)
            End(c);
        return;
    }
    if (!c.reading && c.readsInLog < MostReadsInLog)
        SetReading(c, true);
}

void CentreListener::Show(FrameBatch& frames) {
    const std::size_t shown = frames.Shown();
    // One notice per spell: the window takes the whole queue when it comes.
    const bool tell = m_shownQueue->Put(frames);
    if (shown == 0)
        return;
    m_framesQueued += shown;
    if (tell && m_onFramesQueued)
        m_onFramesQueued();
}

void CentreListener::TakeFrames(std::vector<std::unique_ptr<FrameBatch>>& into) {
    m_shownQueue->Take(into);
}

void CentreListener::TakeFrames(std::vector<FrameMessage>& into) {
    std::vector<std::unique_ptr<FrameBatch>> batches;
    m_shownQueue->Take(batches);
    for (auto& batch : batches) {
        for (std::size_t i = 0; i < batch->size(); ++i)
            if ((*batch)[i].show)
                into.push_back(batch->Message(i));
        m_shownQueue->GiveBack(std::move(batch));
    }
}

void CentreListener::Watch(Connection& c) {
    c.loop.events.Change(c.socket.Fd(), (c.reading ? EPOLLIN : 0u) | (c.writing ? EPOLLOUT : 0u), &c);
}

void CentreListener::SetReading(Connection& c, bool on) {
    if (c.reading == on)
        return;
    c.reading = on;
    Watch(c);
}

void CentreListener::End(Connection& c) {
    if (c.ended)
        return;
    c.ended = true;
    c.loop.events.Forget(c.socket.Fd());
    // Under the connection's own lock: a command being sent from the window finishes first,
    // and none touches the descriptor after this.
    c.socket.Close();
    {
        std::lock_guard lock(m_listMutex);
        if (c.isListed) {
            m_clientList.erase(c.listed);
            c.isListed = false;
        }
    }
    --m_served;
    auto it = c.loop.connections.find(&c);
    if (it != c.loop.connections.end()) {
        c.loop.events.Retire(std::move(it->second));
        c.loop.connections.erase(it);
    }
}

std::vector<socket_info> CentreListener::Clients() const {
    std::lock_guard lock(m_listMutex);
    std::vector<socket_info> out;
    out.reserve(m_clientList.size());
    for (const auto& c : m_clientList)
        out.push_back(c->info);
    return out;
}

std::optional<socket_info> CentreListener::LastClient() const {
    std::lock_guard lock(m_listMutex);
    if (m_clientList.empty())
        return std::nullopt;
    return m_clientList.back()->info;
}

CentreListener::SendResult CentreListener::SendToClient(const std::string& addressText, uint16_t port,
                                                        const std::string& bytes, int* error) {
    std::shared_ptr<Connection> target;
    {
        std::lock_guard lock(m_listMutex);
        for (const auto& c : m_clientList)
            if (c->info.addressText == addressText && c->info.port == port)
                target = c;
    }
    if (!target)
        return SendResult::NoClient;
    plat::StreamConnection::Sent sent = target->socket.Send(bytes);
    if (sent == plat::StreamConnection::Sent::Failed) {
        if (error)
            *error = target->socket.LastError();
        target->loop.events.Post([this, target] { End(*target); });
        return SendResult::Failed;
    }
    if (sent == plat::StreamConnection::Sent::Waiting)
        target->loop.events.Post([this, target] {
            if (!target->ended && !target->writing) {
                target->writing = true;
                Watch(*target);
            }
        });
    return SendResult::Sent;
}

} // namespace centre
