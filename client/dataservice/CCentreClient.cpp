/*
 * Carries requests to the data service on worker threads and reports their outcome to a window. A
 * request is copied with its host and port and handed to a worker once the channel's busy flag has
 * been won atomically. Log-in pieces are passed on as they arrive, while a transfer's reply goes
 * through a header check into a temporary file that is renamed at the end. The mutex is released
 * before a report is sent. The transfer's busy flag doubles as its stop signal, so clearing it
 * ends the receive loop.
 */
#include "client/dataservice/CCentreClient.h"

#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/ServerSettings.h"
#include "client/records/ClientMessages.h"
#include "platform/net/TcpConnection.h"
#include "platform/system/System.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Window.h"
#include "shared/protocol/CentreRequests.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// A full header is the 12 characters of the stem and one deciding digit, as in "T517T00000001".
constexpr std::size_t kHeaderLength = 13;
constexpr const char* kHeaderStem = "T517T0000000"; // every reply header begins so
constexpr std::size_t kPieceBytes = 1024;
constexpr int kConnectTimeoutMs = 20000;

// The first IPv4 address of a host name, dotted; empty when the look-up fails.
std::string Resolve(const std::string& name) {
    // Only IPv4 results are asked for, which is what makes the cast to sockaddr_in below valid.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

// The count of a count reply: the text between the quotes after "DataCount="; -1 when absent.
int DataCount(const std::string& reply) {
    // For DataCount="42" the digits build up as 4, then 42. Empty quotes, a missing quote or a
    // character that is not a digit give -1.
    const std::size_t mark = reply.find("DataCount=");
    if (mark == std::string::npos)
        return -1;
    const std::size_t open = reply.find('"', mark);
    const std::size_t close = open == std::string::npos ? open : reply.find('"', open + 1);
    if (close == std::string::npos || close == open + 1)
        return -1;
    long value = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        // The size test comes before the multiplication: a value of at most 100000000 grows to at
        // most 1000000009, which still fits an int.
        if (reply[i] < '0' || reply[i] > '9' || value > 100000000)
            return -1;
        value = value * 10 + (reply[i] - '0');
    }
    return static_cast<int>(value);
}

// Where a reply goes until it is complete; created for writing at the start of a transfer.
class PartFile {
public:
    explicit PartFile(const std::string& target) {
        static std::atomic<unsigned> counter{0};
        // The process id and a counter make the name differ between processes and between
        // transfers. Lying in the target's folder, the file can be renamed over the target.
        m_path = target + ".~" + std::to_string(getpid()) + "." + std::to_string(counter++);
        m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    ~PartFile() {
        if (m_fd >= 0)
            close(m_fd);
        // Finish empties the path after its rename, so only a part file that was not put in place
        // is removed here.
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    bool IsOpen() const { return m_fd >= 0; }
    // One write may take only some of the bytes, so the loop goes on from where it ended. A
    // failure sticks in m_ok: later calls write nothing and Finish refuses, which is why callers
    // may ignore the result.
    bool Append(const std::string& bytes) {
        std::size_t done = 0;
        while (m_ok && done < bytes.size()) {
            const ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_ok = false;
            else
                done += static_cast<std::size_t>(n);
        }
        return m_ok;
    }
    // Puts the reply in place of `target`; false when a write failed.
    bool Finish(const std::string& target) {
        // Closing comes before the rename because close can still report a failed write, and such
        // a file must not replace the old one.
        if (close(m_fd) != 0)
            m_ok = false;
        m_fd = -1;
        if (!m_ok || rename(m_path.c_str(), target.c_str()) != 0)
            return false;
        m_path.clear();
        return true;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_ok = true;
};

} // namespace

CCentreClient::CCentreClient() = default;

// Setting m_stopping under the lock closes the gap with Track: a connection is either in the set
// and stopped here, or refused. The join happens outside the lock, since the workers need the same
// mutex in Untrack, SetStatus and Report before they can end.
CCentreClient::~CCentreClient() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (plat::TcpConnection* connection : m_connections)
            connection->Stop();
    }
    m_transferBusy = false;
    m_workers.JoinAll();
}

