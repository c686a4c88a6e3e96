// The data-service query client. Each request is one TCP connection: connect, send one "T517T"
// text, read the reply until the service closes. Log-in and log-out run on the exchange
// channel, whose replies are reported as texts; the queries run on the transfer channel, whose
// reply body goes to a file in the program folder and is announced when complete. At most one
// exchange and one transfer run at a time.
//
// Reports go to the report window with SendMessage (the text is valid only during the call):
//   WM_CENTRE_REPLY (kind, const std::string*)       a status text or a received text
//   WM_CENTRE_FILE_READY (kind, const std::string*)  the path of a complete reply file
//   WM_CENTRE_DONE (kind, 0)                         the exchange or transfer has ended
//
// A reply file is written beside its name and renamed over it once the reply is complete, so a
// transfer that fails never leaves half a file where the pages read one.
#pragma once

#include "platform/ui/WorkerSet.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace plat {
class MessagePort;
class TcpConnection;
} // namespace plat

class CCentreClient {
public:
    enum Kind : int {
        LogInKind = 10,
        LogOutKind = 11,
        DeviceListKind = 13,
        LatestKind = 14,
        CountKind = 15,
        TypeDefinitionKind = 16,
        RecordsKind = 17,
        HistoryValuesKind = 18,
        VersionKind = 20,
    };

    CCentreClient();
    // Stops the running exchange and transfer and waits for them.
    ~CCentreClient();
    CCentreClient(const CCentreClient&) = delete;
    CCentreClient& operator=(const CCentreClient&) = delete;

    // Copied in from the server settings before a log-in.
    std::string m_port; // decimal text
    std::string m_host; // dotted IPv4, or a host name when m_hostIsName is 1
    std::string m_userName;
    std::string m_password;
    int m_hostIsName = 0;

    void SetReportWindow(std::shared_ptr<plat::MessagePort> window);

    // Nothing while either channel is busy.
    void LogIn();
    void LogOut();
    // Waits until no transfer runs (running what workers send meanwhile), then asks.
    void QueryVersion();
    // Dropped while a transfer runs; true when the request went.
    bool QueryDeviceList();
    bool QueryLatest(const std::string& text);
    bool QueryCount(const std::string& text);
    bool QueryRecords(const std::string& text);
    bool QueryHistoryValues(const std::string& text);
    // Starts a transfer of `kind` sending `text` unless one runs; the test and the start are one
    // step, so two transfers never start together.
    bool StartTransfer(int kind, const std::string& text);

    bool TransferBusy() const { return m_transferBusy.load(); }
    bool ExchangeBusy() const { return m_exchangeBusy.load(); }
    // Makes the running transfer stop (a count transfer stopped so counts 0).
    void StopTransfer();
    // Counts the transfers that have ended, so a caller can tell that its own has.
    unsigned TransfersEnded() const { return m_transfersEnded.load(); }
    int RequestKind() const { return m_requestKind.load(); }
    // The last status text reported.
    std::string StatusText() const;

    // The reply file of a kind; empty for a kind without one or a type name that is not a
    // plain file name.
    static std::string ResultFileName(int kind, const std::string& requestText);

    // Silence that ends a receive: 20 s for both channels.
    void SetReceiveTimeoutForTest(int ms) { m_receiveTimeoutMs = ms; }
    static constexpr int kReceiveTimeoutMs = 20000;
    // The most a reply may bring: the pages read a reply file whole, so a larger one is refused
    // (reported with TooLargeText) and not kept.
    static constexpr std::size_t kMaxReplyBytes = 8u << 20;
    static std::string TooLargeText(std::size_t limit);
    void SetReplyLimitForTest(std::size_t bytes) { m_replyLimit = bytes; }

private:
    struct Request {
        int kind = 0;
        std::string text;
        std::string port, host;
        int hostIsName = 0;
    };
    void StartExchange(int kind, const std::string& text);
    void ExchangeThread(Request request);
    void Exchange(plat::TcpConnection& connection, const Request& request);
    void TransferThread(Request request);
    // Connects and sends; false after reporting the failure.
    bool ConnectAndSend(plat::TcpConnection& connection, const Request& request);
    void Report(unsigned msg, int kind, const std::string& text);
    void SetStatus(const std::string& text);
    Request MakeRequest(int kind, const std::string& text) const;
    bool Track(plat::TcpConnection* connection);
    void Untrack(plat::TcpConnection* connection);

    std::atomic<bool> m_transferBusy{false};
    std::atomic<bool> m_exchangeBusy{false};
    std::atomic<int> m_requestKind{0};
    std::atomic<unsigned> m_transfersEnded{0};
    std::atomic<int> m_receiveTimeoutMs{kReceiveTimeoutMs};
    std::atomic<std::size_t> m_replyLimit{kMaxReplyBytes};

    mutable std::mutex m_mutex; // guards the four below
    std::shared_ptr<plat::MessagePort> m_window;
    std::string m_statusText;
    std::set<plat::TcpConnection*> m_connections;
    bool m_stopping = false;

    WorkerSet m_workers; // last: joined first
};
