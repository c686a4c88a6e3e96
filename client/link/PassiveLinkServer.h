// The passive link on one event loop: the TCP listener with its logger connections, or the UDP
// socket. Every read (every datagram) is answered "@888" at once and its frames joined on the
// loop; the frames of each round wait in one batch for the window, which is told once, takes
// every waiting batch when it gets to it and parses their records on its own thread. The loop goes on serving
// the other connections, but reads no more from a connection (or the UDP socket) until the window has taken
// what it sent before: a logger's next frame waits as it would for the window to take the one before, and UDP
// datagrams wait meanwhile in a receive buffer sized for bursts. Connections are watched edge-triggered, so
// holding one back and letting it go costs no system call.
#pragma once

#include "client/link/DeviceFrame.h"
#include "platform/net/NetStatus.h"
#include "shared/protocol/FrameJoiner.h"
#include "shared/protocol/tagdatastruct.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {
class DatagramBatch;
class EventLoop;
class StreamAcceptor;
class StreamListener;
class UdpSocket;
struct AcceptedPeer;
} // namespace plat

class PassiveLinkServer {
public:
    struct Setup {
        bool udp = false;
        std::string address; // empty: every interface
        uint16_t port = 0;
        int receiveTimeoutMs = 5000; // seventeen of them without a byte end a connection
    };
    using Records = std::vector<tagdatastruct>;
    using Texts = std::vector<std::string>;
    // Parses one received text, handing each record to the sink.
    using Parse = std::function<void(std::string_view text, const RecordSink& sink)>;

    PassiveLinkServer(Setup setup, Parse parse);
    ~PassiveLinkServer();
    PassiveLinkServer(const PassiveLinkServer&) = delete;
    PassiveLinkServer& operator=(const PassiveLinkServer&) = delete;

    // Set before Run; both run on the loop's thread. Tells the window that batches wait for it,
    // once until it takes them; it must not wait for the window. Unset: frames are dropped.
    void SetOnBatches(std::function<void()> onBatches) { m_onBatches = std::move(onBatches); }
    // Accepting has failed for a while (true: loggers are being refused), or works again.
    void SetOnAcceptTrouble(std::function<void(bool failing)> onTrouble) {
        m_onTrouble = std::move(onTrouble);
    }

    // The loop's thread: binds the socket. CreateFailed when no socket (or loop) can be made,
    // the bind failures otherwise.
    plat::NetStatus Bind();
    uint16_t BoundPort() const { return m_boundPort.load(); }
    // The loop's thread: serves until Stop, hands on what it read last, closes every socket.
    void Run();
    // Any thread.
    void Stop();

    // The window's thread: parses every waiting batch and hands its records to `take`, oldest
    // first (a batch without records is not handed on), then lets the loop read again from the
    // connections whose frames they held. Returns the batches taken.
    std::size_t TakeBatches(const std::function<void(const Records&)>& take);

    std::size_t Sessions() const { return m_sessionCount.load(); }
    // Loggers taken and closed at once because no descriptor was left for them.
    uint64_t Refused() const { return m_refused.load(); }

private:
    struct Session;
    class Datagrams;
    using Clock = std::chrono::steady_clock;

    void Adopt(plat::AcceptedPeer& peer);
    void OnSession(Session& session, uint32_t events);
    void ReadOn(Session& session);
    void OnDatagrams();
    void ReadDatagrams();
    void Parsed(std::string_view text);
    void Keep(std::string_view frame);
    void End(Session& session);
    void Watch(Session& session);
    void HandOver();
    void Release(uint64_t upTo);
    void PauseDatagrams(bool paused);
    void Tick();

    struct Batch {
        uint64_t number;
        Texts texts; // the frames, the first `count` of them
        std::size_t count;
    };
    // What a batch not yet taken holds back from reading.
    struct Held {
        uint64_t number;
        std::vector<std::shared_ptr<Session>> sessions;
        bool datagrams;
    };

    Setup m_setup;
    Parse m_parse;
    // The window's thread alone uses these three: the records of the batch being taken.
    RecordSink m_sink;
    Records m_records;
    std::size_t m_recordsUsed = 0;
    std::function<void()> m_onBatches;
    std::function<void(bool)> m_onTrouble;
    std::unique_ptr<plat::EventLoop> m_loop;
    std::atomic<uint16_t> m_boundPort{0};
    std::atomic<uint64_t> m_refused{0};

    // The loop's thread alone uses the members below, up to the slot.
    std::shared_ptr<plat::StreamListener> m_listener;
    std::shared_ptr<plat::StreamAcceptor> m_acceptor;
    std::unique_ptr<plat::UdpSocket> m_udp;
    std::unique_ptr<plat::DatagramBatch> m_datagrams;
    std::unique_ptr<Datagrams> m_udpHandler;
    std::unordered_map<Session*, std::shared_ptr<Session>> m_sessions;
    std::atomic<std::size_t> m_sessionCount{0};
    std::vector<char> m_buffer;
    FrameJoiner::Result m_found; // a read's frames; kept so a read allocates no list
    bool m_troubleShown = false;
    Texts m_pending; // this round's frames are its first m_used; the rest are kept for reuse
    std::size_t m_used = 0;
    std::vector<std::shared_ptr<Session>> m_roundSessions; // those that gave them
    bool m_roundDatagrams = false;
    std::deque<Held> m_held; // oldest first
    uint64_t m_batchesMade = 0;
    bool m_datagramsHeld = false;
    bool m_datagramsWatched = true; // EPOLLIN on the UDP socket

    std::mutex m_readyMutex; // guards the three below, shared with the window's thread
    std::deque<Batch> m_ready;
    std::vector<Texts> m_spare; // lists the window has taken, kept for reuse
    bool m_told = false;        // the window was told and has not taken them yet
};
