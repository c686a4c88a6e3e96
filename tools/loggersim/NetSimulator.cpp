/*
 * Runs the simulated loggers on threads. Start checks all settings, opens the listeners and then
 * launches, for each logger, an accept thread for polls and a push thread for uploads as
 * configured; each poll connection and each push side adds a thread that receives. Received text
 * goes through HandleIncoming and the logger's state, and answers and uploads alike leave through
 * SendShaped, which applies the fault and counts. Statistics, event output and the lists of open
 * sockets each have their own mutex. Stop sets a flag, wakes the waiting threads and joins them.
 */
#include "tools/loggersim/NetSimulator.h"

#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"
#include "platform/net/UdpSocket.h"
#include "tools/loggersim/NetFrame.h"
#include "tools/loggersim/NetLoggerState.h"
#include "tools/loggersim/NetRequest.h"
#include "tools/loggersim/NetSendPlan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <list>
#include <set>
#include <thread>

namespace loggersim {

using plat::NetStatus;

// Threads hold references to this object, so it lives behind a unique_ptr and must not go away
// before Stop has joined them.
struct NetSimulator::Logger {
    explicit Logger(const NetLogger& config) : state(config) {}
    NetLoggerState state;
    NetLoggerStats stats; // under m_statsMutex
    std::unique_ptr<plat::TcpListener> listener;
    uint16_t port = 0;
    std::thread acceptThread;
    std::thread pushThread;
    std::mutex wakeMutex;
    std::condition_variable wakeCv;
    // Guarded by wakeMutex; a flag and not a counter, so several UploadNow calls before the push
    // thread wakes give one upload.
    bool uploadRequested = false;
    struct Served {
        std::thread thread;
        // Shared by the thread and its list entry; set as the thread's last act, so AcceptPolls
        // can join it without a long wait.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex servedMutex;
    std::list<Served> served;
};

// On the passive side the push thread and its reader both hold the link; the shared_ptr keeps it
// alive until the later of them lets go.
struct NetSimulator::Link {
    std::unique_ptr<plat::TcpConnection> connection;
    std::mutex sendMutex; // keeps the two halves of a split text together
    // Set when receiving ends or an upload fails; PushTcp then reconnects at its next upload.
    std::atomic<bool> dead{false};
};

namespace {

// Texts in the event lines: printable bytes as they are, others as \xNN.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Doubling the backslash keeps a literal "\x0D" in the text apart from an escaped carriage
        // return.
        if (u == '\\') {
            out += "\\\\";
        } else if (u >= 0x20 && u < 0x7f) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

std::string Endpoint(const std::string& host, uint16_t port) {
    return host + ":" + std::to_string(port);
}

} // namespace

NetSimulator::NetSimulator(std::vector<NetLogger> loggers) {
    for (const auto& l : loggers)
        AddLogger(l);
}

NetSimulator::~NetSimulator() {
    Stop();
}

// Ignored once started, because the threads' owner list is read without a lock from then on.
void NetSimulator::AddLogger(const NetLogger& logger) {
    if (!m_started)
        m_loggers.push_back(std::make_unique<Logger>(logger));
}

void NetSimulator::SetEventSink(EventSink sink) {
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_sink = std::move(sink);
}

// The clock is read without a lock by several threads, so it too is fixed once started.
void NetSimulator::SetClock(Clock clock) {
    if (!m_started)
        m_clock = std::move(clock);
}

bool NetSimulator::Start(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        for (auto& l : m_loggers)
            l->listener.reset();
        return false;
    };
    if (m_started)
        return fail("the simulator was started before");
    std::set<std::string> ids;
    // All settings are checked before the first port is opened. IDs must be unique, as Find
    // returns the first match and a second logger could not be reached.
    for (auto& l : m_loggers) {
        const NetLogger& c = l->state.Config();
        if (std::string why = ValidateNetLogger(c); !why.empty())
            return fail("logger " + c.deviceId + ": " + why);
        if (!ids.insert(c.deviceId).second)
            return fail("logger " + c.deviceId + " is given twice");
    }
    for (auto& l : m_loggers) {
        const NetLogger& c = l->state.Config();
        if (!c.listen)
            continue;
        l->listener = std::make_unique<plat::TcpListener>();
        NetStatus status = l->listener->Listen(c.listenHost, c.listenPort, 10);
        if (status != NetStatus::Ok)
            return fail("logger " + c.deviceId + ": cannot listen on " +
                        Endpoint(c.listenHost, c.listenPort) + ": " + plat::NetStatusText(status));
        // With a configured port of 0 the system chooses, so the real port is read back for
        // ListenPort and the event line.
        l->port = l->listener->LocalPort();
    }
    // Set only after the listeners are open and before any thread runs; a Start that failed
    // earlier can be tried again.
    m_started = true;
    m_running = true;
    for (auto& l : m_loggers) {
        Logger& logger = *l;
        const NetLogger& c = logger.state.Config();
        if (logger.listener) {
            Emit(logger, "listening for polls on " + Endpoint(c.listenHost, logger.port));
            logger.acceptThread = std::thread([this, &logger] { AcceptPolls(logger); });
        }
        if (c.passive == NetProtocol::Tcp)
            logger.pushThread = std::thread([this, &logger] { PushTcp(logger); });
        else if (c.passive == NetProtocol::Udp)
            logger.pushThread = std::thread([this, &logger] { PushUdp(logger); });
    }
    return true;
}

void NetSimulator::Stop() {
    // The exchange lets only one call do the work; after a Start that failed, or none, there is
    // nothing to stop.
    if (!m_running.exchange(false))
        return;
    // The flag is set first, then each mutex is taken for a moment. A waiter holds it from its
    // test of the flag until it sleeps, so it either sees the flag or gets the notify; without the
    // locks the wake-up could be lost.
    m_stopping = true;
    { std::lock_guard<std::mutex> lock(m_stopMutex); }
    m_stopCv.notify_all();
    for (auto& l : m_loggers) {
        { std::lock_guard<std::mutex> lock(l->wakeMutex); }
        l->wakeCv.notify_all();
        if (l->listener)
            l->listener->Stop();
    }
    {
        // Track tests m_stopping under the same mutex, so a connection is either in the list by
        // now and stopped here, or is refused by Track.
        std::lock_guard<std::mutex> lock(m_trackMutex);
        for (auto* c : m_connections)
            c->Stop();
        for (auto* u : m_udpSockets)
            u->Stop();
    }
    for (auto& l : m_loggers) {
        // The accept thread adds to served, so it is joined before that list is taken.
        if (l->acceptThread.joinable())
            l->acceptThread.join();
        if (l->pushThread.joinable())
            l->pushThread.join();
        std::list<Logger::Served> served;
        {
            std::lock_guard<std::mutex> lock(l->servedMutex);
            served.swap(l->served);
        }
        for (auto& s : served)
            s.thread.join();
        if (l->listener)
            l->listener->Close();
    }
}

NetSimulator::Logger* NetSimulator::Find(const std::string& deviceId) const {
    for (const auto& l : m_loggers)
        if (l->state.Config().deviceId == deviceId)
            return l.get();
    return nullptr;
}

uint16_t NetSimulator::ListenPort(const std::string& deviceId) const {
    Logger* l = Find(deviceId);
    return l ? l->port : 0;
}

void NetSimulator::UploadNow(const std::string& deviceId) {
    Logger* l = Find(deviceId);
    if (!l)
        return;
    {
        // The flag is set under wakeMutex so that the push thread cannot miss it between its test
        // and its wait.
        std::lock_guard<std::mutex> lock(l->wakeMutex);
        l->uploadRequested = true;
    }
    l->wakeCv.notify_all();
}

void NetSimulator::SetFault(const std::string& deviceId, NetFault fault) {
    if (Logger* l = Find(deviceId))
        l->state.SetFault(fault);
}

void NetSimulator::SetReading(const std::string& deviceId, const LoggerReading& reading) {
    if (Logger* l = Find(deviceId))
        l->state.SetReading(reading);
}

void NetSimulator::SetRecords(const std::string& deviceId, const std::vector<StoredRecord>& records) {
    if (Logger* l = Find(deviceId))
        l->state.SetRecords(records);
}

std::string NetSimulator::RelayStates(const std::string& deviceId) const {
    Logger* l = Find(deviceId);
    return l ? l->state.RelayStates() : std::string();
}

NetLoggerStats NetSimulator::Stats(const std::string& deviceId) const {
    Logger* l = Find(deviceId);
    std::lock_guard<std::mutex> lock(m_statsMutex);
    return l ? l->stats : NetLoggerStats();
}

NetLoggerStats NetSimulator::TotalStats() const {
    std::lock_guard<std::mutex> lock(m_statsMutex);
    NetLoggerStats total;
    for (const auto& l : m_loggers)
        total += l->stats;
    return total;
}

// The test runs under m_statsMutex, once at the start and again after changes, so it must be short
// and must not call Stats or TotalStats. False means that the time ran out or the ID is unknown.
bool NetSimulator::WaitFor(const std::string& deviceId,
                           const std::function<bool(const NetLoggerStats&)>& done, int timeoutMs) const {
    Logger* l = Find(deviceId);
    if (!l)
        return false;
    std::unique_lock<std::mutex> lock(m_statsMutex);
    return m_statsChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return done(l->stats); });
}

