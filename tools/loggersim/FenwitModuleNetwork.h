// The network side of Fenwit loggers' modules: answers the setup tool's discovery probe on one
// UDP port with each module's description, takes configuration packets that switch a module's
// role, and while a module is a TCP server passes the commands of its TCP sessions to the logger
// behind it. Each module has a loopback address of its own (127.0.0.N), as modules on a network
// have addresses of their own.
#pragma once

#include "platform/net/TcpListener.h"
#include "platform/net/UdpSocket.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loggersim {

class FenwitSerialLogger;

class FenwitModuleNetwork {
public:
    struct Module {
        std::string mac = "00:1A:2B:00:00:01";
        std::string address = "127.0.0.2";    // what the module answers from and reports
        int workMode = 1;                     // 0 UDP Client, 1 TCP Client, 2 UDP Server, 3 TCP Server
        std::string key = "323739353830";     // the access field a configuration packet must carry
        FenwitSerialLogger* logger = nullptr; // answers the commands; not owned
        // Faults.
        bool ignoreConfiguration = false; // keeps its role whatever it is sent
        bool pushLiveFrame = false;       // a status frame goes out before every answer
        std::string reportedAddress;      // reports this address instead of its own
    };

    FenwitModuleNetwork();
    ~FenwitModuleNetwork();
    FenwitModuleNetwork(const FenwitModuleNetwork&) = delete;
    FenwitModuleNetwork& operator=(const FenwitModuleNetwork&) = delete;

    // Listens for probes and configuration packets on 127.0.0.1 (port 0: one the system chooses);
    // answers go to `replyPort` of the prober. Returns the port, 0 on failure.
    uint16_t Start(uint16_t replyPort, uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return m_port; }

    // Adds a module (before or after Start); returns its index, -1 when its TCP port cannot be had.
    int AddModule(const Module& module);
    int WorkMode(int index) const;
    uint16_t TcpPort(int index) const;
    std::vector<std::string> Commands(int index) const; // what its TCP sessions brought
    int ConfigurationPackets() const;
    int ProbesAnswered() const;

private:
    struct Entry;
    void Run();
    void Answer(const std::string& prober);
    void Configure(const std::string& packet);
    void SetServer(Entry& entry, bool on);
    void Serve(Entry* entry);

    plat::UdpSocket m_socket;
    uint16_t m_port = 0;
    uint16_t m_replyPort = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::mutex m_serverMutex; // turns the modules' TCP servers on and off
    std::vector<std::unique_ptr<Entry>> m_modules;
    int m_configurations = 0;
    int m_probes = 0;
};

} // namespace loggersim
