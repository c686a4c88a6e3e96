/*
 * Plays the network side of the modules with one UDP thread and, for each module in role 3, one
 * TCP thread. Run sorts datagrams into probes, which Answer replies to, and 40-byte packets, from
 * which Configure changes roles. SetServer starts or ends a module's TCP thread to match its role,
 * and Serve passes that thread's commands to the logger. m_mutex guards the module data and
 * counters, m_serverMutex the switching; a server must not be switched while m_mutex is held,
 * because the thread being joined may be waiting for it.
 */
#include "tools/loggersim/FenwitModuleNetwork.h"

#include "tools/loggersim/FenwitSerialLogger.h"

#include <cstdio>
#include <cstdlib>

namespace loggersim {

namespace {

constexpr const char* Probe = "1234567890123456789012345678901234567890";

void PutAddress(std::string& out, const std::string& address) {
    unsigned octets[4] = {0, 0, 0, 0};
    std::sscanf(address.c_str(), "%u.%u.%u.%u", &octets[0], &octets[1], &octets[2], &octets[3]);
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>(octets[i] & 0xFF);
}

// Low byte first: 6002 is 0x1772 and goes out as 0x72, 0x17.
void PutPort(std::string& out, unsigned port) {
    out += static_cast<char>(port & 0xFF);
    out += static_cast<char>((port >> 8) & 0xFF);
}

std::string MacBytes(const std::string& mac) {
    std::string bytes;
    // Steps by three to pass over the separators, so the 17 characters of a MAC give six bytes.
    for (std::size_t i = 0; i + 1 < mac.size(); i += 3)
        bytes += static_cast<char>(std::strtoul(mac.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

// Gives upper-case digits, so a module's key must be written in upper case to match in Configure.
std::string HexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

} // namespace

// `listener` doubles as the on/off state of the server: it is set exactly while the module is
// serving. `server` must be joined before an Entry is destroyed, since destroying a joinable
// std::thread ends the program.
struct FenwitModuleNetwork::Entry {
    Module module;
    uint16_t tcpPort = 0;
    std::unique_ptr<plat::TcpListener> listener;
    std::thread server;
    std::vector<std::string> commands;
};

FenwitModuleNetwork::FenwitModuleNetwork() = default;

FenwitModuleNetwork::~FenwitModuleNetwork() {
    Stop();
}

uint16_t FenwitModuleNetwork::Start(uint16_t replyPort, uint16_t port) {
    m_replyPort = replyPort;
    // The timeout brings Run back to its loop condition even when no datagram comes.
    m_socket.SetReceiveTimeout(200);
    if (m_socket.Bind("127.0.0.1", port) != plat::NetStatus::Ok)
        return 0;
    m_port = m_socket.LocalPort();
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return m_port;
}

void FenwitModuleNetwork::Stop() {
    m_stop = true;
    m_socket.Stop();
    // The UDP thread is joined before the servers are switched off; otherwise a late configuration
    // packet could turn one on again.
    if (m_thread.joinable())
        m_thread.join();
    // Only the pointers are gathered under the lock. They stay good after it because the vector
    // owns each Entry through a unique_ptr and nothing removes entries.
    std::vector<Entry*> entries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_modules)
            entries.push_back(entry.get());
    }
    for (Entry* entry : entries)
        SetServer(*entry, false);
}

int FenwitModuleNetwork::AddModule(const Module& module) {
    auto entry = std::make_unique<Entry>();
    entry->module = module;
    // The module's TCP port stays the same whatever its role; it is had once here.
    plat::TcpListener probe;
    // Port 0 lets the system pick a free port. The number is kept and the listener closed, so that
    // SetServer can listen on the same port each time the module becomes a server.
    if (probe.Listen(module.address, 0) != plat::NetStatus::Ok)
        return -1;
    entry->tcpPort = probe.LocalPort();
    probe.Close();
    Entry* added = entry.get();
    int index;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_modules.push_back(std::move(entry));
        index = static_cast<int>(m_modules.size()) - 1;
    }
    SetServer(*added, module.workMode == 3);
    return index;
}

int FenwitModuleNetwork::WorkMode(int index) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modules.at(static_cast<std::size_t>(index))->module.workMode;
}

uint16_t FenwitModuleNetwork::TcpPort(int index) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modules.at(static_cast<std::size_t>(index))->tcpPort;
}

std::vector<std::string> FenwitModuleNetwork::Commands(int index) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modules.at(static_cast<std::size_t>(index))->commands;
}

int FenwitModuleNetwork::ConfigurationPackets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_configurations;
}

int FenwitModuleNetwork::ProbesAnswered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_probes;
}

void FenwitModuleNetwork::Run() {
    std::string datagram, from;
    uint16_t fromPort = 0;
    while (!m_stop) {
        const plat::NetStatus status = m_socket.ReceiveFrom(datagram, from, fromPort, 128);
        if (status == plat::NetStatus::Stopped)
            return;
        if (status != plat::NetStatus::Ok)
            continue;
        // The probe is itself 40 bytes long, so it has to be compared before the length test or it
        // would be taken for a configuration packet.
        if (datagram == Probe)
            Answer(from);
        else if (datagram.size() == 40)
            Configure(datagram);
    }
}