void CCentreClient::SetReportWindow(std::shared_ptr<plat::MessagePort> window) {
    std::lock_guard lock(m_mutex);
    m_window = std::move(window);
}

std::string CCentreClient::StatusText() const {
    std::lock_guard lock(m_mutex);
    return m_statusText;
}

void CCentreClient::SetStatus(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_statusText = text;
}

// The window pointer is copied under the lock and used after it. A handler may call back into
// SetReportWindow or StatusText, which would deadlock if the mutex were still held, and the copy
// keeps the port alive during the call.
void CCentreClient::Report(unsigned msg, int kind, const std::string& text) {
    std::shared_ptr<plat::MessagePort> window;
    {
        std::lock_guard lock(m_mutex);
        window = m_window;
    }
    if (window)
        window->Send(msg, static_cast<plat::WPARAM>(kind), reinterpret_cast<plat::LPARAM>(&text));
}

// The worker gets its own copy of the connection settings, so changing the public fields for the
// next log-in does not touch a request already started.
CCentreClient::Request CCentreClient::MakeRequest(int kind, const std::string& text) const {
    return {kind, text, m_port, m_host, m_hostIsName};
}

// An empty name makes StartTransfer refuse the request, so the log-in and log-out kinds cannot run
// as transfers. The kinds that share "dataqs.xml" replace each other's reply.
std::string CCentreClient::ResultFileName(int kind, const std::string& requestText) {
    switch (kind) {
    case DeviceListKind:
        return "TarvexX_DeviceID_Info.xml";
    case LatestKind:
    case RecordsKind:
    case HistoryValuesKind:
        return "dataqs.xml";
    case CountKind:
        return "dataCountqs.xml";
    case VersionKind:
        return "tmpdata.xml";
    case TypeDefinitionKind: {
        // From "T517T03$1:AB$" the type runs from position 10 to the next '$', giving
        // "AB_Type.xml". Without a closing '$' the rest of the text is taken.
        const std::string mark = "T517T03$1:";
        const std::size_t at = requestText.find(mark);
        if (at == std::string::npos)
            return {};
        const std::size_t from = at + mark.size();
        const std::size_t end = requestText.find('$', from);
        const std::string type = requestText.substr(from, end == std::string::npos ? end : end - from);
        return plat::IsPlainFileName(type) ? type + "_Type.xml" : std::string();
    }
    default:
        return {};
    }
}

void CCentreClient::LogIn() {
    StartExchange(LogInKind, "T517T00$00:" + m_userName + "," + m_password + "$");
}

void CCentreClient::LogOut() {
    StartExchange(LogOutKind, "T517T00$01:" + m_userName + "," + m_password + "$");
}

// An exchange gives way to a running transfer, but StartTransfer tests only its own flag, so a
// transfer may start beside an exchange. A dropped request is not reported; the caller can tell by
// ExchangeBusy.
void CCentreClient::StartExchange(int kind, const std::string& text) {
    if (m_transferBusy.load())
        return;
    bool idle = false;
    if (!m_exchangeBusy.compare_exchange_strong(idle, true))
        return;
    m_requestKind = kind;
    Request request = MakeRequest(kind, text);
    // The worker clears the busy flag when it ends. If no worker started, it has to be cleared
    // here or the channel would stay shut.
    if (!m_workers.Start([this, request] { ExchangeThread(request); }))
        m_exchangeBusy = false;
}

bool CCentreClient::StartTransfer(int kind, const std::string& text) {
    if (ResultFileName(kind, text).empty())
        return false; // nowhere to keep the reply
    bool idle = false;
    // The compare-and-set succeeds for just one caller. Testing the flag and setting it in two
    // steps would let two threads both find it clear.
    if (!m_transferBusy.compare_exchange_strong(idle, true))
        return false;
    m_requestKind = kind;
    Request request = MakeRequest(kind, text);
    if (!m_workers.Start([this, request] { TransferThread(request); })) {
        m_transferBusy = false;
        return false;
    }
    return true;
}

