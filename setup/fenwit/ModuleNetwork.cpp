/*
 * Finds the network modules by UDP broadcast, switches their role with configuration packets and
 * talks over TCP to the logger behind them. Records pass through g_NetDevices: discovery stores
 * them, and a query works on copies, stores the answers and then notifies the window. A query
 * depends on its order: switch to TCP server, connect and ask, then switch back to the reported
 * role. The sockets that wait for answers register with the StopSignal, so that a stop can end the
 * wait.
 */
#include "setup/fenwit/ModuleNetwork.h"

#include "platform/net/LocalAddresses.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/UdpSocket.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Window.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/IdentityReply.h"
#include "setup/common/ModulePacket.h"
#include "setup/common/SetupMessages.h"
#include "setup/fenwit/CMysocket.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"
#include "setup/fenwit/NetDevices.h"
#include "setup/fenwit/StopSignal.h"

#include <chrono>
#include <thread>

ModuleNetworkConfig g_ModuleNetwork;

namespace {

// Sleeps in slices of at most 10 ms so that a stop is noticed between them; 25 ms is slept as 10,
// 10 and 5.
void Pause(int ms, StopSignal& stop) {
    for (int waited = 0; waited < ms && !stop.Stopped(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, ms - waited)));
}

// Drops the last part of a dotted address: "a.b.c.d" gives "a.b.c". QueryNetDevices compares these
// texts to tell whether a module is on the computer's network.
std::string Prefix(const std::string& address) {
    const std::size_t dot = address.rfind('.');
    return dot == std::string::npos ? address : address.substr(0, dot);
}

std::string ComputerAddress() {
    if (!g_ModuleNetwork.localAddress.empty())
        return g_ModuleNetwork.localAddress;
    // Without any address the result is empty, and its prefix then matches no module that has a
    // dotted address.
    const std::vector<std::string> addresses = plat::LocalIPv4Addresses();
    return addresses.empty() ? std::string() : addresses.front();
}

void Notify(plat::Window* window, int code, const std::string& text = std::string()) {
    if (window)
        window->SendMessage(WM_TRANSPORT_NOTIFY, static_cast<plat::WPARAM>(code), TextParam(text));
}

// One enquiry over the open connection: its answer when it is a whole group of `head`.
std::string Ask(plat::TcpConnection& connection, const std::string& command, const char* head) {
    if (connection.Send(command) != plat::NetStatus::Ok)
        return std::string();
    std::string answer;
    if (connection.Receive(answer, 1024) != plat::NetStatus::Ok)
        return std::string();
    // Five characters of head, at least one more and the closing '#' make 7 the shortest answer
    // taken. Anything else is returned as empty, the same as a failed send or receive.
    const bool whole = answer.size() >= 7 && answer.compare(0, 5, head) == 0 && answer.back() == '#';
    return whole ? answer : std::string();
}

// Asks the logger behind the module for its identity and profile. False when no connection came.
bool QueryModule(NetDeviceRecord& module, StopSignal& stop, int pauseMs) {
    plat::TcpConnection connection;
    // Declared after the connection and so destroyed before it: the wake is unregistered while the
    // connection it refers to still exists.
    StopSignal::Registration wake(stop, [&connection] { connection.Stop(); });
    connection.SetReceiveTimeout(5000);
    Pause(pauseMs, stop);
    if (connection.Connect(module.moduleAddress, static_cast<uint16_t>(std::atoi(module.modulePort.c_str())),
                           5000) != plat::NetStatus::Ok)
        return false;
    Pause(pauseMs, stop);
    const std::string& enquiry = CSetupCodes::EnquiryCode();
    const std::string group1 = Ask(connection, enquiry + "#CHEACK1#", "#STC1");
    Pause(pauseMs, stop);
    const std::string group3 = Ask(connection, enquiry + "#CHEACK3#", "#STC3");
    connection.Close();
    char model = 0; // unknown without a group-1 answer
    LoggerIdentity identity;
    if (ReadIdentityReply(group1, identity) && identity.whole) {
        module.deviceId = identity.deviceId;
        module.enquiryPassword = identity.enquiryPassword;
        module.setupPassword = identity.setupPassword;
        model = identity.modelCode;
    }
    if (group3.find("#STC3:") != std::string::npos) {
        // Over the network a profile counts only for the model it belongs to.
        const int profile = RecogniseProfile(group3);
        // Profile 1 needs model '0' and profile 4 needs model '1'. When the identity did not come,
        // model is still 0, which equals neither character, so the profile becomes ProfileInvalid.
        const bool fits =
            (profile >= 0 && profile <= 2 && model == '0') || (profile >= 3 && profile <= 5 && model == '1');
        module.profile = fits ? profile : ProfileInvalid;
    }
    // True means only that the connection was made. A question without a whole answer leaves its
    // fields of the record as they were.
    return true;
}

} // namespace