// The sink runs under m_eventMutex: lines from different threads come one at a time, but the sink
// must not call SetEventSink, which needs the same mutex.
void NetSimulator::Emit(const Logger& logger, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_eventMutex);
    if (m_sink)
        m_sink("[" + logger.state.Config().deviceId + "] " + text);
}

void NetSimulator::Count(Logger& logger, const std::function<void(NetLoggerStats&)>& change) {
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        change(logger.stats);
    }
    m_statsChanged.notify_all();
}

// A sleep that Stop can cut short: true after the full time, false when stopping.
bool NetSimulator::Pause(int ms) {
    std::unique_lock<std::mutex> lock(m_stopMutex);
    return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

bool NetSimulator::Track(plat::TcpConnection* connection) {
    std::lock_guard<std::mutex> lock(m_trackMutex);
    if (m_stopping)
        return false;
    m_connections.push_back(connection);
    return true;
}

bool NetSimulator::Track(plat::UdpSocket* socket) {
    std::lock_guard<std::mutex> lock(m_trackMutex);
    if (m_stopping)
        return false;
    m_udpSockets.push_back(socket);
    return true;
}

void NetSimulator::Untrack(plat::TcpConnection* connection) {
    std::lock_guard<std::mutex> lock(m_trackMutex);
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection),
                        m_connections.end());
}

