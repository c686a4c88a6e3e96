/*
 * Runs the link to the devices in one of two modes: passive, where a UDP or TCP listener takes
 * what devices send, and active, where the client connects to each device and asks for its status.
 * Either way a FrameJoiner turns the bytes into frames and Deliver hands them to the live view,
 * which also gives back the device ids that a status check counts. Worker threads end through
 * global flags and through Stop on the sockets registered under m_socketMutex. StopLink has to
 * come before the next StartLink, which waits for the old threads.
 */
#include "client/core/CDeviceLink.h"

#include "client/core/ClientGlobals.h"
#include "client/core/DeviceFrame.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"
#include "platform/net/UdpSocket.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Prompt.h"
#include "shared/FrameJoiner.h"

#include <cstdlib>

namespace {

// Used for connecting as well as for receiving.
constexpr int kReceiveTimeoutMs = 5000;
// The count starts at 16 and ends the session when it falls below zero, so at 5 seconds each a
// silent device is let go after about 85 seconds.
constexpr int kIdleRounds = 16;      // 17 silent time-outs in a row end a connection
constexpr std::size_t kReadSize = 8192;
// Answers each successful read or datagram once, however many frames it holds.
const std::string kAck = "@888";

// A port text as the link reads it: decimal, 1 to 65535; 0 when it is not one.
uint16_t PortNumber(const std::string& text) {
    // Five characters are enough for 65535 and keep strtol far from overflow.
    if (text.empty() || text.size() > 5)
        return 0;
    // strtol would accept a leading space or sign, so "+80" is refused here. Leading zeros pass:
    // "00080" gives 80, while "65536" falls to the range check.
    for (char c : text)
        if (c < '0' || c > '9')
            return 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    return value >= 1 && value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

} // namespace

// The listener threads announce a finished bind through this message, so MarkLinkRunning runs in
// the window's message handling and not on the listener thread.
CDeviceLink::CDeviceLink(plat::Window& mainWindow) : m_main(mainWindow) {
    m_main.OnMessage(WM_LINK_BOUND, [this](plat::WPARAM run, plat::LPARAM) -> plat::LRESULT {
        MarkLinkRunning(static_cast<unsigned>(run));
        return 0;
    });
}

// Goes through the same stop steps as StopLink but tells neither the lamp nor the page. The
// threads use this object's members, so they must be joined before those are destroyed.
CDeviceLink::~CDeviceLink() {
    m_alive->store(false);
    g_LinkStopped = true;
    {
        std::lock_guard lock(m_socketMutex);
        m_stopRequested = true;
        if (m_listener)
            m_listener->Stop();
        if (m_udp)
            m_udp->Stop();
    }
    WakeConnections();
    m_workers.JoinAll();
}

// The page's numbers run opposite to the lamp's: here 0 means running and 1 stopped, while
// showLinkState takes 1 for running and 0 for stopped.
void CDeviceLink::SendLinkState(int state) {
    if (configPage)
        configPage->Send(WM_LINK_STATE, 0, state);
}

// Link mode 0 starts a listener; any other mode starts polling, and only if the active protocol is
// 1, otherwise nothing starts. The threads get their own copy of the configuration, so later edits
// wait for the next start.
void CDeviceLink::StartLink() {
    LinkConfig cfg = config ? config() : LinkConfig{};
    // A stop still under way finishes first, so its threads never see the new run's flags.
    m_workers.JoinAll();
    // Numbers this run, so that a bind message from an earlier one can be told apart in
    // MarkLinkRunning.
    unsigned run = ++m_run;
    {
        std::lock_guard lock(m_socketMutex);
        m_stopRequested = false;
    }
    if (cfg.linkMode == 0) {
        m_modeRunning = 0;
        // Must be cleared before the thread starts, as the listener loops test it and would end at
        // once.
        g_LinkStopped = false;
        if (cfg.passiveProtocol == 0)
            m_workers.Start([this, run, cfg] { UdpListenerThread(run, cfg); });
        else
            m_workers.Start([this, run, cfg] { TcpListenerThread(run, cfg); });
        // The lamp shows running once the listener has bound (MarkLinkRunning).
    } else if (cfg.activeProtocol == 1) {
        // Active mode has nothing to bind, so it counts as running right away.
        m_modeRunning = 1;
        if (showLinkState)
            showLinkState(1);
        g_LinkStopped = false;
        g_ActiveLinkRunning = true;
        SendLinkState(0);
        if (setPollTimer)
            setPollTimer(true);
    }
}

// Runs when a listener reports its bind. The message can arrive after a stop or belong to an older
// run; both are ignored, or the lamp would show running for a link that has ended.
void CDeviceLink::MarkLinkRunning(unsigned run) {
    bool stale;
    {
        std::lock_guard lock(m_socketMutex);
        stale = m_stopRequested || run != m_run.load();
    }
    if (stale)
        return;
    g_PassiveLinkRunning = true;
    g_LinkStopped = false;
    if (showLinkState)
        showLinkState(1);
    SendLinkState(0);
}

// The stop flags come first and the wake-ups second, so a thread that wakes sees the stop and
// leaves instead of waiting again. Calling it with nothing running does no harm to the display, as
// mode is then -1 and nothing is reported.
void CDeviceLink::StopLink() {
    const int mode = m_modeRunning;
    g_LinkStopped = true;
    {
        std::lock_guard lock(m_socketMutex);
        m_stopRequested = true;
        if (m_listener)
            m_listener->Stop();
        if (m_udp)
            m_udp->Stop();
    }
    if (mode == 1 && setPollTimer)
        setPollTimer(false);
    WakeConnections();
    if (mode == 0)
        g_PassiveLinkRunning = false;
    else if (mode == 1)
        g_ActiveLinkRunning = false;
    // Every link thread ends now: they were woken, and the ones waiting on the UI thread are
    // served while we wait.
    m_workers.JoinAll();
    // Reset after the join, since a listener thread still alive could write its port again.
    m_boundPort = 0;
    if (mode >= 0) {
        if (showLinkState)
            showLinkState(0);
        SendLinkState(1);
    }
    m_modeRunning = -1;
}

// Registers a connection so that a stop can wake it from another thread. The pointer is not owned:
// it must be removed before the connection is destroyed.
void CDeviceLink::Track(plat::TcpConnection* connection, bool add) {
    std::lock_guard lock(m_socketMutex);
    if (add) {
        m_connections.insert(connection);
        // A connection that joins after WakeConnections has gone through the set would be missed,
        // so it is stopped here.
        if (m_stopRequested)
            connection->Stop();
    } else {
        m_connections.erase(connection);
    }
}

void CDeviceLink::WakeConnections() {
    std::lock_guard lock(m_socketMutex);
    for (auto* c : m_connections)
        c->Stop();
}

std::size_t CDeviceLink::OpenConnections() const {
    // The method is const and the mutex is not mutable, hence the cast to lock it.
    std::lock_guard lock(const_cast<std::mutex&>(m_socketMutex));
    return m_connections.size();
}

// Runs on the link thread that received the frame, so several sessions can be in here at once.
// Without a live view the frame is dropped.
void CDeviceLink::Deliver(const std::string& frame) {
    if (!liveView)
        return;
    ParseDeviceFrame(*liveView, frame, [this](const std::string& id) { RecordLiveCheckAnswer(id); });
}

void CDeviceLink::TcpListenerThread(unsigned run, LinkConfig cfg) {
    plat::TcpListener listener;
    {
        std::lock_guard lock(m_socketMutex);
        // Checked under the lock that also registers the listener: either the stop finds the
        // pointer and calls Stop, or this thread finds the flag and leaves.
        if (m_stopRequested)
            return;
        m_listener = &listener;
    }
    uint16_t port = PortNumber(cfg.passivePort);
    // A port text that PortNumber refuses skips Listen and ends like a failed bind.
    plat::NetStatus status = port ? listener.Listen(cfg.listenAddress, port, 10) : plat::NetStatus::BindFailed;
    if (status != plat::NetStatus::Ok) {
        {
            std::lock_guard lock(m_socketMutex);
            m_listener = nullptr;
        }
        plat::MessageBox(nullptr, status == plat::NetStatus::CreateFailed ? "Create socket fail!" : "Port occupied!");
        return;
    }
    // Set before the message goes out, so the port is known by the time the link is shown as
    // running.
    m_boundPort = listener.LocalPort();
    m_main.SendMessage(WM_LINK_BOUND, run, 0);
    while (!g_LinkStopped.load()) {
        plat::NetStatus acceptStatus;
        std::unique_ptr<plat::TcpConnection> connection = listener.Accept(&acceptStatus);
        if (!connection) {
            if (acceptStatus == plat::NetStatus::TimedOut)
                continue;
            break;
        }
        if (g_LinkStopped.load())
            break; // accepted after Stop: closed at once
        auto* raw = connection.release();
        m_workers.Start([this, raw] { TcpSessionThread(std::unique_ptr<plat::TcpConnection>(raw)); });
    }
    // The pointer refers to a local object. Clearing it under the lock keeps StopLink from calling
    // Stop on a listener that is gone.
    std::lock_guard lock(m_socketMutex);
    m_listener = nullptr;
    // The listener closes with this thread, the one that owns it.
}

// Serves one device until it closes, fails, stays silent too long or the link stops. The joiner
// lives as long as the session, so a frame split over two reads is put together.
void CDeviceLink::TcpSessionThread(std::unique_ptr<plat::TcpConnection> connection) {
    Track(connection.get(), true);
    connection->SetReceiveTimeout(kReceiveTimeoutMs);
    FrameJoiner joiner(kReadSize);
    int idle = kIdleRounds;
    std::string bytes;
    while (!g_LinkStopped.load()) {
        plat::NetStatus status = connection->Receive(bytes, kReadSize);
        if (status == plat::NetStatus::Ok) {
            // Any data restores the full allowance; only time-outs in a row count.
            idle = kIdleRounds;
            connection->Send(kAck);
            for (const auto& frame : joiner.Feed(bytes))
                Deliver(frame);
        } else if (status == plat::NetStatus::TimedOut) {
            if (--idle < 0)
                break;
        } else {
            break;
        }
    }
    Track(connection.get(), false);
}

// Registers and clears its socket like TcpListenerThread, but serves all senders from this one
// thread.
void CDeviceLink::UdpListenerThread(unsigned run, LinkConfig cfg) {
    plat::UdpSocket socket;
    {
        std::lock_guard lock(m_socketMutex);
        if (m_stopRequested)
            return;
        m_udp = &socket;
    }
    uint16_t port = PortNumber(cfg.passivePort);
    plat::NetStatus status = socket.Open();
    if (status == plat::NetStatus::Ok)
        status = port ? socket.Bind(cfg.listenAddress, port) : plat::NetStatus::BindFailed;
    if (status != plat::NetStatus::Ok) {
        {
            std::lock_guard lock(m_socketMutex);
            m_udp = nullptr;
        }
        plat::MessageBox(nullptr, status == plat::NetStatus::CreateFailed ? "Create socket fail!" : "Port occupied!");
        return;
    }
    m_boundPort = socket.LocalPort();
    m_main.SendMessage(WM_LINK_BOUND, run, 0);
    std::string bytes, fromIp;
    uint16_t fromPort = 0;
    while (!g_LinkStopped.load()) {
        plat::NetStatus rs = socket.ReceiveFrom(bytes, fromIp, fromPort, kReadSize);
        if (rs == plat::NetStatus::Stopped)
            break;
        // A time-out, an error or an empty datagram is passed over without an answer, and the loop
        // then looks at the stop flag again.
        if (rs != plat::NetStatus::Ok || bytes.empty())
            continue;
        socket.SendTo(kAck, fromIp, fromPort);
        // A datagram stands alone: frames are never joined across datagrams.
        FrameJoiner joiner(kReadSize);
        for (const auto& frame : joiner.Feed(bytes))
            Deliver(frame);
    }
    std::lock_guard lock(m_socketMutex);
    m_udp = nullptr;
}

// The targets are read on the caller's thread and moved into the worker, which does not go back to
// the book.
void CDeviceLink::StartPollAll() {
    if (!bookTargets)
        return;
    LinkConfig cfg = config ? config() : LinkConfig{};
    std::vector<LinkTarget> targets = bookTargets();
    m_workers.Start([this, targets = std::move(targets), p = cfg.activeProtocol]() mutable {
        PollAllThread(std::move(targets), p);
    });
}

// Starts one thread per device, so a device that does not answer holds up only its own poll.
// Targets lacking an id, password, port or address are skipped.
void CDeviceLink::PollAllThread(std::vector<LinkTarget> targets, int activeProtocol) {
    for (auto& target : targets) {
        if (!g_ActiveLinkRunning.load() || activeProtocol != 1)
            return;
        if (target.deviceId.empty() || target.enquiryPassword.empty() || target.port.empty() || target.ip.empty())
            continue;
        // A device not in the map yet counts as free. One still being polled from an earlier round
        // is left out of this one.
        bool busy = g_PollBusy.With([&](auto& map) {
            auto it = map.find(target.deviceId);
            return it != map.end() && it->second;
        });
        if (busy)
            continue;
        // Marked here, not in the poll thread, so a second round cannot slip in before it starts.
        g_PollBusy.With([&](auto& map) { map[target.deviceId] = true; });
        m_workers.Start([this, target] { DevicePollThread(target); });
    }
}

// One complete exchange: connect, ask, read once, acknowledge, deliver. True means only that some
// bytes came back while the link was running, not that they formed a frame. With 5 seconds each to
// connect and to receive, a dead device can take about 10.
bool CDeviceLink::PollOnce(const LinkTarget& target) {
    uint16_t port = PortNumber(target.port);
    if (!port)
        return false;
    plat::TcpConnection connection;
    Track(&connection, true);
    bool answered = false;
    plat::NetStatus status = connection.Connect(target.ip, port, kReceiveTimeoutMs);
    if (status == plat::NetStatus::CreateFailed) {
        plat::MessageBox(nullptr, "Win Socket File Missed!");
    } else if (status == plat::NetStatus::Ok && connection.Send(target.enquiryPassword + "#STATUS#") == plat::NetStatus::Ok) {
        connection.SetReceiveTimeout(kReceiveTimeoutMs);
        std::string bytes;
        // Asked again after the wait, so an answer that arrives once the link has stopped is not
        // delivered.
        if (connection.Receive(bytes, kReadSize) == plat::NetStatus::Ok && g_ActiveLinkRunning.load()) {
            answered = true;
            connection.Send(kAck);
            FrameJoiner joiner(kReadSize);
            for (const auto& frame : joiner.Feed(bytes))
                Deliver(frame);
        }
    }
    Track(&connection, false);
    return answered;
}

// The mark is cleared whether or not the device answered; otherwise it would be left out of all
// later rounds.
void CDeviceLink::DevicePollThread(LinkTarget target) {
    PollOnce(target);
    g_PollBusy.With([&](auto& map) { map[target.deviceId] = false; });
}

// The expected ids are in place before the thread starts, so even the first answer finds them. A
// device listed twice counts once.
void CDeviceLink::StartStatusAll(const std::vector<LinkTarget>& devices) {
    LinkConfig cfg = config ? config() : LinkConfig{};
    {
        std::lock_guard lock(m_checkMutex);
        m_checkIds.clear();
        for (const auto& d : devices)
            m_checkIds.insert(d.deviceId);
    }
    m_workers.Start([this, devices, p = cfg.activeProtocol] { StatusAllThread(devices, p); });
}

// Polls one device after the other, unlike PollAllThread. The closing message, 2, is sent also
// when the link stops midway, so the receiver of the opening 0 gets its end.
void CDeviceLink::StatusAllThread(std::vector<LinkTarget> devices, int activeProtocol) {
    m_main.SendMessage(WM_LIVE_CHECK, 0, 0);
    g_AnsweredDevices.With([](auto& set) { set.clear(); });
    for (const auto& target : devices) {
        if (!g_ActiveLinkRunning.load() || activeProtocol != 1)
            break;
        if (channelBookHasId && !channelBookHasId(target.deviceId))
            continue;
        PollOnce(target);
    }
    m_main.SendMessage(WM_LIVE_CHECK, 0, 2);
}

// Called through Deliver for device ids found in frames; those outside the current check are
// ignored. Answers are held as a set, so with three devices expected, A, B, A count 1, 2, 2, and C
// then makes 3 and closes the progress display.
void CDeviceLink::RecordLiveCheckAnswer(const std::string& deviceId) {
    std::size_t expected;
    {
        std::lock_guard lock(m_checkMutex);
        if (!m_checkIds.count(deviceId))
            return;
        // The count is taken out under the lock and the message sent without it, as SendMessage
        // waits for the window and StartStatusAll needs the same lock.
        expected = m_checkIds.size();
    }
    std::size_t answered = g_AnsweredDevices.With([&](auto& set) {
        set.insert(deviceId);
        return set.size();
    });
    if (answered == expected)
        m_main.SendMessage(WM_PROGRESS_CLOSE, 0, 1);
}