// The wait's condition is StartTransfer itself, so finding the channel free and taking it are one
// step and no other transfer can slip in between.
void CCentreClient::QueryVersion() {
    // The transfer reports to the UI thread this runs on, so the wait serves its reports.
    plat::WaitPumping([this] { return StartTransfer(VersionKind, "T517T20$0$"); }, -1);
}

bool CCentreClient::QueryDeviceList() {
    return StartTransfer(DeviceListKind, std::string(centreproto::kDeviceListRequest));
}

bool CCentreClient::QueryLatest(const std::string& text) {
    return StartTransfer(LatestKind, "T517T21$" + text + "$");
}

// Latest values, counts and history values share the "T517T21$" prefix. The kind, not the text
// sent, decides which file the reply goes to and how it is handled.
bool CCentreClient::QueryCount(const std::string& text) {
    return StartTransfer(CountKind, "T517T21$" + text + "$");
}

bool CCentreClient::QueryRecords(const std::string& text) {
    return StartTransfer(RecordsKind, "T517T01$" + text + "$");
}

bool CCentreClient::QueryHistoryValues(const std::string& text) {
    return StartTransfer(HistoryValuesKind, "T517T21$" + text + "$");
}

// The flag is cleared before the connections are stopped, so a worker woken from Receive already
// sees that it was stopped and does not take the broken connection for a network failure.
void CCentreClient::StopTransfer() {
    m_transferBusy = false;
    std::lock_guard lock(m_mutex);
    for (plat::TcpConnection* connection : m_connections)
        connection->Stop();
}

// Called before connecting, so that the destructor and StopTransfer can reach the connection from
// the start. The set holds bare pointers to the workers' local objects, so Untrack must run before
// such an object goes out of scope.
bool CCentreClient::Track(plat::TcpConnection* connection) {
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return false;
    m_connections.insert(connection);
    return true;
}

void CCentreClient::Untrack(plat::TcpConnection* connection) {
    std::lock_guard lock(m_mutex);
    m_connections.erase(connection);
}

// On failure the request's own channel is freed before the report goes out, so a handler finds it
// idle. Exchange relies on this and does not clear the flag itself in that case.
bool CCentreClient::ConnectAndSend(plat::TcpConnection& connection, const Request& request) {
    std::string host = request.host;
    if (request.hostIsName == 1)
        host = Resolve(host);
    // A port number of 0 counts as unusable and ends in the same error as a failed connection.
    const auto port = static_cast<uint16_t>(CentrePortNumber(request.port));
    // An empty address would reach this machine: it is no address at all here.
    const bool connected = !host.empty() && port != 0 &&
                           connection.Connect(host, port, kConnectTimeoutMs) == plat::NetStatus::Ok;
    if (!connected || connection.Send(request.text) != plat::NetStatus::Ok) {
        const std::string status = "Error: Connect Server Host!";
        SetStatus(status);
        if (request.kind == LogInKind || request.kind == LogOutKind)
            m_exchangeBusy = false;
        else
            m_transferBusy = false;
        Report(WM_CENTRE_REPLY, request.kind, status);
        return false;
    }
    return true;
}

std::string CCentreClient::TooLargeText(std::size_t limit) {
    // The shift turns bytes into whole KB: the default limit of 8388608 bytes is shown as 8192 KB.
    return "Error: The reply is larger than " + std::to_string(limit >> 10) + " KB and was refused.";
}

// The busy flag is already clear when WM_CENTRE_DONE goes out, so its handler may start the next
// request. A worker refused by Track ends without that message.
void CCentreClient::ExchangeThread(Request request) {
    plat::TcpConnection connection;
    if (!Track(&connection)) {
        m_exchangeBusy = false;
        return;
    }
    Exchange(connection, request);
    Untrack(&connection);
    Report(WM_CENTRE_DONE, request.kind, std::string());
}