void NetSimulator::Untrack(plat::UdpSocket* socket) {
    std::lock_guard<std::mutex> lock(m_trackMutex);
    m_udpSockets.erase(std::remove(m_udpSockets.begin(), m_udpSockets.end(), socket), m_udpSockets.end());
}

// True when an upload is due, false when stopping. With an interval of 5000 the first call returns
// at once and later ones after 5000 ms or an earlier request; with 0 even the first upload waits
// for UploadNow.
bool NetSimulator::WaitForUpload(Logger& logger, bool& first) {
    const int interval = logger.state.Config().uploadIntervalMs;
    std::unique_lock<std::mutex> lock(logger.wakeMutex);
    if (first && interval > 0) {
        first = false;
        return !m_stopping;
    }
    first = false;
    auto woken = [&] { return m_stopping || logger.uploadRequested; };
    if (interval > 0)
        logger.wakeCv.wait_for(lock, std::chrono::milliseconds(interval), woken);
    else
        logger.wakeCv.wait(lock, woken);
    logger.uploadRequested = false;
    return !m_stopping;
}

// Returns 1 when every step was sent, 0 when the fault withheld the text, and -1 when a send
// failed or Stop cut a delay short. A failure after the first part leaves that part sent, and the
// text is not counted as sent.
int NetSimulator::SendShaped(Logger& logger, const std::string& text, bool isAnswer,
                             const std::function<bool(const std::string&)>& send) {
    const NetLogger& c = logger.state.Config();
    NetFault fault = logger.state.Fault();
    NetSendPlan plan = PlanSend(fault, text, isAnswer, c.slowMs, c.splitGapMs, c.garbage);
    const std::string what = isAnswer ? "answer" : "upload";
    if (plan.steps.empty()) {
        Emit(logger, what + " withheld (" + NetFaultName(fault) + "): " + Printable(text));
        return 0;
    }
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        const NetSendStep& step = plan.steps[i];
        if (step.delayMs > 0) {
            Emit(logger, what + " held back " + std::to_string(step.delayMs) + " ms");
            if (!Pause(step.delayMs))
                return -1;
        }
        if (!send(step.bytes)) {
            Count(logger, [](NetLoggerStats& s) { ++s.sendFailures; });
            Emit(logger, what + " could not be sent");
            return -1;
        }
        std::string how = plan.garbage            ? "sent garbage in place of the " + what
                          : plan.frames == 2      ? "sent " + what + " twice in one send"
                          : plan.steps.size() > 1 ? "sent " + what + " part " + std::to_string(i + 1) +
                                                        " of " + std::to_string(plan.steps.size())
                                                  : "sent " + what;
        Emit(logger, how + ": " + Printable(step.bytes));
    }
    // A doubled frame adds 1 to the uploads or answers but 2 to framesSent; garbage also adds 1
    // there but nothing to framesSent. Texts that do not start with "#ST" are not counted as
    // frames.
    const bool isFrame = !plan.garbage && text.rfind("#ST", 0) == 0;
    Count(logger, [&](NetLoggerStats& s) {
        (isAnswer ? s.answersSent : s.uploadsSent) += 1;
        if (isFrame)
            s.framesSent += static_cast<uint64_t>(plan.frames);
        if (plan.garbage)
            ++s.garbageSent;
    });
    return 1;
}

