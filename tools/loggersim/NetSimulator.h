// Runs any number of simulated network loggers. Each logger may
//  - send live or batch frames to a passive client over TCP (one connection per logger, made
//    again after a loss) or UDP, at its upload interval or on UploadNow(), taking the "@888"
//    answers and any request that follows them on the same connection;
//  - listen on a TCP port of its own for polls: "#STATUS#", "#REDEEM" record requests and relay
//    commands, acknowledged by the client with "@888".
// Events (one line each, prefixed with the device ID) go to the event sink, from worker threads
// but never two at once. Start() once; Stop() (or the destructor) wakes and joins every thread.
#pragma once

#include "tools/loggersim/NetLogger.h"
#include "tools/loggersim/NetTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {
class TcpConnection;
class UdpSocket;
} // namespace plat

namespace loggersim {

class NetSimulator {
public:
    using EventSink = std::function<void(const std::string& line)>;
    using Clock = std::function<FrameTime()>;

    explicit NetSimulator(std::vector<NetLogger> loggers = {});
    ~NetSimulator();
    NetSimulator(const NetSimulator&) = delete;
    NetSimulator& operator=(const NetSimulator&) = delete;

    // Before Start().
    void AddLogger(const NetLogger& logger);
    void SetEventSink(EventSink sink);
    void SetClock(Clock clock); // time stamped into frames; local time by default

    // Checks the settings, opens every poll port and starts the threads. False (with the reason
    // in `error`) when a setting is wrong, two loggers share an ID or a port cannot be opened;
    // nothing is left running then.
    bool Start(std::string* error = nullptr);
    void Stop();
    bool Running() const { return m_running.load(); }

    // The poll port a listening logger has bound (0 for another logger or before Start()).
    uint16_t ListenPort(const std::string& deviceId) const;
    // Ask for an upload now, whatever the interval.
    void UploadNow(const std::string& deviceId);

    void SetFault(const std::string& deviceId, NetFault fault);
    void SetReading(const std::string& deviceId, const LoggerReading& reading);
    void SetRecords(const std::string& deviceId, const std::vector<StoredRecord>& records);
    std::string RelayStates(const std::string& deviceId) const;

    NetLoggerStats Stats(const std::string& deviceId) const;
    NetLoggerStats TotalStats() const;
    // Waits until `done` holds for the logger's counters; false after timeoutMs.
    bool WaitFor(const std::string& deviceId, const std::function<bool(const NetLoggerStats&)>& done,
                 int timeoutMs = 5000) const;

private:
    struct Logger;
    struct Link;

    Logger* Find(const std::string& deviceId) const;
    void Emit(const Logger& logger, const std::string& text);
    void Count(Logger& logger, const std::function<void(NetLoggerStats&)>& change);
    bool Pause(int ms);
    bool Track(plat::TcpConnection* connection);
    bool Track(plat::UdpSocket* socket);
    void Untrack(plat::TcpConnection* connection);
    void Untrack(plat::UdpSocket* socket);

    void PushTcp(Logger& logger);
    void PushUdp(Logger& logger);
    void AcceptPolls(Logger& logger);
    void ServeConnection(Logger& logger, std::shared_ptr<Link> link, bool passiveSide);
    void HandleIncoming(Logger& logger, const std::string& text,
                        const std::function<bool(const std::string&)>& send, std::mutex* sendMutex);
    // Sends `text` shaped by the logger's fault: 1 sent, 0 withheld by the fault, -1 failed.
    int SendShaped(Logger& logger, const std::string& text, bool isAnswer,
                   const std::function<bool(const std::string&)>& send);
    bool WaitForUpload(Logger& logger, bool& first);

    std::vector<std::unique_ptr<Logger>> m_loggers;
    EventSink m_sink;
    Clock m_clock;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    bool m_started = false;

    mutable std::mutex m_eventMutex;
    mutable std::mutex m_statsMutex;
    mutable std::condition_variable m_statsChanged;
    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;

    std::mutex m_trackMutex;
    std::vector<plat::TcpConnection*> m_connections;
    std::vector<plat::UdpSocket*> m_udpSockets;
};

} // namespace loggersim
