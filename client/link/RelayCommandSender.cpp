#include "client/link/RelayCommandSender.h"

#include "client/book/AddressBook.h"
#include "client/link/CDeviceLink.h"
#include "client/link/LoggerReply.h"
#include "client/records/ClientGlobals.h"
#include "platform/net/TcpConnection.h"
#include "platform/system/LocalTime.h"
#include "platform/ui/MessagePort.h"
#include "shared/protocol/LinkText.h"
#include "shared/protocol/LinkWords.h"

#include <ctime>

namespace {

constexpr int kSends = 3;

} // namespace

CRelayCommandSender::~CRelayCommandSender() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
        if (m_connection)
            m_connection->Stop();
    }
    m_workers.JoinAll();
}

void CRelayCommandSender::OnRelayTimer() {
    if (!g_RelaySenderIdle.load())
        return;
    bool queued = RelayCommandMap.With([](auto& map) { return !map.empty(); });
    if (!queued)
        return;
    // Cleared here, before the thread runs, so the next tick cannot start a second sender.
    g_RelaySenderIdle = false;
    if (!m_workers.Start([this] { CommandSenderThread(); }))
        g_RelaySenderIdle = true;
}

void CRelayCommandSender::SetStatus(const std::string& deviceId, int status) {
    RelayCommandMap.With([&](auto& map) {
        auto it = map.find(deviceId);
        // A command of this logger still waiting was queued after this run took its own.
        if (it != map.end() && it->second.m_status != RelayCommand::Wait)
            it->second.m_status = status;
    });
}

void CRelayCommandSender::CommandSenderThread() {
    g_RelaySenderIdle = false;
    RelayCommand command;
    bool taken = RelayCommandMap.With([&](auto& map) {
        if (map.empty())
            return false;
        auto& first = map.begin()->second;
        first.m_status = RelayCommand::Sending;
        command = first;
        command.m_deviceId = map.begin()->first;
        return true;
    });
    if (!taken) {
        g_RelaySenderIdle = true;
        return;
    }

    plat::TcpConnection connection;
    bool stopping;
    {
        std::lock_guard lock(m_stopMutex);
        stopping = m_stopping;
        if (!stopping)
            m_connection = &connection;
    }
    const int timeoutMs = m_receiveTimeoutMs.load();
    uint16_t port = ParsePortText(command.m_devicePort).value_or(0);
    // A setup password this user's key could not open is never sent.
    const bool unopened = IsUnopenedPassword(command.m_setupPassword);
    bool connected = !stopping && port && !unopened &&
                     connection.Connect(command.m_deviceIp, port, timeoutMs) == plat::NetStatus::Ok;
    LoggerReply reply;
    if (connected) {
        for (int sends = 0; sends < kSends && !reply.received; ++sends) {
            if (connection.Send(command.m_commandText) != plat::NetStatus::Ok)
                break; // the connection is gone; sending again cannot help
            reply = ReadLoggerReply(connection, timeoutMs, [&connection] {
                connection.Send(linkword::Acknowledgement);
                return true;
            });
        }
    }
    {
        std::lock_guard lock(m_stopMutex);
        m_connection = nullptr;
    }
    connection.Close();

    const bool succeeded = reply.received && reply.text.find(linkword::RelaySuccess) != std::string::npos;
    int status = RelayCommand::Fail;
    unsigned failure = RelayRefused;
    if (succeeded)
        status = RelayCommand::Succeed;
    else if (unopened)
        failure = RelayPasswordNotOpened;
    else if (!connected)
        failure = RelayNoConnection;
    else if (!reply.received) {
        status = RelayCommand::TimeOut;
        failure = RelayNoReply;
    }
    SetStatus(command.m_deviceId, status);

    RelayReplyPoint point;
    point.m_value = reply.text;
    point.m_deviceId = command.m_deviceId;
    point.m_time = plat::FormatLocalTime("%H:%M:%S", std::time(nullptr));
    point.m_date = plat::FormatLocalTime("%d-%m-%Y", std::time(nullptr));
    if (liveView) {
        if (succeeded)
            liveView->Send(WM_RELAY_RESULT, 0, reinterpret_cast<plat::LPARAM>(&point));
        else
            liveView->Send(WM_RELAY_FAILED, failure, reinterpret_cast<plat::LPARAM>(&point));
    }
    // By key, so a command queued meanwhile for another logger stays; and only the command this
    // run took, not one queued for the same logger after the command list deleted it.
    RelayCommandMap.With([&](auto& map) {
        auto it = map.find(command.m_deviceId);
        if (it != map.end() && it->second.m_status != RelayCommand::Wait)
            map.erase(it);
    });
    g_RelaySenderIdle = true;
}