// Requests of one text are answered in order; one that is unknown, withheld or fails to send does
// not stop the next.
void NetSimulator::HandleIncoming(Logger& logger, const std::string& text,
                                  const std::function<bool(const std::string&)>& send,
                                  std::mutex* sendMutex) {
    Emit(logger, "received: " + Printable(text));
    NetIncoming incoming = ParseIncoming(text);
    if (incoming.acks > 0 || !incoming.requests.empty())
        Count(logger, [&](NetLoggerStats& s) {
            s.acksReceived += static_cast<uint64_t>(incoming.acks);
            s.requestsRead += incoming.requests.size();
        });
    for (const NetRequest& request : incoming.requests) {
        NetAnswer answer = logger.state.Answer(request, m_clock ? m_clock() : LocalNow());
        if (answer.kind == NetAnswer::Kind::Unknown) {
            Count(logger, [](NetLoggerStats& s) { ++s.unknownRequests; });
            Emit(logger, "not a request, not answered: " + Printable(request.text));
            continue;
        }
        if (answer.kind == NetAnswer::Kind::RedeemEmpty) {
            Count(logger, [](NetLoggerStats& s) { ++s.redeemEmpty; });
            Emit(logger, "no stored record at or after " + request.redeemTime + ", not answered");
            continue;
        }
        int sent = 0;
        {
            std::unique_lock<std::mutex> lock;
            // Held through all steps and their delays, so an upload on the same link cannot slip
            // between two parts of an answer.
            if (sendMutex)
                lock = std::unique_lock<std::mutex>(*sendMutex);
            sent = SendShaped(logger, answer.text, true, send);
        }
        if (sent <= 0)
            continue;
        Count(logger, [&](NetLoggerStats& s) {
            switch (answer.kind) {
            case NetAnswer::Kind::Status:
                ++s.statusAnswered;
                break;
            case NetAnswer::Kind::Redeem:
                ++s.redeemAnswered;
                break;
            case NetAnswer::Kind::RelaySuccess:
                ++s.relaySucceeded;
                break;
            case NetAnswer::Kind::RelayFail:
                ++s.relayFailed;
                break;
            case NetAnswer::Kind::PasswordError:
                ++s.passwordErrors;
                break;
            default:
                break;
            }
        });
    }
}

