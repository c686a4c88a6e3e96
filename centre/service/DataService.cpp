/*
 * Serves data requests over TCP, one request to a connection. One loop thread owns the connections
 * and does all their reading and writing; workers only compute answers and post them back to it. A
 * connection goes from Read through Dispatch to a worker, then through Reply and Feed to Finish,
 * and is drained until End. A refusal goes from Read or Tick straight to Reply. Tick ends what
 * passes its deadline, and Stop halts the workers before the loop because their jobs still post to
 * it.
 */
#include "centre/service/DataService.h"

#include "platform/net/EventLoop.h"
#include "platform/net/StreamAcceptor.h"
#include "platform/net/StreamConnection.h"
#include "platform/net/StreamListener.h"
#include "shared/protocol/CentreRequests.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <vector>

namespace centre {

namespace {
constexpr std::size_t ReadSize = 4096;
constexpr std::size_t BodyPiece = 16 * 1024;
constexpr int TickMs = 100;
// What the peer may still send after its reply, and for how long, before the connection ends.
constexpr std::size_t MostDrained = 4u << 20;
constexpr std::chrono::seconds DrainSeconds{2};
} // namespace

// Owned by m_connections, while the loop holds a raw pointer to it as the event handler.
struct DataService::Connection : plat::EventHandler {
    Connection(DataService& owner, int fd, std::string peer)
        : owner(owner), socket(fd), peer(std::move(peer)) {}
    void OnEvents(uint32_t events) override { owner.OnEvents(*this, events); }

    // States only move forward. A refused request skips Answering.
    enum class State { Reading, Answering, Writing, Draining };