// No header is judged here. Log-in pieces are reported as received and may be cut anywhere, so the
// receiver has to join them; the reply to a log-out is read to its end and dropped.
void CCentreClient::Exchange(plat::TcpConnection& connection, const Request& request) {
    if (ConnectAndSend(connection, request)) {
        connection.SetReceiveTimeout(m_receiveTimeoutMs.load());
        std::string piece;
        std::size_t received = 0;
        for (;;) {
            const plat::NetStatus got = connection.Receive(piece, kPieceBytes);
            if (got == plat::NetStatus::Ok) {
                received += piece.size();
                // The test comes before the report, so the piece that passes the limit is not
                // handed on.
                if (received > m_replyLimit.load()) {
                    const std::string status = TooLargeText(m_replyLimit.load());
                    SetStatus(status);
                    Report(WM_CENTRE_REPLY, request.kind, status);
                    break;
                }
                if (request.kind == LogInKind)
                    Report(WM_CENTRE_REPLY, request.kind, piece);
                continue;
            }
            if (got == plat::NetStatus::TimedOut || got == plat::NetStatus::Error) {
                const std::string status = got == plat::NetStatus::TimedOut ? "Error: Connect Server Host !"
                                                                            : "Error: Connect Fail!";
                SetStatus(status);
                Report(WM_CENTRE_REPLY, request.kind, status);
            }
            break; // closed by the service, or stopped
        }
        m_exchangeBusy = false;
    }
}

