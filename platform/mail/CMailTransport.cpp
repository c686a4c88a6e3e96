/*
 * Gives its owner blocking reads and writes on top of a non-blocking socket, in clear or through
 * TLS. Bytes in both directions pass through MoveBytes, which checks the abort flag and the
 * deadline, tries the system call and lets WaitReady wait when the socket is not ready; OpenSSL
 * gets there by way of MailBio. Connect comes first, StartTls may follow, then SendAll and
 * Receive. Inner helpers report failure through errno, which the public calls turn into a text and
 * code with Fail. One thread owns the object; Abort is meant for others, and m_fdMutex keeps it
 * from hitting a descriptor being closed.
 */
#include "platform/mail/CMailTransport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace plat {

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE on a dropped connection;
// this one sends with MSG_NOSIGNAL and keeps errno for the error text.
struct MailBio {
    // The BIO's data pointer is the transport that StartTls stored there. No retry flag is set on
    // failure, because MoveBytes has already done the waiting, so OpenSSL treats -1 as final. The
    // errno is copied at once, since later library calls may overwrite it.
    static int Write(BIO* bio, const char* data, int length) {
        auto* self = static_cast<CMailTransport*>(BIO_get_data(bio));
        BIO_clear_retry_flags(bio);
        const long sent = self->SendSome(data, static_cast<std::size_t>(length));
        if (sent < 0) {
            self->m_lastIoErrno = errno;
            return -1;
        }
        return static_cast<int>(sent);
    }
    static int Read(BIO* bio, char* data, int length) {
        auto* self = static_cast<CMailTransport*>(BIO_get_data(bio));
        BIO_clear_retry_flags(bio);
        const long got = self->RecvSome(data, static_cast<std::size_t>(length));
        if (got < 0) {
            self->m_lastIoErrno = errno;
            return -1;
        }
        // Zero is the end of the stream, not an error, and Receive relies on the cleared value to
        // tell the two apart.
        if (got == 0)
            self->m_lastIoErrno = 0;
        return static_cast<int>(got);
    }
    // OpenSSL flushes its BIO during the handshake and fails if that does not succeed, so flush
    // must answer 1 although nothing is buffered here.
    static long Control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }
    static int Create(BIO* bio) {
        // OpenSSL refuses to read from or write to a BIO that is not marked as initialised.
        BIO_set_init(bio, 1);
        return 1;
    }
    // Nothing to release: the socket belongs to the transport, which closes it in Close.
    static int Destroy(BIO*) { return 1; }

    static BIO_METHOD* Method() {
        // Made once for the process; C++ guarantees one thread builds it.
        static BIO_METHOD* method = [] {
            BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "mail socket");
            BIO_meth_set_write(m, Write);
            BIO_meth_set_read(m, Read);
            BIO_meth_set_ctrl(m, Control);
            BIO_meth_set_create(m, Create);
            BIO_meth_set_destroy(m, Destroy);
            return m;
        }();
        return method;
    }
};

namespace {

std::string ErrnoText(int code) {
    return std::system_category().message(code);
}

// Empties the calling thread's OpenSSL error queue, oldest entry first, joined by "; ". The result
// is empty when nothing was queued, so StartTls has a fallback text.
std::string OpenSslErrors() {
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text;
}

// Parses the text only, with no name lookup. StartTls uses the answer to choose which certificate
// entries the host must match.
bool IsIpLiteral(const std::string& host) {
    in6_addr v6;
    in_addr v4;
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

bool IsTimeout(int code) {
    return code == EAGAIN || code == EWOULDBLOCK || code == ETIMEDOUT;
}

} // namespace

CMailTransport::CMailTransport() = default;

CMailTransport::~CMailTransport() {
    Close();
}

// Returns false so that callers can return it directly. The code is an errno value, or 0 where the
// cause has none, such as a failed TLS setup.
bool CMailTransport::Fail(const std::string& text, int code) {
    m_error = text;
    m_errorCode = code;
    return false;
}

bool CMailTransport::IsLoopbackAddress(const sockaddr* address, socklen_t length) {
    if (address == nullptr)
        return false;
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        // The whole 127 block is loopback, so only the top byte of the address, in host order, is
        // compared.
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
            return true;
        // A socket of the IPv6 family may hold an IPv4 peer in mapped form; bytes 12 to 15 are
        // then the IPv4 address, and byte 12 is its first.
        return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

// The deadline is a fixed point in time and survives Close and Connect until ClearDeadline. The
// budget only goes into the error text.
void CMailTransport::SetDeadline(Clock::time_point deadline, int budgetMs) {
    m_hasDeadline = true;
    m_deadline = deadline;
    m_budgetMs = budgetMs;
}

void CMailTransport::ClearDeadline() {
    m_hasDeadline = false;
}

// With 60000 ms asked for and 2500 ms left, the answer is 2500; a deadline already passed gives a
// negative rest, which is raised to 0. Less than a full millisecond left also counts as 0.
int CMailTransport::AllowedMs(int timeoutMs) const {
    if (!m_hasDeadline)
        return timeoutMs;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, timeoutMs));
}

