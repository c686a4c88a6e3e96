/*
 * Runs the link's work on worker threads and brings its results back to the UI thread by messages.
 * In passive mode one thread binds the server and runs its loop, and batches wait there until a
 * queued message has them taken and handed to the live view. In active mode a round starts one
 * short-lived thread per logger, while the Live Check asks its loggers one after another on a
 * single thread. Messages of the passive link carry the number of their run, so those of an
 * earlier run are recognised and dropped. Stopping sets a flag, wakes the sockets, joins the
 * threads and takes the remaining batches, in that order.
 */
#include "client/link/CDeviceLink.h"

#include "client/book/AddressBook.h"
#include "client/link/DeviceFrame.h"
#include "client/link/LoggerReply.h"
#include "client/link/PassiveLinkServer.h"
#include "client/records/ClientGlobals.h"
#include "platform/net/TcpConnection.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Prompt.h"
#include "shared/protocol/LinkText.h"
#include "shared/protocol/LinkWords.h"

namespace {

// Without a port the answer is 0, the same as from a window that did not handle the message;
// DeliverRecords relies on that.
plat::LRESULT SendTo(const std::shared_ptr<plat::MessagePort>& port, unsigned msg, plat::WPARAM w,
                     plat::LPARAM l) {
    return port ? port->Send(msg, w, l) : 0;
}

} // namespace

std::vector<LinkTarget> BookLinkTargets() {
    DeviceBook book = CopyDeviceBook();
    std::vector<LinkTarget> targets;
    for (std::size_t i = 0; i < book.Count(); ++i) {
        // A column may be shorter than the id column. The missing value becomes an empty string,
        // and PollAllThread passes over a logger with an empty field.
        auto at = [&](const std::vector<std::string>& column) {
            return i < column.size() ? column[i] : std::string();
        };
        targets.push_back({book.Id[i], at(book.EnquiryPassword), at(book.DeviceIp), at(book.DevicePort)});
    }
    return targets;
}

std::vector<LinkTarget> LiveCheckTargets() {
    std::vector<LinkTarget> targets;
    for (const auto& [id, entry] : g_LiveCheckDevices)
        targets.push_back({entry.m_deviceId, entry.m_enquiryPassword, entry.m_deviceIp, entry.m_devicePort});
    return targets;
}

CDeviceLink::CDeviceLink(plat::Window& mainWindow) : m_main(mainWindow) {
    m_main.OnMessage(WM_LINK_BOUND, [this](plat::WPARAM run, plat::LPARAM) -> plat::LRESULT {
        MarkLinkRunning(static_cast<unsigned>(run));
        return 0;
    });
    m_main.OnMessage(WM_LINK_RECORDS, [this](plat::WPARAM run, plat::LPARAM) -> plat::LRESULT {
        // One batch a turn, so that the window's other work comes between two batches.
        TakeRecords(static_cast<unsigned>(run), 1);
        return 0;
    });
    m_main.OnMessage(WM_LINK_TROUBLE, [this](plat::WPARAM run, plat::LPARAM failing) -> plat::LRESULT {
        ShowLinkTrouble(static_cast<unsigned>(run), failing != 0);
        return 0;
    });
}

// The flags fall first, so that poll rounds end early. The handlers go last: they hold this
// object, and a worker may still be waiting for one of them during the join.
CDeviceLink::~CDeviceLink() {
    g_LinkStopped = true;
    g_PassiveLinkRunning = false;
    g_ActiveLinkRunning = false;
    EndThreads();
    for (unsigned msg : {WM_LINK_BOUND, WM_LINK_RECORDS, WM_LINK_TROUBLE})
        m_main.OnMessage(msg, nullptr);
}

void CDeviceLink::SendLinkState(int state) {
    SendTo(configPage, WM_LINK_STATE, 0, state);
}

// The flag is set and the sockets are woken under the lock Track takes. A connection is therefore
// either in the set already and stopped here, or comes later and finds the flag set; none slips
// through between the two.
void CDeviceLink::RequestStop() {
    std::lock_guard lock(m_socketMutex);
    m_stopRequested = true;
    if (m_passive)
        m_passive->Stop();
    for (auto* c : m_connections)
        c->Stop();
}