// Receives until the connection ends. For a poll connection this method also tracks, untracks and
// closes; on the passive side PushTcp does all that, and only link->dead tells it that receiving
// is over.
void NetSimulator::ServeConnection(Logger& logger, std::shared_ptr<Link> link, bool passiveSide) {
    plat::TcpConnection& connection = *link->connection;
    if (!passiveSide && !Track(&connection)) {
        connection.Close();
        return;
    }
    connection.SetReceiveTimeout(passiveSide ? 0 : logger.state.Config().idleTimeoutMs);
    auto send = [&connection](const std::string& bytes) { return connection.Send(bytes) == NetStatus::Ok; };
    std::string text;
    for (;;) {
        NetStatus status = connection.Receive(text);
        if (status == NetStatus::Ok) {
            HandleIncoming(logger, text, send, &link->sendMutex);
            continue;
        }
        if (status == NetStatus::TimedOut)
            Emit(logger, "poll connection silent too long, closed");
        else if (status == NetStatus::Closed)
            Emit(logger, std::string(passiveSide ? "client" : "poller") + " closed the connection");
        else if (status != NetStatus::Stopped)
            Emit(logger, std::string("connection failed: ") + plat::NetStatusText(status));
        break;
    }
    link->dead = true;
    if (!passiveSide) {
        // Untracked before closing, so that Stop no longer finds the connection in its list while
        // it is being closed.
        Untrack(&connection);
        connection.Close();
    }
}

void NetSimulator::AcceptPolls(Logger& logger) {
    while (!m_stopping) {
        NetStatus status = NetStatus::Ok;
        std::unique_ptr<plat::TcpConnection> accepted = logger.listener->Accept(&status);
        if (!accepted) {
            if (status == NetStatus::Stopped || m_stopping)
                break;
            // A failed accept is tried again after a short wait, which keeps the loop from
            // spinning.
            Pause(100);
            continue;
        }
        Count(logger, [](NetLoggerStats& s) { ++s.connectionsAccepted; });
        Emit(logger, "poll connection from " + Endpoint(accepted->PeerAddress(), accepted->PeerPort()));
        auto link = std::make_shared<Link>();
        link->connection = std::move(accepted);
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard<std::mutex> lock(logger.servedMutex);
        // Finished connection threads are joined here, so a long run does not pile them up.
        for (auto it = logger.served.begin(); it != logger.served.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = logger.served.erase(it);
            } else {
                ++it;
            }
        }
        logger.served.push_back({std::thread([this, &logger, link, done] {
                                     ServeConnection(logger, link, false);
                                     done->store(true);
                                 }),
                                 done});
    }
}