// Depends on m_deadlineHit as left by the latest wait, so it must be called before another wait
// resets it.
std::string CMailTransport::TimeoutText(const char* what) const {
    if (m_deadlineHit)
        return "The mail server did not complete the exchange within the " +
               std::to_string(m_budgetMs / 1000) + " s allowed for it.";
    return what;
}

bool CMailTransport::WaitReady(short events, int timeoutMs) {
    // Settled before waiting, so that a time-out can later be blamed on the deadline or on the
    // ordinary limit.
    const bool limitedByDeadline = m_hasDeadline && AllowedMs(timeoutMs) < timeoutMs;
    // The end is fixed once; slices and interrupted polls then use up the same allowance instead
    // of starting it again.
    const auto end = Clock::now() + std::chrono::milliseconds(AllowedMs(timeoutMs));
    m_deadlineHit = false;
    pollfd watch{m_fd, events, 0};
    // In slices, so an abort from another thread is seen within a tenth of a second.
    for (;;) {
        if (m_aborted.load()) {
            errno = ECANCELED;
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            m_deadlineHit = limitedByDeadline;
            errno = ETIMEDOUT;
            return false;
        }
        // A wait of 250 ms is polled as about 100, 100 and 50.
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left, 100)));
        // Poll also reports errors and hang-ups this way, so true means only that the next call
        // will not block. The caller's recv, send or SO_ERROR query finds out what happened.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Returns after the first call that succeeds, so the count may be less than asked for. The step
// must leave errno set when it gives a negative result. The I/O time-out applies to each wait, not
// to the whole transfer.
long CMailTransport::MoveBytes(short events, const std::function<ssize_t()>& step) {
    for (;;) {
        if (m_aborted.load()) {
            errno = ECANCELED;
            return -1;
        }
        // The deadline counts even while bytes keep coming: a trickle does not stretch it.
        if (m_hasDeadline && AllowedMs(1) == 0) {
            m_deadlineHit = true;
            errno = ETIMEDOUT;
            return -1;
        }
        const ssize_t moved = step();
        if (moved >= 0)
            return moved;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        if (!WaitReady(events, m_ioTimeoutMs))
            return -1;
    }
}

long CMailTransport::RecvSome(char* buffer, std::size_t size) {
    return MoveBytes(POLLIN, [&] { return ::recv(m_fd, buffer, size, 0); });
}

long CMailTransport::SendSome(const char* data, std::size_t size) {
    return MoveBytes(POLLOUT, [&] { return ::send(m_fd, data, size, MSG_NOSIGNAL); });
}

