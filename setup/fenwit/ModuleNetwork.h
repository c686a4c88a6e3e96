// The network path of FenwitTool: module discovery over UDP, the configuration packets that switch
// a module's role, the query of the logger behind each module over TCP, and the command session of
// one batch command. It runs on network threads; it has no way in from the user interface.
#pragma once

#include "setup/common/NetDeviceRecord.h"

#include <cstdint>
#include <string>

class CMysocket;
class StopSignal;
namespace plat {
class Window;
}

// Where the packets go and come from: port 1500 and the limited broadcast address on a network;
// tests play the modules on loopback ports of their own.
struct ModuleNetworkConfig {
    std::string broadcastAddress = "255.255.255.255";
    uint16_t modulePort = 1500; // probes and configuration packets go here
    uint16_t listenPort = 1500; // the modules' answers come here
    std::string localAddress;   // the computer's address; empty: its first network address
    int replyWaitMs = 2000;     // discovery ends after this long without an answer
    int switchWaitMs = 100;     // after each configuration packet
    int settleWaitMs = 500;     // after switching the modules, before querying them
    int queryPauseMs = 50;
};
extern ModuleNetworkConfig g_ModuleNetwork;

// The configuration packet (80 hex digits) sent as one datagram to the broadcast address.
bool BroadcastConfigPacket(CMysocket& socket, const std::string& hex);
// Finds the modules: the probe broadcast, then every answer until none comes for a while. Each
// module found is stored in g_NetDevices and the socket's window is told (WM_TRANSPORT_NOTIFY 3).
// False when the answers' port cannot be bound ("Broadcast Port is occupied!").
bool DiscoverNetDevices(CMysocket& socket, StopSignal& stop);
// Sends the module its configuration with `workModeText` and keeps the record so.
void SwitchModuleMode(CMysocket& socket, NetDeviceRecord record, const std::string& workModeText);
// The role a module is given back after a query: the one it reported.
std::string ReportedWorkMode(const NetDeviceRecord& record);
// Every module found: to TCP server, the logger behind each one asked for its identity and
// profile (modules of another network than the computer's are left out), then back to its role.
void QueryNetDevices(CMysocket& socket, StopSignal& stop);
// The same for the module `mac` alone; false when it is not known. `record` receives it.
bool RequeryNetDevices(CMysocket& socket, StopSignal& stop, const std::string& mac, NetDeviceRecord& record);

// One batch command over its own TCP connection to the current device's module.
struct TcpCommandSession {
    std::string moduleAddress;
    int modulePort = 0;
    std::string idText;
    std::string command;
};
// Tells `window` the reply (WM_TRANSPORT_NOTIFY 2) or that none came (5, with why).
void RunTcpCommandSession(const TcpCommandSession& session, plat::Window* window, StopSignal& stop);