void CDeviceLink::EndThreads() {
    RequestStop();
    // Every link thread ends now: its socket was woken, and what it waits for on the UI thread
    // is served while we wait. The passive link's last batches reach the live view here.
    m_workers.JoinAll();
    // The server must still be there for this call, so it is released only afterwards. SIZE_MAX
    // asks for everything that waits, not one batch as the message handler does.
    TakeRecords(m_run.load(), SIZE_MAX);
    std::lock_guard lock(m_socketMutex);
    m_passive.reset();
}

void CDeviceLink::StartLink() {
    if (m_modeRunning >= 0)
        StopLink();
    LinkConfig cfg = config ? config() : LinkConfig{};
    // Threads of an earlier run (polls, a Live Check) end first, so none sees the new run's flags.
    m_workers.JoinAll();
    // Counted up after the joins, so a message still queued from run 3 no longer matches once run
    // 4 begins.
    unsigned run = ++m_run;
    {
        // A stop leaves the flag set. Unless it is cleared before the new threads start,
        // PassiveThread would return at once and Track would turn away every poll.
        std::lock_guard lock(m_socketMutex);
        m_stopRequested = false;
    }
    // Mode 0 is passive; any other mode runs as active, provided its protocol is 1. Otherwise
    // nothing starts and m_modeRunning stays -1.
    if (cfg.linkMode == 0) {
        m_modeRunning = 0;
        // The lamp, the flags and the configuration page change once the socket is bound
        // (MarkLinkRunning); a failed bind leaves them all as they are.
        PortPtr mainPort = m_main.Port();
        PassiveLinkServer::Setup setup;
        setup.udp = cfg.passiveProtocol == 0;
        setup.address = cfg.listenAddress;
        setup.port = ParsePortText(cfg.passivePort).value_or(0);
        setup.receiveTimeoutMs = m_receiveTimeoutMs.load();
        // The batch count switches all three test limits on together; with a count of 0 the other
        // two are ignored.
        if (m_limitsForTest.batches) {
            setup.batches = m_limitsForTest.batches;
            setup.batchBytes = m_limitsForTest.batchBytes;
            setup.receiveBuffer = m_limitsForTest.receiveBuffer;
        }
        auto server = std::make_shared<PassiveLinkServer>(setup, [this](std::string_view text,
                                                                        const RecordSink& sink) {
            if (liveView && !text.empty())
                ParseDeviceFrame(sink, text, [this](const std::string& id) { RecordLiveCheckAnswer(id); });
        });
        // One wake-up of the UI thread for the batches waiting; the loop does not wait for it.
        server->SetOnBatches([mainPort, run] {
            if (mainPort)
                mainPort->Queue(WM_LINK_RECORDS, run, 0);
        });
        server->SetOnTrouble(
            [mainPort, run](bool failing) { SendTo(mainPort, WM_LINK_TROUBLE, run, failing ? 1 : 0); });
        {
            // Stored before the thread starts, so that a stop arriving before or during the bind
            // can already reach the server.
            std::lock_guard lock(m_socketMutex);
            m_passive = server;
        }
        if (!m_workers.Start([this, run, server, mainPort] { PassiveThread(run, server, mainPort); }))
            plat::MessageBox(nullptr, "Create socket fail!");
    } else if (cfg.activeProtocol == 1) {
        // Active mode has nothing to bind and counts as running at once. The running flag is set
        // before the timer, because a poll round ends immediately while it is false.
        m_modeRunning = 1;
        if (showLinkState)
            showLinkState(1);
        g_ActiveLinkRunning = true;
        g_LinkStopped = false;
        SendLinkState(0);
        if (setPollTimer)
            setPollTimer(true);
    }
}