    DataService& owner;
    plat::StreamConnection socket;
    const std::string peer;
    // The loop's thread alone reads and writes these.
    State state = State::Reading;
    // Set anew on entering Reading, Writing and Draining. Tick does not look at it while
    // Answering.
    Clock::time_point deadline;
    std::string received;
    ServiceReply reply;
    bool headerSent = false;
    // Counts the bytes handed to the socket, not those the peer has received.
    std::size_t bodySent = 0;
    std::size_t drained = 0;
    // Set once the socket is closed, so that late events and late replies do nothing.
    bool ended = false;
};

DataService::DataService(RecordStore* store, const std::string& folder) : m_answers(store, folder) {}

DataService::~DataService() {
    Stop();
}

void DataService::SetOnEvent(std::function<void(const std::string&)> onEvent) {
    m_onEvent = onEvent;
    m_answers.SetOnEvent(std::move(onEvent));
}

void DataService::Event(const std::string& line) const {
    if (m_onEvent)
        m_onEvent(line);
}

uint16_t DataService::LocalPort() const {
    return m_listener ? m_listener->LocalPort() : 0;
}

DataService::StartResult DataService::Start(uint16_t port) {
    if (m_running.load())
        return StartResult::AlreadyRunning;
    auto listener = std::make_shared<plat::StreamListener>();
    // Listening comes first, so an occupied port is reported before any thread is started.
    const plat::NetStatus status = listener->Listen(m_bindAddress, port);
    if (status == plat::NetStatus::AddressInUse)
        return StartResult::Occupied;
    if (status != plat::NetStatus::Ok)
        return status == plat::NetStatus::ListenFailed ? StartResult::ListenFailed : StartResult::BindFailed;

    auto loop = std::make_unique<plat::EventLoop>();
    if (!loop->IsOpen() || !m_workers.Start(WorkerThreads, QueuedRequests))
        return StartResult::ListenFailed;
    loop->SetTicker(TickMs, [this] { Tick(); });
    auto acceptor = std::make_shared<plat::StreamAcceptor>(*loop, listener,
                                                           [this](plat::AcceptedPeer& peer) { Take(peer); });
    if (!acceptor->Start()) {
        m_workers.Stop();
        return StartResult::ListenFailed;
    }
    // The members are set only when every step has succeeded, so after a failed Start m_loop is
    // empty and Stop returns at once. The thread comes last because Tick and Take use m_acceptor
    // and m_loop on it.
    m_loop = std::move(loop);
    m_listener = std::move(listener);
    m_acceptor = std::move(acceptor);
    m_loopThread = std::thread([this] { m_loop->Run(); });
    m_running = true;
    Event("data service: listening on port " + std::to_string(LocalPort()));
    // A model for the operator's own type files, where they are kept.
    if (!m_answers.Catalogue().InstallDefaultType())
        Event("data service: cannot write the default type to " + m_answers.Catalogue().TypesFolder());
    return StartResult::Started;
}

// Does nothing when the service is not running, so the destructor may call it again. It must not
// be called on the loop's thread, which it joins.
void DataService::Stop() {
    if (!m_loop)
        return;
    // Read now for the last event, since the listener is closed by then.
    const uint16_t port = LocalPort();
    m_loop->Call([this] {
        if (m_acceptor)
            m_acceptor->Stop();
    });
    // The workers finish what they hold; their replies still reach the loop, which drops them
    // with the connections below.
    m_workers.Stop();
    // Only after the workers have stopped, as their jobs hold a plain pointer to the loop. Once
    // the thread is joined, nothing else touches m_connections and it can be cleared from here.
    m_loop->Stop();
    m_loopThread.join();
    for (auto& [raw, connection] : m_connections) {
        // Done by hand and not through End, which would erase from m_connections while this loop
        // walks it.
        connection->ended = true;
        connection->socket.Close();
    }
    m_connections.clear();
    m_open = 0;
    // The acceptor was built on a reference to the loop, so it goes first.
    m_acceptor.reset();
    m_loop.reset();
    if (m_listener)
        m_listener->Close();
    const bool wasRunning = m_running.exchange(false);
    if (wasRunning)
        Event("data service: stopped on port " + std::to_string(port));
    m_listener.reset();
}

void DataService::Take(plat::AcceptedPeer& peer) {
    // A peer beyond the limit is sent no reply; it is only counted in m_refused.
    if (m_connections.size() >= MostConnections) {
        plat::StreamConnection closing(peer.fd);
        ++m_refused;
        return;
    }
    // The header goes out in a segment of its own, and a short reply at once.
    int on = 1;
    ::setsockopt(peer.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto connection = std::make_shared<Connection>(*this, peer.fd, peer.address);
    // Runs from the accept and is not renewed by arriving bytes, so a peer that sends slowly
    // cannot hold its place by sending a little at a time.
    connection->deadline = Clock::now() + m_requestTimeout;
    if (!m_loop->Watch(peer.fd, EPOLLIN | EPOLLRDHUP, connection.get())) {
        connection->socket.Close();
        ++m_refused;
        return;
    }
    m_connections.emplace(connection.get(), connection);
    m_open = m_connections.size();
}

void DataService::OnEvents(Connection& connection, uint32_t events) {
    if (connection.ended)
        return;
    switch (connection.state) {
    case Connection::State::Reading:
        Read(connection);
        break;
    case Connection::State::Answering:
        // Not read meanwhile: only a broken connection is seen.
        if (events & (EPOLLERR | EPOLLHUP))
            End(connection);
        break;
    case Connection::State::Writing:
        if (events & (EPOLLERR | EPOLLHUP)) {
            End(connection);
        } else if (events & EPOLLOUT) {
            // Flush sends what the socket still holds of the last piece. Feed goes on with the
            // next piece only when that is gone; until then the connection waits for another
            // EPOLLOUT.
            const plat::StreamConnection::Sent sent = connection.socket.Flush();
            if (sent == plat::StreamConnection::Sent::Failed)
                End(connection);
            else if (sent == plat::StreamConnection::Sent::Done)
                Feed(connection);
        }
        break;
    case Connection::State::Draining:
        Drain(connection);
        break;
    }
}

void DataService::Read(Connection& connection) {
    char buffer[ReadSize];
    for (;;) {
        std::size_t got = 0;
        switch (connection.socket.Receive(buffer, sizeof buffer, got)) {
        case plat::StreamConnection::Read::Data: {
            connection.received.append(buffer, got);
            std::size_t length = 0;
            // Judged on everything received so far, because a request may arrive in several reads.
            // Completeness is tested before the size, so a request finished by this read is still
            // taken.
            const Arrival arrival = RequestArrival(connection.received, length);
            if (arrival == Arrival::Complete) {
                // Cuts off whatever follows the second "$". After Dispatch or Reply this method
                // must return, since either may already have moved the connection on or ended it.
                connection.received.resize(length);
                Dispatch(connection);
                return;
            }
            if (arrival == Arrival::NotARequest) {
                Reply(connection, DataServiceAnswers::Refusal(RequestFault::UnknownCommand));
                return;
            }
            if (connection.received.size() > LargestRequest) {
                Reply(connection, DataServiceAnswers::Refusal(RequestFault::BadValue));
                return;
            }
            break;
        }
        case plat::StreamConnection::Read::Empty:
            return;
        case plat::StreamConnection::Read::Closed:
            // Half a request, and the peer has stopped sending: it may still read the refusal.
            if (connection.received.empty())
                End(connection);
            else
                Reply(connection, DataServiceAnswers::Refusal(RequestFault::UnknownCommand));
            return;
        case plat::StreamConnection::Read::Error:
            End(connection);
            return;
        }
    }
}

void DataService::Dispatch(Connection& connection) {
    connection.state = Connection::State::Answering;
    // With no events asked for, epoll still reports errors and hang-ups, and those are what
    // OnEvents looks for in this state.
    m_loop->Change(connection.socket.Fd(), 0, &connection);
    // The job holds no ownership: if the connection is gone when the answer is ready, lock() gives
    // nothing and the reply is dropped.
    std::weak_ptr<Connection> weak = m_connections.at(&connection);
    plat::EventLoop* loop = m_loop.get();
    const bool queued = m_workers.Submit(
        [this, loop, weak, text = std::move(connection.received), peer = connection.peer]() mutable {
            ServiceReply reply = m_answers.Answer(text, peer);
            // The worker does not touch the connection itself. Posting the reply keeps all access
            // to it on the loop's thread, so it needs no lock.
            loop->Post([this, weak, reply = std::move(reply)]() mutable {
                if (const std::shared_ptr<Connection> connection = weak.lock())
                    Reply(*connection, std::move(reply));
            });
        });
    // A job that was not taken would never reply, and Tick skips connections in Answering, so the
    // peer gets an error now.
    if (!queued)
        Reply(connection, ServiceReply{std::string(centreproto::kReplyUnknownError), std::string()});
}

void DataService::Reply(Connection& connection, ServiceReply reply) {
    if (connection.ended)
        return;
    connection.state = Connection::State::Writing;
    connection.received.clear();
    // clear() keeps the memory; this lets it go while a long reply is being sent.
    connection.received.shrink_to_fit();
    connection.reply = std::move(reply);
    // One deadline for the whole reply; Feed does not extend it as pieces go out.
    connection.deadline = Clock::now() + ReplySeconds;
    m_loop->Change(connection.socket.Fd(), 0, &connection);
    Feed(connection);
}

// Sends the header, then the body in pieces until the socket must wait. A body of 40000 bytes goes
// as 16384, 16384 and 7232.
void DataService::Feed(Connection& connection) {
    for (;;) {
        std::string_view next;
        if (!connection.headerSent) {
            next = connection.reply.header;
            connection.headerSent = true;
        } else if (connection.bodySent < connection.reply.body.size()) {
            next = std::string_view(connection.reply.body).substr(connection.bodySent, BodyPiece);
            // Advanced before the send, because the socket keeps what it could not send and Flush
            // finishes it. The same piece must not be handed over twice.
            connection.bodySent += next.size();
        } else {
            Finish(connection);
            return;
        }
        switch (connection.socket.Send(next)) {
        case plat::StreamConnection::Sent::Done:
            break;
        case plat::StreamConnection::Sent::Waiting:
            m_loop->Change(connection.socket.Fd(), EPOLLOUT, &connection);
            return;
        case plat::StreamConnection::Sent::Failed:
            End(connection);
            return;
        }
    }
}

void DataService::Finish(Connection& connection) {
    // Refusals count here too, as they are sent the same way.
    ++m_answered;
    // Freed only now, when the socket has reported every piece as done.
    connection.reply = ServiceReply();
    ::shutdown(connection.socket.Fd(), SHUT_WR);
    // Closing a TCP socket with unread input can reset the connection and cost the peer the end of
    // its reply. So only the sending side is shut, and the rest is read and thrown away first.
    connection.state = Connection::State::Draining;
    connection.deadline = Clock::now() + DrainSeconds;
    m_loop->Change(connection.socket.Fd(), EPOLLIN | EPOLLRDHUP, &connection);
    Drain(connection);
}

void DataService::Drain(Connection& connection) {
    char buffer[ReadSize];
    for (;;) {
        std::size_t got = 0;
        switch (connection.socket.Receive(buffer, sizeof buffer, got)) {
        case plat::StreamConnection::Read::Data:
            connection.drained += got;
            // The total over all reads, not one read, is held to the 4 MiB limit. A peer that
            // stays silent is ended by Tick after DrainSeconds.
            if (connection.drained > MostDrained) {
                End(connection);
                return;
            }
            break;
        case plat::StreamConnection::Read::Empty:
            return;
        default:
            End(connection);
            return;
        }
    }
}

void DataService::End(Connection& connection) {
    if (connection.ended)
        return;
    connection.ended = true;
    // Before Close, while the descriptor number still belongs to this connection; the system may
    // give a closed number to the next one.
    m_loop->Forget(connection.socket.Fd());
    connection.socket.Close();
    const auto it = m_connections.find(&connection);
    if (it != m_connections.end()) {
        // Handed to the loop before the map lets go of its pointer, because callers further up may
        // still be using the connection.
        m_loop->Retire(it->second);
        m_connections.erase(it);
    }
    m_open = m_connections.size();
}

void DataService::Tick() {
    if (m_acceptor)
        m_acceptor->Retry();
    const Clock::time_point now = Clock::now();
    // Collected first, since Reply and End may erase from m_connections during the walk. The
    // shared pointers keep each connection alive until its turn.
    std::vector<std::shared_ptr<Connection>> due;
    for (const auto& [raw, connection] : m_connections)
        if (connection->state != Connection::State::Answering && now >= connection->deadline)
            due.push_back(connection);
    for (const std::shared_ptr<Connection>& connection : due) {
        // Reply sets a new deadline, so a late request still gets its time to be refused, while a
        // late Writing or Draining connection is closed.
        if (connection->state == Connection::State::Reading)
            // Not whole in time: refused, as half a request is.
            Reply(*connection, DataServiceAnswers::Refusal(RequestFault::UnknownCommand));
        else
            End(*connection);
    }
}

} // namespace centre