// Builds one description for each module under the lock and sends them after it is released. With
// a six-byte MAC a description is 35 bytes.
void FenwitModuleNetwork::Answer(const std::string& prober) {
    std::vector<std::pair<std::string, std::string>> replies; // from, bytes
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_modules) {
            const Module& m = entry->module;
            std::string bytes = MacBytes(m.mac);
            bytes += '\x01';                   // module byte
            PutAddress(bytes, "192.168.1.11"); // second address
            PutPort(bytes, 6002);
            PutAddress(bytes, m.reportedAddress.empty() ? m.address : m.reportedAddress);
            PutPort(bytes, entry->tcpPort);
            PutAddress(bytes, "192.168.1.1"); // third address
            bytes += static_cast<char>(m.workMode);
            // The length is given because the text holds a zero byte, which would otherwise end
            // it. 9600 is 0x2580, again low byte first.
            bytes += std::string("\x80\x25\x00", 3); // 9600 baud
            bytes += '\x03';
            bytes += std::string("\x00\x00\x00", 3);
            PutAddress(bytes, "255.255.255.0"); // fourth address
            replies.push_back({m.address, bytes});
            ++m_probes;
        }
    }
    for (const auto& [address, bytes] : replies) {
        plat::UdpSocket reply;
        // Binding to the module's own address makes the reply come from there, even when the bytes
        // report another address.
        if (reply.Bind(address, 0) == plat::NetStatus::Ok)
            reply.SendTo(bytes, prober, m_replyPort);
    }
}

void FenwitModuleNetwork::Configure(const std::string& packet) {
    std::vector<std::pair<Entry*, bool>> switches;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counts each 40-byte packet, whether or not it fits a module.
        ++m_configurations;
        for (auto& entry : m_modules) {
            Module& m = entry->module;
            // Bytes 0-5 must be the module's MAC and bytes 6-11 its key; byte 28 then holds the
            // new role.
            if (packet.substr(0, 6) != MacBytes(m.mac) || HexOf(packet.substr(6, 6)) != m.key ||
                m.ignoreConfiguration)
                continue;
            const int mode = static_cast<unsigned char>(packet[28]);
            if (mode > 3)
                continue;
            m.workMode = mode;
            switches.push_back({entry.get(), mode == 3});
        }
    }
    // Outside the lock: a session being served takes it.
    for (const auto& [entry, server] : switches)
        SetServer(*entry, server);
}

void FenwitModuleNetwork::SetServer(Entry& entry, bool on) {
    std::lock_guard<std::mutex> lock(m_serverMutex);
    // Asking for the state the server already has does nothing, so a repeated packet does not
    // break running sessions.
    if (on == (entry.listener != nullptr))
        return;
    if (!on) {
        // The order matters: Stop makes the thread leave Serve, join waits for that, and only then
        // may the listener go, as Serve uses it through a plain pointer.
        entry.listener->Stop();
        if (entry.server.joinable())
            entry.server.join();
        entry.listener.reset();
        return;
    }
    entry.listener = std::make_unique<plat::TcpListener>();
    // When the port cannot be had the listener is dropped again, so the entry counts as off and a
    // later call may retry.
    if (entry.listener->Listen(entry.module.address, entry.tcpPort) != plat::NetStatus::Ok) {
        entry.listener.reset();
        return;
    }
    entry.server = std::thread([this, e = &entry] { Serve(e); });
}

void FenwitModuleNetwork::Serve(Entry* entry) {
    plat::TcpListener* listener = entry->listener.get();
    while (true) {
        plat::NetStatus status;
        std::unique_ptr<plat::TcpConnection> connection = listener->Accept(&status);
        if (!connection)
            return; // stopped
        connection->SetReceiveTimeout(1000);
        std::string command;
        int idle = 0;
        // Serves one connection at a time. A receive timeout leads back to this test, so a stop is
        // noticed even while the client is silent.
        while (idle < 5 && !listener->Stopped()) {
            const plat::NetStatus got = connection->Receive(command, 4096);
            if (got == plat::NetStatus::TimedOut) {
                ++idle;
                continue;
            }
            if (got != plat::NetStatus::Ok)
                break;
            std::string answer;
            bool push = false;
            FenwitSerialLogger* logger = nullptr;
            {
                // The lock covers only the record of the command and the copying of the flags; the
                // logger is called without it.
                std::lock_guard<std::mutex> lock(m_mutex);
                entry->commands.push_back(command);
                logger = entry->module.logger;
                push = entry->module.pushLiveFrame;
            }
            if (!logger)
                continue;
            if (push) {
                connection->Send(logger->StatusFrame());
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            answer = logger->AnswerCommand(command);
            if (!answer.empty())
                connection->Send(answer);
        }
    }
}

} // namespace loggersim