void CDeviceLink::MarkLinkRunning(unsigned run) {
    {
        // Both tests are needed: a stop sets the flag, but a restart clears it again. If the bound
        // message of run 3 arrives after run 4 has started, only the number gives it away.
        std::lock_guard lock(m_socketMutex);
        if (m_stopRequested || run != m_run.load())
            return; // a bind that a stop overtook
    }
    g_PassiveLinkRunning = true;
    g_LinkStopped = false;
    if (showLinkState)
        showLinkState(1);
    SendLinkState(0);
}

// Also ends polls and a Live Check when no mode runs; the lamp and the configuration page are then
// left alone. With the passive flag down before the join, ShowLinkTrouble ignores reports served
// while waiting.
void CDeviceLink::StopLink() {
    const int mode = m_modeRunning;
    g_LinkStopped = true;
    if (mode == 1 && setPollTimer)
        setPollTimer(false);
    if (mode == 0)
        g_PassiveLinkRunning = false;
    else if (mode == 1)
        g_ActiveLinkRunning = false;
    EndThreads();
    // Cleared only after the join, since PassiveThread could otherwise still write its port over
    // the zero.
    m_boundPort = 0;
    if (mode >= 0) {
        if (showLinkState)
            showLinkState(0);
        SendLinkState(1);
    }
    m_modeRunning = -1;
}

// The connection is entered even when the result is false, so the caller owes an Untrack in both
// cases.
bool CDeviceLink::Track(plat::TcpConnection* connection) {
    std::lock_guard lock(m_socketMutex);
    m_connections.insert(connection);
    if (m_stopRequested) {
        connection->Stop();
        return false;
    }
    return true;
}

// The set holds bare pointers: a connection must be taken out before it is destroyed, or a later
// stop would call into a dead object.
void CDeviceLink::Untrack(plat::TcpConnection* connection) {
    std::lock_guard lock(m_socketMutex);
    m_connections.erase(connection);
}

std::size_t CDeviceLink::OpenConnections() const {
    std::lock_guard lock(m_socketMutex);
    return m_connections.size() + (m_passive ? m_passive->Sessions() : 0);
}

uint64_t CDeviceLink::RefusedConnections() const {
    return Passive().refused;
}

// Reads all figures under one lock, so the server cannot be released halfway through.
CDeviceLink::PassiveFigures CDeviceLink::Passive() const {
    std::lock_guard lock(m_socketMutex);
    PassiveFigures f;
    if (!m_passive)
        return f;
    f.udp = m_passive->Udp();
    f.refused = m_passive->Refused();
    f.lostDatagrams = m_passive->LostDatagrams();
    f.receiveBuffer = m_passive->ReceiveBuffer();
    f.heldBytes = m_passive->Batches().HeldBytes();
    f.mostBytes = m_passive->Batches().MostBytes();
    return f;
}

void CDeviceLink::TakeRecords(unsigned run, std::size_t most) {
    // Read without the lock, which is enough here because this runs on the UI thread, the only one
    // that writes m_passive.
    if (run != m_run.load() || !m_passive)
        return; // a stopped run's: its batches were taken when it stopped
    // Once the main window is gone what the link read is dropped, as its messages are.
    if (!m_main.Port()->IsOpen())
        return;
    m_passive->TakeBatches([this](const std::vector<tagdatastruct>& records) { DeliverRecords(records); },
                           most);
}

void CDeviceLink::DeliverRecords(const std::vector<tagdatastruct>& records) {
    // The view gets a pointer to the caller's batch, not a copy, and may use it only during the
    // call. An answer other than 0 means it took the whole batch; 0 leads to the single records
    // below.
    if (SendTo(liveView, WM_LIVE_RECORDS, 0, reinterpret_cast<plat::LPARAM>(&records)) != 0)
        return;
    // A view that takes records one at a time gets them so, here on its own thread.
    for (const tagdatastruct& record : records)
        SendTo(liveView, WM_LIVE_RECORD, 0, reinterpret_cast<plat::LPARAM>(&record));
}

