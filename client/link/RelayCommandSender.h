// The relay command sender: each run takes the first command of RelayCommandMap (smallest
// device ID), sends its text to the logger, waits for the reply and removes the command by its
// key, whatever happened. The main window's relay timer (id 8, 1000 ms) calls OnRelayTimer, so
// at most one sender runs and at most one command goes out per second.
//
// While a run works on a command, the command's status in the map is Sending; before it is
// removed its status becomes Succeed, Fail or TimeOut. The live view hears of the result:
//  - WM_RELAY_RESULT (wParam 0): the logger replied "Set success!" somewhere in its reply.
//  - WM_RELAY_FAILED (wParam a RelayFailure): the logger refused, did not answer three sends,
//    could not be reached, or was not contacted because its password could not be opened.
// Both carry in lParam a const RelayReplyPoint* valid only during the call: value text the
// logger's whole reply (empty when none came), device ID text the command's logger, time text
// the local time "%H:%M:%S", date text the local date "%d-%m-%Y".
#pragma once

#include "client/records/ClientMessages.h"
#include "platform/ui/WorkerSet.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat {
class MessagePort;
class TcpConnection;
} // namespace plat

// The point of a relay result, laid out as the chart panes' point record.
struct RelayReplyPoint {
    int m_x = 0;
    int m_y = 0;
    std::uint8_t m_outOfRange = 0;
    std::string m_value; // the logger's reply
    std::string m_secondValue;
    std::string m_deviceId; // the command's logger
    std::string m_time;     // %H:%M:%S
    std::string m_date;     // %d-%m-%Y
};

// wParam of WM_RELAY_FAILED.
enum RelayFailure : unsigned {
    RelayRefused = 1,      // a reply without "Set success!" (status Fail)
    RelayNoReply = 2,      // three sends without a reply (status TimeOut)
    RelayNoConnection = 3, // the logger could not be reached (status Fail)
    // not sent: the stored setup password could not be opened with this user's key (status Fail)
    RelayPasswordNotOpened = 4,
};

class CRelayCommandSender {
public:
    CRelayCommandSender() = default;
    ~CRelayCommandSender(); // wakes a running sender and joins it
    CRelayCommandSender(const CRelayCommandSender&) = delete;
    CRelayCommandSender& operator=(const CRelayCommandSender&) = delete;

    std::shared_ptr<plat::MessagePort> liveView; // WM_RELAY_RESULT, WM_RELAY_FAILED

    // The relay timer: starts a sender run when none runs and a command is queued. UI thread.
    void OnRelayTimer();
    std::size_t Threads() const { return m_workers.Running(); }
    void Join() { m_workers.JoinAll(); }

    // Tests only: the receive (and connect) time-out, 5000 ms.
    void SetReceiveTimeoutForTest(int ms) { m_receiveTimeoutMs = ms; }

private:
    void CommandSenderThread();
    void SetStatus(const std::string& deviceId, int status);

    WorkerSet m_workers;
    std::atomic<int> m_receiveTimeoutMs{5000};
    std::mutex m_stopMutex; // guards the two below
    bool m_stopping = false;
    plat::TcpConnection* m_connection = nullptr;
};
