// The device link: in passive mode a TCP listener with one thread per connection, or a UDP
// receiver; in active mode a poll of every logger at the upload interval, and the Live Check.
// Every text received is answered "@888" and its frames go to the frame parser.
#pragma once

#include "client/core/ClientMessages.h"
#include "client/core/WorkerSet.h"
#include "platform/ui/Window.h"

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
class TcpListener;
class UdpSocket;
} // namespace plat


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

class CDeviceLink {
public:
    // The link reports to `mainWindow` (its thread is the UI thread) and registers its own
    // WM_LINK_BOUND handler there.
    explicit CDeviceLink(plat::Window& mainWindow);
    ~CDeviceLink();

    // Wiring, set once by the main window.
    std::function<LinkConfig()> config;
    std::function<std::vector<LinkTarget>()> bookTargets;         // address book, book order
    std::function<bool(const std::string&)> channelBookHasId;     // Live Check filter
    std::function<void(int state)> showLinkState;                 // 0 stopped, 1 running
    std::shared_ptr<plat::MessagePort> configPage;                // WM_LINK_STATE
    std::shared_ptr<plat::MessagePort> liveView;                  // WM_LIVE_RECORD
    // Active mode's timer 20 is the main window's: it calls StartPollAll at each boundary.
    std::function<void(bool run)> setPollTimer;

    void StartLink();
    void StopLink();
    void StartPollAll();
    // Live Check of `devices` (the live view's g_LiveCheckDevices, copied on the UI thread).
    void StartStatusAll(const std::vector<LinkTarget>& devices);
    void RecordLiveCheckAnswer(const std::string& deviceId);

    // The port the passive listener bound (0 until bound); what the link's threads hold.
    uint16_t BoundPort() const { return m_boundPort.load(); }
    std::size_t Threads() const { return m_workers.Running(); }
    std::size_t OpenConnections() const;
    // Waits for every link thread to end (tests, exit).
    void JoinAll() { m_workers.JoinAll(); }

private:
    void MarkLinkRunning(unsigned run);
    void TcpListenerThread(unsigned run, LinkConfig cfg);
    void UdpListenerThread(unsigned run, LinkConfig cfg);
    void TcpSessionThread(std::unique_ptr<plat::TcpConnection> connection);
    void PollAllThread(std::vector<LinkTarget> targets, int activeProtocol);
    void DevicePollThread(LinkTarget target);
    void StatusAllThread(std::vector<LinkTarget> devices, int activeProtocol);
    // One status request and its reply; true when a reply arrived.
    bool PollOnce(const LinkTarget& target);
    void Deliver(const std::string& frame);
    void Track(plat::TcpConnection* connection, bool add);
    void WakeConnections();
    void SendLinkState(int state);

    plat::Window& m_main;
    WorkerSet m_workers;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<unsigned> m_run{0};
    std::atomic<uint16_t> m_boundPort{0};
    int m_modeRunning = -1; // the mode StartLink started, for StopLink

    std::mutex m_socketMutex; // guards the two below and the listener pointers
    std::set<plat::TcpConnection*> m_connections;
    plat::TcpListener* m_listener = nullptr;
    plat::UdpSocket* m_udp = nullptr;
    bool m_stopRequested = false;

    std::mutex m_checkMutex;
    std::set<std::string> m_checkIds;
};