// One upload per round of WaitForUpload, on a connection that is kept open between rounds. A
// failed connect is not retried by itself but at the next due upload, which with an interval of 0
// means the next UploadNow.
void NetSimulator::PushTcp(Logger& logger) {
    const NetLogger& c = logger.state.Config();
    const std::string target = Endpoint(c.targetHost, c.targetPort);
    std::shared_ptr<Link> link;
    std::thread reader;
    auto drop = [&] {
        if (!link)
            return;
        // The order matters: Stop ends the reader's Receive, the join makes sure that the reader
        // no longer uses the connection, and only then is it untracked and closed. The reader must
        // also be joined before a new thread is assigned to it, else std::thread would terminate
        // the program.
        link->connection->Stop();
        if (reader.joinable())
            reader.join();
        Untrack(link->connection.get());
        link->connection->Close();
        link.reset();
    };
    bool first = true;
    while (WaitForUpload(logger, first)) {
        if (link && link->dead)
            drop();
        if (!link) {
            auto fresh = std::make_shared<Link>();
            fresh->connection = std::make_unique<plat::TcpConnection>();
            // Tracked before Connect, so that Stop can reach a connection attempt in progress.
            if (!Track(fresh->connection.get()))
                break;
            NetStatus status = fresh->connection->Connect(c.targetHost, c.targetPort, 2000);
            if (status != NetStatus::Ok) {
                Untrack(fresh->connection.get());
                Count(logger, [](NetLoggerStats& s) { ++s.connectFailures; });
                Emit(logger, "cannot connect to " + target + ": " + plat::NetStatusText(status));
                continue;
            }
            fresh->connection->SetNoDelay(true);
            link = fresh;
            Count(logger, [](NetLoggerStats& s) { ++s.connectsMade; });
            Emit(logger, "connected to " + target);
            reader = std::thread([this, &logger, link] { ServeConnection(logger, link, true); });
        }
        // Tested after connecting: this fault opens the connection and sends nothing on it.
        if (logger.state.Fault() == NetFault::SilentConnection) {
            Emit(logger, "connection open, staying silent (MUTE)");
            continue;
        }
        std::string frame = logger.state.BuildUpload(m_clock ? m_clock() : LocalNow());
        plat::TcpConnection* connection = link->connection.get();
        int sent = 0;
        {
            std::lock_guard<std::mutex> lock(link->sendMutex);
            sent = SendShaped(logger, frame, false, [connection](const std::string& bytes) {
                return connection->Send(bytes) == NetStatus::Ok;
            });
        }
        // A failed upload marks the link for replacement; sent is also -1 when Stop cut a delay
        // short, which is no fault of the link.
        if (sent < 0 && !m_stopping)
            link->dead = true;
    }
    drop();
}

// The socket lives on this stack and the reader uses it by reference, so once the reader runs the
// method may only return after joining it.
void NetSimulator::PushUdp(Logger& logger) {
    const NetLogger& c = logger.state.Config();
    plat::UdpSocket socket;
    if (!Track(&socket))
        return;
    NetStatus opened = socket.Open();
    if (opened != NetStatus::Ok) {
        Untrack(&socket);
        Emit(logger, std::string("cannot open a UDP socket: ") + plat::NetStatusText(opened));
        return;
    }
    std::thread reader([this, &logger, &socket] {
        std::string text, fromIp;
        uint16_t fromPort = 0;
        for (;;) {
            NetStatus status = socket.ReceiveFrom(text, fromIp, fromPort);
            if (status == NetStatus::Stopped)
                break;
            if (status != NetStatus::Ok) {
                // Errors other than Stopped are passed over after a wait, so a failed receive does
                // not end the reader.
                if (!Pause(100))
                    break;
                continue;
            }
            HandleIncoming(
                logger, text,
                [&](const std::string& bytes) {
                    // Answers go back to the sender of the request, while uploads go to the
                    // configured target.
                    return socket.SendTo(bytes, fromIp, fromPort) == NetStatus::Ok;
                },
                nullptr);
        }
    });
    bool first = true;
    while (WaitForUpload(logger, first)) {
        if (logger.state.Fault() == NetFault::SilentConnection) {
            Emit(logger, "staying silent (MUTE)");
            continue;
        }
        std::string frame = logger.state.BuildUpload(m_clock ? m_clock() : LocalNow());
        SendShaped(logger, frame, false, [&](const std::string& bytes) {
            return socket.SendTo(bytes, c.targetHost, c.targetPort) == NetStatus::Ok;
        });
    }
    // Stop must come before the join, as the reader leaves its receive loop only when the socket
    // or the simulator stops.
    socket.Stop();
    reader.join();
    Untrack(&socket);
    socket.Close();
}

} // namespace loggersim
