// The data service on its TCP port: one request a connection, read on an epoll event loop,
// answered by a few workers (DataServiceAnswers) and written back by the loop: the header in a
// write of its own, then the body, then the end of the connection. Every connection is bounded:
// a request is whole within RequestTimeout and at most LargestRequest bytes, or it is refused
// (the command error for a request cut short, the value error for one too large); a reply is
// taken by its peer within ReplySeconds or the connection ends; at most MostConnections are
// open, further ones are closed at once. After the reply the service stops writing and reads
// what the peer still sends (a moment, a few megabytes at most) before it closes, so that a
// peer still sending loses no reply to a reset.
#pragma once

#include "centre/service/DataServiceAnswers.h"
#include "centre/service/ServiceWorkers.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

namespace plat {
class EventLoop;
class StreamAcceptor;
class StreamListener;
struct AcceptedPeer;
} // namespace plat

namespace centre {

class DataService {
public:
    enum class StartResult { Started, AlreadyRunning, Occupied, BindFailed, ListenFailed };

    // `store` may be null; `folder` holds the accounts, Devices.ini and Types/.
    DataService(RecordStore* store, const std::string& folder);
    ~DataService();
    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;

    // Empty: every interface; tests bind the loopback address only.
    void SetBindAddress(const std::string& address) { m_bindAddress = address; }
    // Status lines (started, stopped, log-ins); called on the service's own threads.
    void SetOnEvent(std::function<void(const std::string&)> onEvent);
    void SetRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    // Port 0 lets the system choose; see LocalPort().
    StartResult Start(uint16_t port);
    // Ends every connection (a request being answered is finished first, its reply dropped).
    void Stop();
    bool IsRunning() const { return m_running.load(); }
    uint16_t LocalPort() const;

    DataServiceAnswers& Answers() { return m_answers; }
    void SetStore(RecordStore* store) { m_answers.SetStore(store); }

    // Figures for the window, the status lines and tests.
    uint64_t Answered() const { return m_answered.load(); }
    uint64_t Refused() const { return m_refused.load(); }
    std::size_t OpenConnections() const { return m_open.load(); }

    static constexpr std::size_t LargestRequest = 64 * 1024;
    static constexpr std::chrono::milliseconds RequestTimeout{10000};
    static constexpr std::chrono::seconds ReplySeconds{60};
    static constexpr std::size_t MostConnections = 1024;
    static constexpr unsigned WorkerThreads = 4;
    static constexpr std::size_t QueuedRequests = 256;

private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    void Take(plat::AcceptedPeer& peer);
    void OnEvents(Connection& connection, uint32_t events);
    void Read(Connection& connection);
    void Dispatch(Connection& connection);
    void Reply(Connection& connection, ServiceReply reply);
    void Feed(Connection& connection);
    void Finish(Connection& connection);
    void Drain(Connection& connection);
    void End(Connection& connection);
    void Tick();
    void Event(const std::string& line) const;

    DataServiceAnswers m_answers;
    std::function<void(const std::string&)> m_onEvent;
    std::string m_bindAddress;
    std::chrono::milliseconds m_requestTimeout = RequestTimeout;

    std::unique_ptr<plat::EventLoop> m_loop;
    std::thread m_loopThread;
    ServiceWorkers m_workers;
    std::shared_ptr<plat::StreamListener> m_listener;
    std::shared_ptr<plat::StreamAcceptor> m_acceptor;                           // loop thread
    std::unordered_map<Connection*, std::shared_ptr<Connection>> m_connections; // loop thread

    std::atomic<bool> m_running{false};
    std::atomic<uint64_t> m_answered{0};
    std::atomic<uint64_t> m_refused{0};
    std::atomic<std::size_t> m_open{0};
};

} // namespace centre
