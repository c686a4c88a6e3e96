/*
 * One thread accepts logger connections and gives each its own receive thread, which joins the
 * bytes into frames, acknowledges them in data mode 0 and queues them for a consumer that takes
 * them in batches. m_listMutex guards both connection lists, m_queueMutex the queue, and a
 * connection's sendMutex its writes and its closing. A connection leaves the client list once
 * serving ends, but stays among the workers until its socket is closed. Shutdown ends accepting
 * before it stops the workers, so no connection can join after it has copied their list.
 */
#include "centre/CentreListener.h"

#include "centre/FrameTools.h"
#include "platform/net/SocketAddress.h"
#include "platform/net/TcpListener.h"
#include "platform/ui/Prompt.h"
#include "shared/protocol/FrameJoiner.h"
#include "shared/protocol/LinkText.h"
#include "shared/protocol/LinkWords.h"

#include <cerrno>
#include <chrono>

namespace centre {

std::atomic<int> g_DataMode{0};

namespace {
constexpr int ListenBacklog = 30;
constexpr std::size_t ReceiveBufferSize = 4096;
} // namespace

// Shared by the lists, the receive thread and a sender at work, so the object outlives its removal
// from the lists for as long as one of them still uses it.
struct CentreListener::Connection {
    std::unique_ptr<plat::TcpConnection> link;
    socket_info info;
    std::mutex sendMutex; // the acknowledgement and operator commands never interleave
    bool closed = false;  // under sendMutex
    std::atomic<bool> finished{false};
};

CentreListener::CentreListener()
    : m_clock([] { return std::time(nullptr); }), m_frameLimit(FrameJoiner::DefaultLimit) {}

CentreListener::~CentreListener() {
    Shutdown();
}

CentreListener::StartResult CentreListener::StartListening(uint16_t port) {
    // An accept thread still running counts as listening even with the flag down, because it uses
    // m_listener, which would be replaced below.
    if (m_listening.load() || m_acceptThread.Running() > 0)
        return StartResult::AlreadyListening;
    auto listener = std::make_unique<plat::TcpListener>();
    plat::NetStatus status = listener->Listen(m_bindAddress, port, ListenBacklog);
    if (status != plat::NetStatus::Ok)
        return status == plat::NetStatus::ListenFailed ? StartResult::ListenFailed : StartResult::BindFailed;
    m_listener = std::move(listener);
    // Set before the thread starts, as the accept loop drops a connection it gets while the flag
    // is false.
    m_listening = true;
    if (!m_acceptThread.Start([this] { AcceptThread(); })) {
        m_listening = false;
        m_listener.reset();
        return StartResult::ListenFailed;
    }
    return StartResult::Started;
}

void CentreListener::StopListening() {
    // The flag goes down first, so a connection accepted at this moment is dropped. The listener
    // is stopped to end the endless wait in Accept, and destroyed only after the join, since the
    // thread uses it until then.
    m_listening = false;
    if (m_listener)
        m_listener->Stop();
    m_acceptThread.JoinAll();
    m_listener.reset();
}

void CentreListener::Shutdown() {
    StopListening();
    std::list<std::shared_ptr<Connection>> workers;
    {
        std::lock_guard lock(m_listMutex);
        // Works on a copy so that the mutex is free during the join: the ending receive threads
        // need it to take themselves off the lists, and holding it here would deadlock.
        workers = m_workers;
    }
    for (auto& c : workers)
        c->link->Stop();
    m_receiveThreads.JoinAll();
    std::lock_guard lock(m_listMutex);
    m_workers.clear();
    m_clientList.clear();
}

uint16_t CentreListener::LocalPort() const {
    return m_listener ? m_listener->LocalPort() : 0;
}

void CentreListener::AcceptThread() {
    for (;;) {
        plat::NetStatus status = plat::NetStatus::Ok;
        std::unique_ptr<plat::TcpConnection> link = m_listener->Accept(&status, -1);
        if (!link) {
            int error = m_listener->LastError();
            // Out of descriptors or memory is passing: keep listening rather than go deaf.
            if (status == plat::NetStatus::Error && !m_listener->Stopped() &&
                (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            return;
        }
        if (!m_listening.load()) {
            // Accepted in the moment of "Disconnect": not served, so not kept either.
            link->Close();
            return;
        }
        // The receive waits without a time-out, as a logger may stay quiet for long; keep-alive
        // ends the connections whose peer vanished without a word, so their threads go too.
        link->SetKeepAlive(60, 10, 5);
        auto connection = std::make_shared<Connection>();
        connection->info.socket = link.get();
        connection->info.addressText = link->PeerAddress();
        connection->info.port = link->PeerPort();
        connection->info.address = plat::IPv4AddressValue(connection->info.addressText).value_or(0);
        // Moved last, as the lines above still read `link`. The object itself stays in place, so
        // the pointer in `info.socket` remains right.
        connection->link = std::move(link);
        {
            std::lock_guard lock(m_listMutex);
            // Listed before its thread starts, so a thread that ends at once finds its entries to
            // remove. Only the accept thread appends, so after a failed start the last entry of
            // each list is this connection.
            m_clientList.push_back(connection);
            m_workers.push_back(connection);
            if (!m_receiveThreads.Start([this, connection] { ReceiveThread(connection); })) {
                m_clientList.pop_back();
                m_workers.pop_back();
                connection->link->Close();
                continue;
            }
        }
        m_clientConnected = true;
        if (m_onClientAccepted)
            m_onClientAccepted();
    }
}

// Unlisting comes first, so new sends no longer find the connection. A sender that found it
// earlier waits for sendMutex and then sees `closed`, instead of writing to a closed socket.
void CentreListener::ReceiveThread(std::shared_ptr<Connection> connection) {
    Serve(*connection);
    Unlist(*connection);
    {
        std::lock_guard lock(connection->sendMutex);
        connection->closed = true;
        connection->link->Close();
    }
    connection->finished = true;
    std::lock_guard lock(m_listMutex);
    m_workers.remove(connection);
}

// Runs until the connection is to end: each return here leads to its closing in ReceiveThread,
// while `continue` waits for more data.
void CentreListener::Serve(Connection& connection) {
    plat::TcpConnection& link = *connection.link;
    const std::string source = SourceText(connection.info.addressText, connection.info.port);
    FrameJoiner joiner(m_frameLimit);
    bool afterFrame = false;
    std::string received;
    for (;;) {
        plat::NetStatus status = link.Receive(received, ReceiveBufferSize);
        if (status == plat::NetStatus::TimedOut)
            continue;
        if (status != plat::NetStatus::Ok)
            return;
        const std::time_t now = m_clock();
        // The joiner gets only what TextUpToZero leaves, and nothing left ends the connection. The
        // hex dump below is made from all the received bytes.
        std::string text(TextUpToZero(received));
        if (text.empty())
            return;
        // Read before Feed, which takes in the new text: it tells whether the first frame found
        // may have begun in an earlier receive.
        const bool wasPending = joiner.Pending();
        FrameJoiner::Result found = joiner.Feed(text);
        if (found.overflow)
            return;
        if (found.notFrame) {
            // Only the first piece after a whole frame is dumped, as `afterFrame` is cleared right
            // after. A dump of more than 156 characters is left out.
            if (afterFrame && m_hexDisplay.load()) {
                std::string dump = FormatHexDump(received);
                if (dump.size() <= 156)
                    Enqueue({WM_FRAME_RECEIVED_HEX, source, dump, now});
            }
            afterFrame = false;
            // Shown without holding this connection: the operator's answer changes nothing here.
            if (text == linkword::PasswordError)
                plat::MessageBoxAsync("Password is error");
            else if (text == linkword::CheckFail)
                plat::MessageBoxAsync("CHEACKFAIL");
            continue;
        }
        for (std::size_t i = 0; i < found.frames.size(); ++i) {
            const std::string& frame = found.frames[i];
            // Whether the frame came in one receive. With two frames and an earlier piece pending,
            // the first is not whole, and the second is what `lastFrameWhole` says. A single frame
            // goes by `lastFrameWhole` alone.
            const bool whole = i + 1 == found.frames.size() ? found.lastFrameWhole : (i > 0 || !wasPending);
            // A one-piece "#ST:" text has no kind letter and is no logger's frame; a joined one
            // is judged by its header like any other.
            if (whole && frame.size() > 3 && frame[3] == ':')
                continue;
            // Ends the connection at once; frames before it in the same batch are already
            // acknowledged and queued.
            if (!HasValidHeader(frame))
                return;
            // The mode is read for each frame, so a switch takes effect within a batch. The pause
            // comes before the lock, so it does not hold up an operator's command. A failed send
            // is not counted, but the frame is still queued.
            if (g_DataMode.load() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::lock_guard lock(connection.sendMutex);
                if (link.Send(linkword::Acknowledgement) == plat::NetStatus::Ok)
                    ++m_framesAcknowledged;
            }
            // Checked after the answer and before the queue, so once listening has stopped the
            // logger gets its acknowledgement, the frame is dropped and the connection ends.
            if (!m_listening.load())
                return;
            Enqueue({WM_FRAME_RECEIVED, source, frame, now});
        }
        // A receive that completes no frame leaves `afterFrame` as it was.
        if (!found.frames.empty() && found.lastFrameWhole) {
            const std::string& last = found.frames.back();
            if (!(last.size() > 3 && last[3] == ':'))
                afterFrame = true;
        }
    }
}

void CentreListener::Unlist(const Connection& connection) {
    std::lock_guard lock(m_listMutex);
    for (auto it = m_clientList.begin(); it != m_clientList.end(); ++it) {
        if (it->get() == &connection) {
            m_clientList.erase(it);
            return;
        }
    }
}

void CentreListener::Enqueue(FrameMessage message) {
    bool wasEmpty;
    {
        std::lock_guard lock(m_queueMutex);
        // Tested under the same lock as the push, so of several threads adding to an empty queue
        // just one gives the notice. It is given after the lock is released, so the callback could
        // itself call TakeFrames.
        wasEmpty = m_queue.empty();
        m_queue.push_back(std::move(message));
    }
    ++m_framesQueued;
    // One notice per batch: the consumer takes the whole queue when it comes.
    if (wasEmpty && m_onFramesQueued)
        m_onFramesQueued();
}

std::vector<FrameMessage> CentreListener::TakeFrames() {
    std::vector<FrameMessage> taken;
    std::lock_guard lock(m_queueMutex);
    // Leaves the queue empty, so the next frame gives a notice again. The swap moves no frames,
    // and the receive threads wait only briefly.
    taken.swap(m_queue);
    return taken;
}

std::vector<socket_info> CentreListener::Clients() const {
    std::lock_guard lock(m_listMutex);
    std::vector<socket_info> out;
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
        // The search runs on after a match, so the newest of several entries wins. The list lock
        // is released before sending, so a slow peer does not hold up accepting or the client
        // list.
        for (const auto& c : m_clientList)
            if (c->info.addressText == addressText && c->info.port == port)
                target = c;
    }
    if (!target)
        return SendResult::NoClient;
    std::lock_guard lock(target->sendMutex);
    if (target->closed) {
        if (error)
            *error = ENOTCONN;
        return SendResult::Failed;
    }
    if (target->link->Send(bytes) != plat::NetStatus::Ok) {
        // The error is read before Stop, which might change it. The link is only stopped, not
        // closed: that wakes the receive thread, which does the unlisting and closing.
        if (error)
            *error = target->link->LastError();
        target->link->Stop();
        return SendResult::Failed;
    }
    return SendResult::Sent;
}

std::size_t CentreListener::ReceiveThreadCount() const {
    std::lock_guard lock(m_listMutex);
    std::size_t n = 0;
    // Threads past their closing but not yet off the list are left out.
    for (const auto& c : m_workers)
        if (!c->finished.load())
            ++n;
    return n;
}

} // namespace centre