// The configuration page gets the state in lParam and a count in wParam: 0 for running normally, 2
// with the refused loggers for TCP, 3 with the lost datagrams for UDP. The lamp callback gets 2
// for either trouble and 1 when it is over.
void CDeviceLink::ShowLinkTrouble(unsigned run, bool failing) {
    if (run != m_run.load() || m_modeRunning != 0 || !g_PassiveLinkRunning.load())
        return;
    const PassiveFigures figures = Passive();
    if (showLinkState)
        showLinkState(failing ? 2 : 1);
    if (!failing)
        SendTo(configPage, WM_LINK_STATE, 0, 0);
    else if (figures.udp)
        SendTo(configPage, WM_LINK_STATE, figures.lostDatagrams, 3);
    else
        SendTo(configPage, WM_LINK_STATE, figures.refused, 2);
}

void CDeviceLink::Deliver(const std::string& frame) {
    if (!liveView || frame.empty())
        return;
    ParseDeviceFrame(*liveView, frame, [this](const std::string& id) { RecordLiveCheckAnswer(id); });
}

void CDeviceLink::ReportListenFailure(bool createFailed) {
    {
        // The lock is held for the test alone. Held across the message box, it would block
        // RequestStop, and with it the UI thread, until the box closed.
        std::lock_guard lock(m_socketMutex);
        if (m_stopRequested)
            return;
    }
    plat::MessageBox(nullptr, createFailed ? "Create socket fail!" : "Port occupied!");
}

void CDeviceLink::PassiveThread(unsigned run, std::shared_ptr<PassiveLinkServer> server, PortPtr mainPort) {
    {
        std::lock_guard lock(m_socketMutex);
        if (m_stopRequested)
            return;
    }
    plat::NetStatus status = server->Bind();
    if (status != plat::NetStatus::Ok) {
        ReportListenFailure(status == plat::NetStatus::CreateFailed);
        return;
    }
    // Set before the bound message, so its handler can already read the port. That message in turn
    // goes out before the loop runs and can announce any batch.
    m_boundPort = server->BoundPort();
    SendTo(mainPort, WM_LINK_BOUND, run, 0);
    server->Run();
}

void CDeviceLink::StartPollAll() {
    // The loggers and the protocol are copied here, before the thread starts, so later changes to
    // the address book or settings do not touch a round under way.
    std::vector<LinkTarget> targets = bookTargets ? bookTargets() : BookLinkTargets();
    LinkConfig cfg = config ? config() : LinkConfig{};
    m_workers.Start([this, targets = std::move(targets), p = cfg.activeProtocol]() mutable {
        PollAllThread(std::move(targets), p);
    });
}

void CDeviceLink::PollAllThread(std::vector<LinkTarget> targets, int activeProtocol) {
    for (auto& target : targets) {
        // Tested again before each logger, so a stop ends the round without starting the rest.
        if (!g_ActiveLinkRunning.load() || activeProtocol != 1)
            return;
        if (target.deviceId.empty() || target.enquiryPassword.empty() || target.port.empty() ||
            target.ip.empty())
            continue;
        // Tested and marked in one step, so two rounds never poll one logger at once.
        bool busy = g_PollBusy.With([&](auto& map) {
            // A logger polled for the first time gets a new mark, which starts as false and so
            // counts as free.
            bool& mark = map[target.deviceId];
            if (mark)
                return true;
            mark = true;
            return false;
        });
        if (busy)
            continue;
        // DevicePollThread clears the mark when it ends. If it never started, the mark has to be
        // cleared here, or every later round would skip this logger.
        if (!m_workers.Start([this, target] { DevicePollThread(target); }))
            g_PollBusy.With([&](auto& map) { map[target.deviceId] = false; });
    }
}

