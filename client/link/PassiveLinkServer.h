// The passive link on one event loop: the TCP listener with its logger connections, or the UDP
// socket. The frames of every read (every datagram) are joined on the loop and kept for the
// window in batches (FrameBatches), then the read is answered "@888": a frame is answered only
// once it is kept. The window is told once that batches wait, takes them one a turn and parses
// their records on its own thread, while the loop goes on receiving, answering and filling the
// next batch. A TCP connection is not read again until the window has taken what it sent before
// (a logger's next frame waits as it would for the window to take the one before); UDP datagrams
// are read on while the window parses, up to the room of the batches, and answered on the loop
// while it keeps up, by two threads of their own once datagrams wait (a reply costs several
// receives). When the window holds all the room, the loop reads nothing more until it gives a
// batch back: datagrams wait meanwhile in the receive buffer, and those it has no room for are
// lost there, counted and told (SetOnTrouble). Connections are watched edge-triggered, so
// holding one back and letting it go costs no system call.
#pragma once

#include "client/link/DeviceFrame.h"
#include "client/link/FrameBatches.h"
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
class ReplySender;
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
        // What the loop may keep for the window: `batches` of `batchBytes` each.
        std::size_t batches = 4;
        std::size_t batchBytes = 1024 * 1024;
        // Asked of the system for the UDP socket, for bursts of thousands of loggers (Linux
        // grants twice this, its own bookkeeping included).
        int receiveBuffer = 4 * 1024 * 1024;
        // Threads that send the UDP link's answers when datagrams wait, so that the loop goes on
        // receiving.
        std::size_t answerThreads = 2;
    };
    using Records = std::vector<tagdatastruct>;
    // Parses one received text, handing each record to the sink.
    using Parse = std::function<void(std::string_view text, const RecordSink& sink)>;

    PassiveLinkServer(Setup setup, Parse parse);
    ~PassiveLinkServer();
    PassiveLinkServer(const PassiveLinkServer&) = delete;
    PassiveLinkServer& operator=(const PassiveLinkServer&) = delete;

    // Set before Run. Tells the window that batches wait for it, once until it has taken them
    // all; runs on the loop's thread (or the window's, when it leaves batches for its next
    // turn) and must not wait for the window. Unset: frames are dropped.
    void SetOnBatches(std::function<void()> onBatches) { m_onBatches = std::move(onBatches); }
    // On the loop's thread: true while the link is in trouble (TCP: accepting has failed for a
    // while, loggers are being refused; UDP: datagrams were lost in the receive buffer within
    // the last second, told again every quarter of a second while more are lost), false once
    // it is over.
    void SetOnTrouble(std::function<void(bool failing)> onTrouble) { m_onTrouble = std::move(onTrouble); }

    // The loop's thread: binds the socket. CreateFailed when no socket (or loop) can be made,
    // the bind failures otherwise.
    plat::NetStatus Bind();
    uint16_t BoundPort() const { return m_boundPort.load(); }
    // The loop's thread: serves until Stop, hands on what it read last, closes every socket.
    void Run();
    // Any thread.
    void Stop();

    // The window's thread: parses up to `most` waiting batches, oldest first, and hands their
    // records to `take` in lists of at most RecordsAtOnce (none for a batch without records),
    // then gives the batches back: the loop reads again from the connections whose frames they
    // held. Batches left waiting are told of again (SetOnBatches). Returns the batches taken.
    std::size_t TakeBatches(const std::function<void(const Records&)>& take, std::size_t most = SIZE_MAX);
    static constexpr std::size_t RecordsAtOnce = 512;

    bool Udp() const { return m_setup.udp; }
    std::size_t Sessions() const { return m_sessionCount.load(); }
    // Loggers taken and closed at once because no descriptor was left for them.
    uint64_t Refused() const { return m_refused.load(); }
    // Datagrams the system dropped because the receive buffer was full (seen every tick).
    uint64_t LostDatagrams() const { return m_lost.load(); }
    // The UDP receive buffer the system granted.
    int ReceiveBuffer() const { return m_receiveBuffer.load(); }
    const FrameBatches& Batches() const { return m_batches; }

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
    void Keep(const FrameJoiner::Result& found);
    // Room for `bytes` in the batch being filled, handing it over and opening the next when it
    // lacks it; false when the window holds every batch.
    bool MakeRoom(std::size_t bytes);
    void WaitForRoom(Session& session);
    void End(Session& session);
    void Watch(Session& session);
    void HandOver(bool always);
    void FlushRecords();
    void Release(uint64_t upTo);
    void PauseDatagrams(bool paused);
    void NoteLosses(Clock::time_point now);
    void Tick();

    // The connections whose frames a batch handed over holds, kept back from reading until the
    // window has taken it.
    struct Held {
        uint64_t number;
        std::vector<std::shared_ptr<Session>> sessions;
    };

    Setup m_setup;
    Parse m_parse;
    FrameBatches m_batches;
    // The window's thread alone uses these four: the records of the batch being taken.
    RecordSink m_sink;
    Records m_records;
    std::size_t m_recordsUsed = 0;
    const std::function<void(const Records&)>* m_take = nullptr;
    std::function<void()> m_onBatches;
    std::function<void(bool)> m_onTrouble;
    std::unique_ptr<plat::EventLoop> m_loop;
    std::atomic<uint16_t> m_boundPort{0};
    std::atomic<uint64_t> m_refused{0};
    std::atomic<uint64_t> m_lost{0};
    std::atomic<int> m_receiveBuffer{0};

    // The loop's thread alone uses the members below.
    std::shared_ptr<plat::StreamListener> m_listener;
    std::shared_ptr<plat::StreamAcceptor> m_acceptor;
    std::unique_ptr<plat::UdpSocket> m_udp;
    std::unique_ptr<plat::ReplySender> m_answers; // ends before the socket it sends through
    std::unique_ptr<plat::DatagramBatch> m_datagrams;
    std::unique_ptr<Datagrams> m_udpHandler;
    std::unordered_map<Session*, std::shared_ptr<Session>> m_sessions;
    std::atomic<std::size_t> m_sessionCount{0};
    std::vector<char> m_buffer;
    FrameJoiner::Result m_found; // a read's frames; kept so a read allocates no list
    bool m_troubleShown = false; // told of refused loggers, or of lost datagrams
    std::vector<std::shared_ptr<Session>> m_fillingSessions; // whose frames the batch being filled holds
    std::vector<std::shared_ptr<Session>> m_waitingRoom;     // readable, but no room was left
    std::deque<Held> m_held;                                 // oldest first
    bool m_datagramsPaused = false;                          // no EPOLLIN on the UDP socket
    uint32_t m_dropsSeen = 0;                                // the system's count, as last read
    Clock::time_point m_lastLoss{};
    Clock::time_point m_lossTold{};
    bool m_lossUntold = false; // lost since the count was last told
};
