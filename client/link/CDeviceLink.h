// The device link: in passive mode the TCP listener and its connections, or the UDP socket,
// on one event loop (PassiveLinkServer), whose frames reach the UI thread in batches, are parsed
// there and reach the live view in WM_LIVE_RECORDS (or one by one in WM_LIVE_RECORD, where it takes no
// batches); in active mode a poll of every logger at the upload interval, and the Live Check, whose records
// reach it one at a time (WM_LIVE_RECORD). Every text received is answered "@888" and its
// frames go to the frame parser.
//
// Sockets: each belongs to the thread that made or accepted it and is closed by that thread
// alone; StopLink only wakes them (Stop), so no descriptor is closed twice or used after close.
// A TCP connection joins frames that arrive over several reads (at most 8192 bytes held) and
// parses every frame of a read.
#pragma once

#include "client/records/ClientMessages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WorkerSet.h"
#include "shared/protocol/tagdatastruct.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace plat {
class MessagePort;
class TcpConnection;
} // namespace plat

class PassiveLinkServer;

// What the link reads of the settings when it starts.
struct LinkConfig {
    int linkMode = 0;        // 0 passive, 1 active
    int passiveProtocol = 1; // 0 UDP, 1 TCP
    std::string passivePort;
    std::string listenAddress;
    int activeProtocol = 1; // 1 TCP; the active link does not run on anything else
};

// One logger to contact: the address-book columns the link reads.
struct LinkTarget {
    std::string deviceId;
    std::string enquiryPassword;
    std::string ip;
    std::string port;
};

// The address book's loggers in book order (g_DeviceBook).
std::vector<LinkTarget> BookLinkTargets();
// The Live Check's loggers in key order (g_LiveCheckDevices; UI thread).
std::vector<LinkTarget> LiveCheckTargets();

class CDeviceLink {
public:
    // The link reports to `mainWindow` (its thread is the UI thread) and registers its own
    // WM_LINK_BOUND handler there. A window that holds the link as a member calls ClosePort()
    // in its destructor, so threads waiting on it are released before the link joins them.
    explicit CDeviceLink(plat::Window& mainWindow);
    ~CDeviceLink();
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // Wiring, set once by the main window. Unset look-ups use the address book.
    std::function<LinkConfig()> config;
    std::function<std::vector<LinkTarget>()> bookTargets;     // default BookLinkTargets
    std::function<bool(const std::string&)> channelBookHasId; // Live Check filter; default ChannelBookHasId
    std::function<void(int state)> showLinkState;             // 0 stopped, 1 running
    std::shared_ptr<plat::MessagePort> configPage;            // WM_LINK_STATE
    std::shared_ptr<plat::MessagePort> liveView;              // WM_LIVE_RECORD
    // Active mode's timer 20 is the main window's: it calls StartPollAll at each boundary.
    std::function<void(bool run)> setPollTimer;

    // UI thread. Starting a link that runs stops it first.
    void StartLink();
    void StopLink();
    void StartPollAll();
    // Live Check of `devices`; the overload without arguments takes g_LiveCheckDevices.
    void StartStatusAll(const std::vector<LinkTarget>& devices);
    void StartStatusAll() { StartStatusAll(LiveCheckTargets()); }
    void RecordLiveCheckAnswer(const std::string& deviceId);

    // The port the passive listener bound (0 until bound).
    uint16_t BoundPort() const { return m_boundPort.load(); }
    std::size_t Threads() const { return m_workers.Running(); }
    // TCP connections the link holds open (passive sessions and polls).
    std::size_t OpenConnections() const;
    // Loggers the passive listener took and closed because no descriptor was left for them.
    uint64_t RefusedConnections() const;
    // The passive link's figures while it runs (zeros when none runs).
    struct PassiveFigures {
        bool udp = false;
        uint64_t refused = 0;       // loggers refused (TCP)
        uint64_t lostDatagrams = 0; // lost in the receive buffer (UDP)
        int receiveBuffer = 0;      // granted by the system (UDP)
        std::size_t heldBytes = 0;  // the room of the frame batches made so far
        std::size_t mostBytes = 0;  // and the most they may hold
    };
    PassiveFigures Passive() const;
    // Waits for every link thread to end (tests, exit).
    void JoinAll() { m_workers.JoinAll(); }

    // Tests only: the receive time-out of every link read (5000 ms), so the rule of 17 silent
    // time-outs can be seen without waiting 85 s.
    void SetReceiveTimeoutForTest(int ms) { m_receiveTimeoutMs = ms; }
    // Tests only: the passive link's frame batches and UDP receive buffer, small, so that a
    // stalled window fills them with a few thousand datagrams. Takes effect at the next start.
    struct PassiveLimits {
        std::size_t batches = 0; // 0: the link's own
        std::size_t batchBytes = 0;
        int receiveBuffer = 0;
    };
    void SetPassiveLimitsForTest(PassiveLimits limits) { m_limitsForTest = limits; }

private:
    using PortPtr = std::shared_ptr<plat::MessagePort>;

    void MarkLinkRunning(unsigned run);
    void PassiveThread(unsigned run, std::shared_ptr<PassiveLinkServer> server, PortPtr mainPort);
    // UI thread: up to `most` of the passive link's waiting batches of `run` to the live view.
    void TakeRecords(unsigned run, std::size_t most);
    void DeliverRecords(const std::vector<tagdatastruct>& records);
    void ShowLinkTrouble(unsigned run, bool failing);
    void PollAllThread(std::vector<LinkTarget> targets, int activeProtocol);
    void DevicePollThread(LinkTarget target);
    void StatusAllThread(std::vector<LinkTarget> devices, int activeProtocol, PortPtr mainPort);
    enum class PollResult { Answered, NoAnswer, NoSocket };
    PollResult PollOnce(const LinkTarget& target);
    void Deliver(const std::string& frame);
    // False when the link is stopping: the connection is then stopped at once.
    bool Track(plat::TcpConnection* connection);
    void Untrack(plat::TcpConnection* connection);
    void RequestStop();
    // UI thread: stops and joins every link thread, handing on what the passive link read.
    void EndThreads();
    void SendLinkState(int state);
    // Shows a failure of a listener unless the link was stopped meanwhile.
    void ReportListenFailure(bool createFailed);

    plat::Window& m_main;
    WorkerSet m_workers;
    std::atomic<unsigned> m_run{0};
    std::atomic<uint16_t> m_boundPort{0};
    std::atomic<int> m_receiveTimeoutMs{5000};
    int m_modeRunning = -1;        // the mode StartLink started, for StopLink (UI thread only)
    PassiveLimits m_limitsForTest; // UI thread only

    mutable std::mutex m_socketMutex; // guards the three below
    std::set<plat::TcpConnection*> m_connections;
    std::shared_ptr<PassiveLinkServer> m_passive; // written on the UI thread only
    bool m_stopRequested = false;

    std::mutex m_checkMutex; // guards the two below
    std::set<std::string> m_checkIds;
    PortPtr m_checkPort; // the main window's port when the Live Check began
};