// Makes one complete exchange on the calling thread: connect, send the password and status
// request, read the reply, acknowledge it and deliver its frames. A missing or unreadable port
// gives 0 and ends as NoAnswer without a connection.
CDeviceLink::PollResult CDeviceLink::PollOnce(const LinkTarget& target) {
    uint16_t port = ParsePortText(target.port).value_or(0);
    // A password this user's key could not open is never sent: the logger counts as unreachable.
    if (!port || IsUnopenedPassword(target.enquiryPassword))
        return PollResult::NoAnswer;
    plat::TcpConnection connection;
    PollResult result = PollResult::NoAnswer;
    if (Track(&connection)) {
        const int timeoutMs = m_receiveTimeoutMs.load();
        plat::NetStatus status = connection.Connect(target.ip, port, timeoutMs);
        // Kept apart from an unreachable logger, because DevicePollThread shows a message for this
        // case only.
        if (status == plat::NetStatus::CreateFailed) {
            result = PollResult::NoSocket;
        } else if (status == plat::NetStatus::Ok &&
                   connection.Send(target.enquiryPassword + std::string(linkword::StatusRequest)) ==
                       plat::NetStatus::Ok) {
            // A reply that comes after the active link stopped is neither answered nor used.
            LoggerReply reply = ReadLoggerReply(connection, timeoutMs, [&connection] {
                if (!g_ActiveLinkRunning.load())
                    return false;
                connection.Send(linkword::Acknowledgement);
                return true;
            });
            if (reply.received) {
                result = PollResult::Answered;
                for (const auto& frame : reply.frames)
                    Deliver(frame);
            }
        }
    }
    // Taken out of the set before closing, so a stop on the UI thread cannot reach a connection
    // that is already closed.
    Untrack(&connection);
    connection.Close();
    return result;
}

void CDeviceLink::DevicePollThread(LinkTarget target) {
    if (PollOnce(target) == PollResult::NoSocket)
        plat::MessageBox(nullptr, "Win Socket File Missed!");
    // Cleared after the message box call, so later rounds pass over this logger until that call
    // returns.
    g_PollBusy.With([&](auto& map) { map[target.deviceId] = false; });
}

void CDeviceLink::StartStatusAll(const std::vector<LinkTarget>& devices) {
    LinkConfig cfg = config ? config() : LinkConfig{};
    PortPtr mainPort = m_main.Port();
    {
        // Filled before the thread starts, so the first answer already finds its id. The ids form
        // a set: a logger listed twice is expected once.
        std::lock_guard lock(m_checkMutex);
        m_checkIds.clear();
        for (const auto& d : devices)
            m_checkIds.insert(d.deviceId);
        m_checkPort = mainPort;
    }
    m_workers.Start(
        [this, devices, p = cfg.activeProtocol, mainPort] { StatusAllThread(devices, p, mainPort); });
}

// Brackets the check with WM_LIVE_CHECK, 0 before the first logger and 2 after the last, also when
// a stop cuts it short. The loggers are asked in turn, so the waits add up: four that do not
// accept a connection can take about 20 s at the usual 5000 ms.
void CDeviceLink::StatusAllThread(std::vector<LinkTarget> devices, int activeProtocol, PortPtr mainPort) {
    SendTo(mainPort, WM_LIVE_CHECK, 0, 0);
    // Answers left from an earlier check would otherwise count towards this one.
    g_AnsweredDevices.With([](auto& set) { set.clear(); });
    for (const auto& target : devices) {
        if (!g_ActiveLinkRunning.load() || activeProtocol != 1)
            break;
        bool known = channelBookHasId ? channelBookHasId(target.deviceId) : ChannelBookHasId(target.deviceId);
        if (!known)
            continue;
        PollOnce(target);
    }
    SendTo(mainPort, WM_LIVE_CHECK, 0, 2);
}

void CDeviceLink::RecordLiveCheckAnswer(const std::string& deviceId) {
    std::size_t expected;
    PortPtr port;
    {
        // Ordinary polls and passive frames come through here too, so ids outside the check are
        // ignored. The lock is released before the message is sent: the UI thread takes it in
        // StartStatusAll, and each could otherwise wait for the other.
        std::lock_guard lock(m_checkMutex);
        if (!m_checkIds.count(deviceId))
            return;
        expected = m_checkIds.size();
        port = m_checkPort;
    }
    // A repeated answer does not raise the count. With three loggers expected, answers from A, B
    // and A again give 2, and C then brings it to 3 and closes the progress window.
    std::size_t answered = g_AnsweredDevices.With([&](auto& set) {
        set.insert(deviceId);
        return set.size();
    });
    if (answered == expected)
        SendTo(port, WM_PROGRESS_CLOSE, 0, 1);
}