bool BroadcastConfigPacket(CMysocket& socket, const std::string& hex) {
    if (hex.empty())
        return false;
    plat::UdpSocket udp;
    if (udp.AllowBroadcast() != plat::NetStatus::Ok)
        return false;
    const std::string bytes = HexToBytes(hex);
    // Kept before the send, because the datagram may come back at once to a receiver that compares
    // it with LastBroadcast.
    socket.SetLastBroadcast(bytes);
    return udp.SendTo(bytes, g_ModuleNetwork.broadcastAddress, g_ModuleNetwork.modulePort) ==
               plat::NetStatus::Ok &&
           !bytes.empty();
}

bool DiscoverNetDevices(CMysocket& socket, StopSignal& stop) {
    plat::UdpSocket answers;
    StopSignal::Registration wake(stop, [&answers] { answers.Stop(); });
    if (answers.AllowBroadcast() != plat::NetStatus::Ok)
        return false;
    answers.SetReceiveTimeout(g_ModuleNetwork.replyWaitMs);
    // Bound before the probe goes out, so that a quick answer already finds its port open.
    if (answers.Bind("", g_ModuleNetwork.listenPort) != plat::NetStatus::Ok) {
        answers.Close();
        plat::MessageBox(nullptr, "Broadcast Port is occupied!\n", "Broadcast Error");
        return false;
    }
    socket.SetLastBroadcast(ModuleDiscoveryProbe);
    {
        plat::UdpSocket probe;
        // A failed send is only reported: the loop below still listens until its wait runs out,
        // and the result stays true.
        if (probe.AllowBroadcast() != plat::NetStatus::Ok ||
            probe.SendTo(ModuleDiscoveryProbe, g_ModuleNetwork.broadcastAddress,
                         g_ModuleNetwork.modulePort) != plat::NetStatus::Ok)
            plat::MessageBox(nullptr, "send error");
    }
    std::string datagram, from;
    uint16_t fromPort = 0;
    // The time-out counts for each datagram, so discovery ends after replyWaitMs of silence.
    // Skipped datagrams, such as the tool's own probe, start the wait anew as well.
    while (answers.ReceiveFrom(datagram, from, fromPort, 128) == plat::NetStatus::Ok) {
        if (datagram.substr(0, datagram.find('\0')) == socket.LastBroadcast())
            continue; // the tool's own probe
        NetDeviceRecord record;
        // A module answers from the address it reports: the one its commands will be sent to.
        if (!ParseDiscoveryReply(datagram, record) || record.moduleAddress != from)
            continue;
        // Stands until QueryModule gets a group-3 answer to judge.
        record.profile = ProfileBeingRead;
        g_NetDevices.Store(record);
        Notify(socket.Owner(), 3);
    }
    answers.Close();
    return true;
}

// Takes the record by value: the caller's copy keeps its own work mode text, and only the stored
// record shows the new one. The workModeNumber is left unchanged, because ReportedWorkMode needs
// it to give the module its role back.
void SwitchModuleMode(CMysocket& socket, NetDeviceRecord record, const std::string& workModeText) {
    record.workModeText = workModeText;
    BroadcastConfigPacket(socket, BuildModuleConfigPacket(record, CSetupCodes::ModuleKey()));
    std::this_thread::sleep_for(std::chrono::milliseconds(g_ModuleNetwork.switchWaitMs));
    g_NetDevices.Store(record);
}