// Each way out goes through end(), because callers wait on the ended counts and busy flags it
// updates; a return without it would leave them waiting.
void CCentreClient::TransferThread(Request request) {
    const int kind = request.kind;
    plat::TcpConnection connection;
    // -1 means the count is unknown and stays so after a refusal, an error or an oversized reply.
    int count = -1;
    auto end = [&] {
        // Erasing a connection that Track refused does nothing, so end() also serves that exit.
        Untrack(&connection);
        // The page's query learns the end from the count or from TransfersEnded, after the
        // shared busy flag is clear, so its own next request may set that flag again.
        g_CentreBusy = false;
        if (kind == CountKind)
            g_CentreRecordCount = count;
        // Counted before the channel is free, so whoever starts the next transfer and then
        // waits for it to end is never misled by this one.
        ++m_transfersEnded;
        ++g_CentreTransfersEnded;
        m_transferBusy = false;
        Report(WM_CENTRE_DONE, kind, std::string());
    };
    if (!Track(&connection)) {
        end();
        return;
    }
    if (!ConnectAndSend(connection, request)) {
        end();
        return;
    }
    const std::string target = plat::JoinPath(plat::GetExeFolder(), ResultFileName(kind, request.text));
    // Opened only after the request was sent. On each path that does not reach a successful
    // Finish, its destructor removes the file.
    PartFile part(target);
    if (!part.IsOpen()) {
        end();
        return;
    }

    enum class Header { Awaited, Accepted, Refused } header = Header::Awaited;
    std::string pending; // bytes while the header is awaited: a header may arrive over several reads
    std::string countReply;
    // Read once, so that the test and the error text agree even if the limit is changed during the
    // transfer.
    const std::size_t limit = m_replyLimit.load();
    std::size_t bodyBytes = 0;
    bool tooLarge = false;
    // Counts body bytes only, without the header. Passing the limit just sets tooLarge, which the
    // receive loop tests after each piece.
    auto takeBody = [&](const std::string& body) {
        if (body.empty())
            return;
        bodyBytes += body.size();
        if (bodyBytes > limit) {
            tooLarge = true;
            return;
        }
        // Version text is reported piece by piece and not written, so the part file of a version
        // transfer stays empty.
        if (kind == VersionKind) {
            Report(WM_CENTRE_REPLY, kind, "ServerVersion=" + body);
            return;
        }
        part.Append(body);
        // Only the start of the reply is kept in memory for DataCount. The size is tested before
        // adding, so the last piece may take it past 65536.
        if (kind == CountKind && countReply.size() < 65536)
            countReply += body;
    };
    // Loops because one piece can hold several headers: in "T517T00000002T517T00000001" followed
    // by a body, the first header is skipped, the second accepted and the remainder taken as body.
    auto readHeaders = [&] {
        while (header == Header::Awaited && !pending.empty()) {
            if (pending.size() < kHeaderLength) {
                const std::string stem(kHeaderStem);
                // An incomplete header is compared only as far as it goes: "T517T00" matches the
                // stem so far and waits, while a text that already differs is refused without
                // waiting for 13 bytes.
                if (stem.compare(0, pending.size(), pending, 0, std::min(pending.size(), stem.size())) != 0)
                    header = Header::Refused;
                return; // wait for the rest of the header
            }
            const std::string head = pending.substr(0, kHeaderLength);
            std::string rest = pending.substr(kHeaderLength);
            if (head == "T517T00000001" || head == "T517T00000004") {
                header = Header::Accepted;
                pending.clear();
                takeBody(rest);
            } else if (head == "T517T00000002" || head == "T517T00000000") {
                // For a version query this header is reported as an empty version.
                if (head == "T517T00000000" && kind == VersionKind)
                    Report(WM_CENTRE_REPLY, kind, "ServerVersion=");
                // What came with it belongs to it, unless another header follows.
                pending = rest.rfind("T517T", 0) == 0 ? rest : std::string();
            } else {
                // pending is left whole, header included, because it becomes the status text and
                // the report.
                header = Header::Refused;
            }
        }
    };

    connection.SetReceiveTimeout(m_receiveTimeoutMs.load());
    plat::NetStatus got = plat::NetStatus::Ok;
    std::string piece;
    while (m_transferBusy.load()) {
        got = connection.Receive(piece, kPieceBytes);
        // The flag is tested again after the wait, so a piece that arrives after a stop is not
        // stored.
        if (got != plat::NetStatus::Ok || !m_transferBusy.load())
            break;
        if (header == Header::Accepted) {
            takeBody(piece);
        } else {
            pending += piece;
            readHeaders();
            if (header == Header::Refused)
                break;
        }
        if (tooLarge)
            break;
    }
    // A header cut short by the end of the reply is no header.
    if (header == Header::Awaited && !pending.empty() && got == plat::NetStatus::Closed)
        header = Header::Refused;

    // The first matching outcome wins. Size and refusal come first because they end the loop while
    // the last receive was still Ok, which no later branch would handle.
    if (tooLarge) {
        // Not kept: the part file goes, the old reply file stays, and a count stays unknown.
        const std::string status = TooLargeText(limit);
        SetStatus(status);
        Report(WM_CENTRE_REPLY, kind, status);
    } else if (header == Header::Refused) {
        // Cleared before the report because the handler may answer it with a new log-in, as
        // CCentreService does for "T517T00003000", and StartExchange turns a log-in away while a
        // transfer is busy.
        m_transferBusy = false;
        SetStatus(pending);
        Report(WM_CENTRE_REPLY, kind, pending);
    } else if (!m_transferBusy.load()) {
        if (kind == CountKind)
            count = 0; // stopped from outside
    } else if (got == plat::NetStatus::TimedOut || got == plat::NetStatus::Error) {
        // A reply that broke off is not announced as complete: the old file stays.
        const std::string status =
            got == plat::NetStatus::TimedOut ? "Error: Connect Server Host !" : "Error: Connect Fail!";
        SetStatus(status);
        Report(WM_CENTRE_REPLY, kind, status);
    } else if (got == plat::NetStatus::Closed) {
        if (kind == CountKind) {
            // With no accepted header countReply is empty, and DataCount then gives -1.
            count = DataCount(countReply);
            part.Finish(target);
        } else if (kind == VersionKind) {
            part.Finish(target);
        } else if (header == Header::Accepted) {
            // The report is sent while the channel is still taken, so a handler that reads the
            // file during the call does so before another transfer can replace it. If Finish
            // fails, only WM_CENTRE_DONE follows.
            if (part.Finish(target))
                Report(WM_CENTRE_FILE_READY, kind, target);
        }
    }
    end();
}
