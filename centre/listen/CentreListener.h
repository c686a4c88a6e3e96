// The network side of the data centre: the listening socket and the logger connections, served
// by a few event loops (each owning the connections it was given), frame joining and checking,
// the log writer, and the queue of frames for the window. A frame is answered "@888" only once
// it is in the log. It has no window of its own; the window takes what it shows from here.
#pragma once

#include "centre/listen/SocketInfo.h"
#include "centre/log/FrameLogWriter.h"
#include "centre/log/FrameMessage.h"
#include "centre/log/ShowQueue.h"
#include "platform/ui/WorkerSet.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class StreamAcceptor;
class StreamListener;
struct AcceptedPeer;
} // namespace plat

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
    // Set before the first start: takes a logger's notices ("Password is error", "CHEACKFAIL")
    // in place of the message box (the headless centre has no screen); on a loop's thread.
    void SetOnNotice(std::function<void(const std::string&)> onNotice) { m_onNotice = std::move(onNotice); }
    // Set before the first start: runs after each write to the log, on the writing thread, and
    // must not block.
    void SetOnLogWritten(std::function<void()> callback) { m_writer.SetOnWritten(std::move(callback)); }
    // Empty: every interface (the program); tests bind the loopback address only.
    void SetBindAddress(const std::string& address) { m_bindAddress = address; }
    void SetFrameLimit(std::size_t bytes) { m_frameLimit = bytes; }
    // The event loops; by default one per core the program may run on, at most four.
    void SetLoopCount(unsigned count) { m_loopCount = count ? count : 1; }
    unsigned LoopCount() const { return m_loopCount; }
    // The " Hex" box: dump data that directly follows a frame that arrived in one piece.
    void SetHexDisplay(bool on) { m_hexDisplay = on; }
    // The daily log's folder (any time; from the next write on). Without one nothing can be
    // logged, so nothing is answered.
    void SetLogFolder(const std::string& folder) { m_writer.SetFolder(folder); }
    std::string LogFolder() const { return m_writer.Folder(); }

    // Binds and listens (SO_REUSEADDR, the system's largest backlog) and starts the loops and
    // the log writer when they do not run yet. Port 0 lets the system choose; see LocalPort().
    StartResult StartListening(uint16_t port);
    // Closes the listening socket. Open connections stay until their next complete frame,
    // which is still logged and answered, but not shown.
    void StopListening();
    // Ends every connection and the loops, then writes what waits for the log.
    void Shutdown();

    bool IsListening() const { return m_listening.load(); }
    uint16_t LocalPort() const;

    // The frames and hex dumps to show, oldest first, each already logged (or tried) and
    // answered: about the newest ShownLimit (whole batches of them), after what `into` holds.
    // The batches go back to Shown() once their frames are shown no more.
    void TakeFrames(std::vector<std::unique_ptr<FrameBatch>>& into);
    const std::shared_ptr<ShowQueue>& Shown() const { return m_shownQueue; }
    // The same as copies, one message for each frame or dump (tests).
    void TakeFrames(std::vector<FrameMessage>& into);
    static constexpr std::size_t ShownLimit = 10000;

    bool ClientConnected() const { return m_clientConnected.load(); }
    std::vector<socket_info> Clients() const;
    std::optional<socket_info> LastClient() const;
    // Sends to the last listed connection with that address and port; a failed send ends that
    // connection. `error` gets errno on failure.
    SendResult SendToClient(const std::string& addressText, uint16_t port, const std::string& bytes,
                            int* error = nullptr);

    // Figures for the window, tests and the benchmark.
    std::size_t ServedConnections() const { return m_served.load(); }
    uint64_t FramesAcknowledged() const { return m_framesAcknowledged.load(); }
    uint64_t FramesQueued() const { return m_framesQueued.load(); }
    uint64_t FramesLogged() const { return m_writer.Logged(); }
    // Connections taken and closed at once because no descriptor was left for them (UI thread).
    uint64_t Refused() const;
    LogHealth Log() const { return m_writer.Health(); }

private:
    struct Connection;
    struct Loop;

    bool StartLoops();
    void Take(plat::AcceptedPeer& peer);
    void HandOverTaken();
    void Adopt(Loop& loop, int fd, socket_info info);
    void OnReceive(Connection& connection, const char* bytes, std::size_t size);
    void OnLogged(LogRound& round);
    void Answer(Connection& connection, const LogRound::Read& outcome);
    void Show(FrameBatch& frames);
    void End(Connection& connection);
    void SetReading(Connection& connection, bool on);
    void Watch(Connection& connection);

    std::function<void()> m_onFramesQueued;
    std::function<void()> m_onClientAccepted;
    std::function<void(const std::string&)> m_onNotice;
    std::function<std::time_t()> m_clock;
    std::string m_bindAddress;
    std::size_t m_frameLimit;
    unsigned m_loopCount;
    std::atomic<bool> m_hexDisplay{false};

    std::vector<std::unique_ptr<Loop>> m_loops;
    std::size_t m_nextLoop = 0; // the accepting loop's round robin
    WorkerSet m_loopThreads;
    WorkerSet m_writerThread;
    FrameLogWriter m_writer;
    std::shared_ptr<plat::StreamListener> m_listener; // UI thread; the first loop accepts on it
    std::shared_ptr<plat::StreamAcceptor> m_acceptor; // UI thread's handle of the first loop's
    uint64_t m_refusedBefore = 0;                     // by the acceptors of earlier listening
    std::atomic<bool> m_listening{false};
    std::atomic<bool> m_clientConnected{false};

    mutable std::mutex m_listMutex;
    std::list<std::shared_ptr<Connection>> m_clientList; // accept order

    std::shared_ptr<ShowQueue> m_shownQueue; // shared with the window, which gives batches back

    std::atomic<std::size_t> m_served{0};
    std::atomic<uint64_t> m_framesQueued{0};
    std::atomic<uint64_t> m_framesAcknowledged{0};
};

} // namespace centre