std::string ReportedWorkMode(const NetDeviceRecord& record) {
    const std::string text = WorkModeText(record.workModeNumber);
    // A number for which WorkModeText has no text falls back to TCP client, so there is always a
    // role to restore.
    return text.empty() ? std::string("TCP Client") : text;
}

void QueryNetDevices(CMysocket& socket, StopSignal& stop) {
    // Walks a copy of the map, since SwitchModuleMode stores into g_NetDevices during the loop and
    // Store takes the lock itself.
    for (const auto& [mac, module] : g_NetDevices.Snapshot())
        if (module.workModeText != "TCP Server")
            SwitchModuleMode(socket, module, "TCP Server");
    Pause(g_ModuleNetwork.settleWaitMs, stop);
    const std::string prefix = Prefix(ComputerAddress());
    // Each module is asked without the map's lock held, and the window is told only after the
    // record is back: the window reads the map while it refreshes.
    for (const auto& [mac, listed] : g_NetDevices.Snapshot()) {
        // Leaves only this loop: the modules switched above must still get their role back below,
        // even after a stop.
        if (stop.Stopped())
            break;
        if (Prefix(listed.moduleAddress) != prefix)
            continue; // another network's module
        NetDeviceRecord module = listed;
        if (!QueryModule(module, stop, g_ModuleNetwork.queryPauseMs))
            continue;
        g_NetDevices.Store(module);
        Notify(socket.Owner(), 3);
    }
    // A new snapshot, because the stored records now carry the identity and profile just read.
    // Restoring from the earlier copies would overwrite those answers.
    for (const auto& [mac, module] : g_NetDevices.Snapshot())
        SwitchModuleMode(socket, module, ReportedWorkMode(module));
}

bool RequeryNetDevices(CMysocket& socket, StopSignal& stop, const std::string& mac, NetDeviceRecord& record) {
    NetDeviceRecord module;
    if (!g_NetDevices.Find(mac, module))
        return false;
    SwitchModuleMode(socket, module, "TCP Server");
    // Read again because SwitchModuleMode changed the stored record and not this copy.
    g_NetDevices.Find(mac, module);
    if (QueryModule(module, stop, 10)) {
        g_NetDevices.Store(module);
        Notify(socket.Owner(), 3);
    }
    // Runs whether or not the query succeeded, so the module does not stay a TCP server. The
    // result is then true even without an answer, and `record` holds what was known before.
    SwitchModuleMode(socket, module, ReportedWorkMode(module));
    return g_NetDevices.Find(mac, record);
}

// Each way out ends in one notification: code 5 with the reason, or code 2 with the reply.
void RunTcpCommandSession(const TcpCommandSession& session, plat::Window* window, StopSignal& stop) {
    plat::TcpConnection connection;
    StopSignal::Registration wake(stop, [&connection] { connection.Stop(); });
    connection.SetReceiveTimeout(20000);
    if (connection.Connect(session.moduleAddress, static_cast<uint16_t>(session.modulePort), 20000) !=
        plat::NetStatus::Ok) {
        Notify(window, 5, "Connect Error:" + std::to_string(connection.LastError()));
        return;
    }
    if (connection.Send(session.command) != plat::NetStatus::Ok) {
        Notify(window, 5, "Send Command Error:" + std::to_string(connection.LastError()));
        return;
    }
    const int id = std::atoi(session.idText.c_str());
    std::string reply, piece;
    while (connection.Receive(piece, 4096) == plat::NetStatus::Ok) {
        // Each piece replaces the one before. For id 10002 a first piece "#STA..." is passed over
        // and the next one is the reply; for id 10012 that first piece is itself the reply.
        reply = piece;
        // A live frame the logger pushed unasked is skipped, except where a status or records
        // are what was asked for.
        if (id == CMD_STATUS || id == CMD_RECORD || reply.compare(0, 4, "#STA") != 0)
            break;
    }
    connection.Close();
    if (reply.empty())
        Notify(window, 5, "[STS]Missing data received");
    else
        Notify(window, 2, reply);
}
