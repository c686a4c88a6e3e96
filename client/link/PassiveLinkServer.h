// The passive link on one event loop: the TCP listener with its logger connections, or the UDP
// socket. Every read (every datagram) is answered "@888" at once and its frames are parsed on
// the loop; the records of each round go to the window in one batch, handed over synchronously,
// so the loop reads nothing more until the window has taken what was read before: a logger's
// next frame waits as it would for the window to take the one before. Meanwhile UDP datagrams
// wait in a receive buffer sized for bursts.
#pragma once

#include "client/link/DeviceFrame.h"
#include "client/records/tagdatastruct.h"
#include "platform/net/NetStatus.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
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
    // Parses one received text, handing each record to the sink.
    using Parse = std::function<void(std::string_view text, const RecordSink& sink)>;

    PassiveLinkServer(Setup setup, Parse parse);
    ~PassiveLinkServer();
    PassiveLinkServer(const PassiveLinkServer&) = delete;
    PassiveLinkServer& operator=(const PassiveLinkServer&) = delete;

    // Set before Run; both run on the loop's thread. Hands one round's records to the window and
    // returns once it has taken them.
    void SetDeliver(std::function<void(const Records&)> deliver) { m_deliver = std::move(deliver); }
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

    std::size_t Sessions() const { return m_sessionCount.load(); }
    // Loggers taken and closed at once because no descriptor was left for them.
    uint64_t Refused() const { return m_refused.load(); }

private:
    struct Session;
    class Datagrams;
    using Clock = std::chrono::steady_clock;

    void Adopt(plat::AcceptedPeer& peer);
    void OnSession(Session& session, uint32_t events);
    void OnDatagrams();
    void Parsed(std::string_view text);
    void End(Session& session);
    void Watch(Session& session);
    void HandOver();
    void Tick();

    Setup m_setup;
    Parse m_parse;
    RecordSink m_sink;
    std::function<void(const Records&)> m_deliver;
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
    std::string m_text; // what was read, as the joiner takes it; kept so a read allocates nothing
    bool m_troubleShown = false;
    Records m_pending; // the records of this round
};
