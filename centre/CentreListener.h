// The network side of the data centre: the listening socket, the accept thread, one receive
// thread per logger connection, the client list and the queue of frames for the window. It has
// no window of its own, so the benchmark runs exactly this code.
#pragma once

#include "centre/FrameMessage.h"
#include "centre/SocketInfo.h"
#include "platform/ui/WorkerSet.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class TcpListener;
}

namespace centre {

// 0 = "GPRS Data": every complete frame is answered with "@888"; 1 = "Ethernet Data": no answer.
extern std::atomic<int> g_DataMode;

class CentreListener {
public:
    enum class StartResult { Started, AlreadyListening, BindFailed, ListenFailed };
    enum class SendResult { Sent, NoClient, Failed };

    CentreListener();
    ~CentreListener();
    CentreListener(const CentreListener&) = delete;
    CentreListener& operator=(const CentreListener&) = delete;

    // Set before the first start. Both run on worker threads and must not block (the window
    // posts a message from them).
    void SetOnFramesQueued(std::function<void()> callback) { m_onFramesQueued = std::move(callback); }
    void SetOnClientAccepted(std::function<void()> callback) { m_onClientAccepted = std::move(callback); }
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    // Empty: every interface (the program); tests bind the loopback address only.
    void SetBindAddress(const std::string& address) { m_bindAddress = address; }
    void SetFrameLimit(std::size_t bytes) { m_frameLimit = bytes; }
    // The " Hex" box: dump data that directly follows a frame that arrived in one piece.
    void SetHexDisplay(bool on) { m_hexDisplay = on; }

    // Binds and listens (backlog 30, SO_REUSEADDR) and starts the accept thread. Nothing is
    // left running when it fails. Port 0 lets the system choose (tests); see LocalPort().
    StartResult StartListening(uint16_t port);
    // Closes the listening socket and joins the accept thread. Open connections stay until
    // their next complete frame, which is still answered but not handed on.
    void StopListening();
    // Stops and joins every thread: accept, and each receive thread blocked in its read.
    void Shutdown();

    bool IsListening() const { return m_listening.load(); }
    uint16_t LocalPort() const;

    // Everything queued since the last call, oldest first.
    std::vector<FrameMessage> TakeFrames();

    bool ClientConnected() const { return m_clientConnected.load(); }
    std::vector<socket_info> Clients() const;
    std::optional<socket_info> LastClient() const;
    // Sends to the last listed connection with that address and port; a failed send stops
    // that connection (its receive thread then closes it). `error` gets errno on failure.
    SendResult SendToClient(const std::string& addressText, uint16_t port, const std::string& bytes,
                            int* error = nullptr);

    // Figures for tests and the benchmark.
    std::size_t ReceiveThreadCount() const;
    uint64_t FramesAcknowledged() const { return m_framesAcknowledged.load(); }
    uint64_t FramesQueued() const { return m_framesQueued.load(); }

private:
    struct Connection;
    void AcceptThread();
    void ReceiveThread(std::shared_ptr<Connection> connection);
    void Serve(Connection& connection);
    void Enqueue(FrameMessage message);
    void Unlist(const Connection& connection);

    std::function<void()> m_onFramesQueued;
    std::function<void()> m_onClientAccepted;
    std::function<std::time_t()> m_clock;
    std::string m_bindAddress;
    std::size_t m_frameLimit;
    std::atomic<bool> m_hexDisplay{false};

    std::unique_ptr<plat::TcpListener> m_listener;
    WorkerSet m_acceptThread;   // at most one: the accept thread of the present listening
    WorkerSet m_receiveThreads; // one per connection
    std::atomic<bool> m_listening{false};
    std::atomic<bool> m_clientConnected{false};

    mutable std::mutex m_listMutex;
    std::list<std::shared_ptr<Connection>> m_clientList; // the connections being served
    std::list<std::shared_ptr<Connection>> m_workers;    // every connection whose thread runs

    std::mutex m_queueMutex;
    std::vector<FrameMessage> m_queue;

    std::atomic<uint64_t> m_framesAcknowledged{0};
    std::atomic<uint64_t> m_framesQueued{0};
};

} // namespace centre