// Tries the resolved addresses in order until one connects. A failed one only leaves its errno in
// lastErrno, so the final error tells of the last failure. Any earlier connection is closed first,
// but an abort is not undone.
bool CMailTransport::Connect(const std::string& host, int port, const std::string& bindAddress,
                             int connectTimeoutMs, int ioTimeoutMs) {
    Close();
    // At least 1 ms is kept: with 0, a socket that is not ready would time out without being
    // polled.
    m_ioTimeoutMs = std::max(1, ioTimeoutMs);
    m_deadlineHit = false;
    if (m_aborted.load())
        return Fail("The mail server connection was stopped.", ECANCELED);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (status != 0)
        return Fail("Cannot find the mail server " + host + ": " + gai_strerror(status),
                    status == EAI_SYSTEM ? errno : 0);

    int lastErrno = 0;
    std::string lastStep;
    for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        const int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            continue;
        }
        if (!bindAddress.empty()) {
            addrinfo bindHints{};
            // The local address must be of the same family as the entry, so an IPv4 bindAddress
            // makes IPv6 entries fail here and the loop moves on.
            bindHints.ai_family = entry->ai_family;
            bindHints.ai_socktype = SOCK_STREAM;
            bindHints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
            addrinfo* local = nullptr;
            if (getaddrinfo(bindAddress.c_str(), nullptr, &bindHints, &local) != 0 ||
                ::bind(fd, local->ai_addr, local->ai_addrlen) != 0) {
                // A null local means the address did not parse, and errno says nothing about that.
                // The value is saved before freeaddrinfo and close can change it.
                lastErrno = local ? errno : EADDRNOTAVAIL;
                if (local)
                    freeaddrinfo(local);
                ::close(fd);
                continue;
            }
            freeaddrinfo(local);
        }
        const int flags = fcntl(fd, F_GETFL);
        // Set before connect, so that the call returns with EINPROGRESS and connectTimeoutMs, not
        // the system's own limit, decides how long to wait.
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int result = ::connect(fd, entry->ai_addr, entry->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            SetFd(fd); // so that Abort can wake the wait
            const bool ready = WaitReady(POLLOUT, connectTimeoutMs);
            // Taken back before the descriptor may be closed below, so Abort cannot shut down a
            // number that has been given out again.
            SetFd(-1);
            if (ready) {
                // Writable means only that the attempt is over. SO_ERROR holds its outcome, which
                // goes into errno so that the common failure path below can use it.
                int soError = 0;
                socklen_t soLength = sizeof soError;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLength);
                errno = soError;
                result = soError == 0 ? 0 : -1;
            }
        }
        if (result != 0) {
            lastErrno = errno;
            ::close(fd);
            if (m_aborted.load())
                break;
            continue;
        }
        // The socket stays non-blocking: every read and write waits through WaitReady.
        const int one = 1;
        // Sends short commands at once instead of holding them back to be joined with later data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        // Judged by the address actually reached, not by the host name given.
        m_peerLoopback = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
                         IsLoopbackAddress(reinterpret_cast<sockaddr*>(&peer), peerLength);
        SetFd(fd);
        // An Abort that came while m_fd was -1 had nothing to shut down. It sets the flag before
        // it looks at the descriptor, so this check after SetFd catches it.
        if (m_aborted.load()) {
            freeaddrinfo(list);
            Close();
            return Fail("The mail server connection was stopped.", ECANCELED);
        }
        freeaddrinfo(list);
        m_error.clear();
        m_errorCode = 0;
        return true;
    }
    freeaddrinfo(list);
    if (m_deadlineHit)
        return Fail(TimeoutText(""), ETIMEDOUT);
    return Fail("Cannot connect to the mail server " + host + " port " + service + ": " +
                    ErrnoText(lastErrno),
                lastErrno);
}

// Needs an open connection. When the handshake fails the connection is closed too, so the caller
// must connect again before sending anything.
bool CMailTransport::StartTls(const std::string& host) {
    if (m_fd < 0)
        return Fail("Not connected.", ENOTCONN);
    // The error queue belongs to the thread, and old entries would turn up in the texts built
    // below.
    ERR_clear_error();
    m_context = SSL_CTX_new(TLS_client_method());
    if (m_context == nullptr)
        return Fail("Cannot set up TLS: " + OpenSslErrors(), 0);
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    // With peer verification on, a certificate that does not check out makes SSL_connect itself
    // fail.
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(m_context) != 1)
        return Fail("Cannot load the system's certificate store: " + OpenSslErrors(), 0);
    m_ssl = SSL_new(m_context);
    if (m_ssl == nullptr)
        return Fail("Cannot set up TLS: " + OpenSslErrors(), 0);
    // IP literals are checked against the certificate's IP entries, names against its DNS
    // names (and sent as SNI).
    if (IsIpLiteral(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), host.c_str());
    } else {
        // A wildcard must stand for a whole label: *.x can match, but mail*.x cannot.
        SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(m_ssl, host.c_str());
        SSL_set_tlsext_host_name(m_ssl, host.c_str());
    }
    BIO* bio = BIO_new(MailBio::Method());
    if (bio == nullptr)
        return Fail("Cannot set up TLS: " + OpenSslErrors(), 0);
    // Must come before the handshake, as the callbacks use this pointer without checking it.
    BIO_set_data(bio, this);
    // One BIO serves both directions, and the SSL object now owns it; SSL_free releases it, so it
    // must not be freed separately.
    SSL_set_bio(m_ssl, bio, bio);
    m_lastIoErrno = 0;
    if (SSL_connect(m_ssl) != 1) {
        // The certificate result is asked first because it names the cause most exactly; after it
        // come a time-out, another socket error and the OpenSSL queue.
        const long verify = SSL_get_verify_result(m_ssl);
        std::string why;
        if (verify != X509_V_OK)
            why = std::string("the server's certificate is not trusted: ") +
                  X509_verify_cert_error_string(verify);
        else if (IsTimeout(m_lastIoErrno))
            why = TimeoutText("the mail server did not answer in time");
        else if (m_lastIoErrno != 0)
            why = ErrnoText(m_lastIoErrno);
        else
            why = OpenSslErrors();
        if (why.empty())
            why = "the connection was closed";
        const int code = m_lastIoErrno;
        // Freed here so that Close finds no SSL object and skips SSL_shutdown, which has no place
        // after a failed handshake.
        SSL_free(m_ssl);
        m_ssl = nullptr;
        Close(); // never fall back to a clear connection
        return Fail("TLS handshake with the mail server failed: " + why, code);
    }
    return true;
}

// Returns true once all bytes are handed over, and at once for an empty string. After a failure
// part of the data may already have gone out, so the call cannot simply be repeated.
bool CMailTransport::SendAll(const std::string& bytes) {
    if (m_fd < 0)
        return Fail("Not connected.", ENOTCONN);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The cap of 1 MiB keeps the length within the int that SSL_write takes. Over TLS, 2.5 MiB
        // goes out as 1, 1 and 0.5.
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1 << 20);
        if (m_ssl != nullptr) {
            m_lastIoErrno = 0;
            const int sent = SSL_write(m_ssl, bytes.data() + done, static_cast<int>(chunk));
            if (sent <= 0) {
                ERR_clear_error();
                // OpenSSL can fail without a socket error, and EPIPE then stands in so that the
                // code is not 0.
                const int code = m_lastIoErrno != 0 ? m_lastIoErrno : EPIPE;
                return Fail(IsTimeout(code) ? TimeoutText("The mail server took no data in time.")
                                            : "Sending to the mail server failed: " + ErrnoText(code),
                            code);
            }
            done += static_cast<std::size_t>(sent);
        } else {
            const long sent = SendSome(bytes.data() + done, chunk);
            if (sent < 0) {
                const int code = errno;
                return Fail(IsTimeout(code) ? TimeoutText("The mail server took no data in time.")
                                            : "Sending to the mail server failed: " + ErrnoText(code),
                            code);
            }
            done += static_cast<std::size_t>(sent);
        }
    }
    return true;
}

long CMailTransport::Receive(char* buffer, std::size_t size) {
    if (m_fd < 0) {
        Fail("Not connected.", ENOTCONN);
        return -1;
    }
    const int length = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
    if (m_ssl != nullptr) {
        m_lastIoErrno = 0;
        const int got = SSL_read(m_ssl, buffer, length);
        if (got > 0)
            return got;
        // SSL_get_error looks at the error queue, so it has to run before the queue is cleared.
        const int reason = SSL_get_error(m_ssl, got);
        ERR_clear_error();
        // Two cases count as the peer's close: a close_notify, and a system-call failure for which
        // Read saved no errno.
        if (reason == SSL_ERROR_ZERO_RETURN || (reason == SSL_ERROR_SYSCALL && m_lastIoErrno == 0))
            return 0;
        const int code = m_lastIoErrno != 0 ? m_lastIoErrno : EPROTO;
        Fail(IsTimeout(code) ? TimeoutText("The mail server did not answer in time.")
                             : "Reading from the mail server failed: " + ErrnoText(code),
             code);
        return -1;
    }
    const long got = RecvSome(buffer, static_cast<std::size_t>(length));
    if (got >= 0)
        return got;
    const int code = errno;
    Fail(IsTimeout(code) ? TimeoutText("The mail server did not answer in time.")
                         : "Reading from the mail server failed: " + ErrnoText(code),
         code);
    return -1;
}

// The lock pairs with Abort, which reads m_fd from another thread.
void CMailTransport::SetFd(int fd) {
    std::lock_guard lock(m_fdMutex);
    m_fd = fd;
}

// The flag is set before the lock is taken, so a connect with no descriptor published yet still
// sees it. No method resets it, which is why the object cannot connect again.
void CMailTransport::Abort() {
    m_aborted = true;
    std::lock_guard lock(m_fdMutex);
    // shutdown wakes a blocked send or receive (TLS included); the owner still closes.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void CMailTransport::Close() {
    // Runs while the socket is still open, because close_notify is written through MailBio. The
    // mutex is not yet held, so Abort can still get in and wake a write that hangs.
    if (m_ssl != nullptr) {
        // Best effort close_notify; a dead peer must not hold us up beyond the socket time-out.
        SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
        m_ssl = nullptr;
        ERR_clear_error();
    }
    if (m_context != nullptr) {
        SSL_CTX_free(m_context);
        m_context = nullptr;
    }
    std::lock_guard lock(m_fdMutex);
    // Closing and resetting under one lock means Abort sees either an open descriptor or -1. A
    // second Close finds nothing left to do.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_peerLoopback = false;
}

} // namespace plat
