// The byte pipe under the SMTP dialogue: a blocking TCP connection with time-outs, optionally
// wrapped in TLS whose server certificate is checked against the system store.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <sys/socket.h>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct bio_method_st BIO_METHOD;

namespace plat {

class CMailTransport {
public:
    CMailTransport();
    ~CMailTransport();
    CMailTransport(const CMailTransport&) = delete;
    CMailTransport& operator=(const CMailTransport&) = delete;

    // Tries each address of `host` in turn; bindAddress (numeric, may be empty) picks the
    // local address. Reads and writes then time out after ioTimeoutMs.
    bool Connect(const std::string& host, int port, const std::string& bindAddress, int connectTimeoutMs,
                 int ioTimeoutMs);
    // One limit for everything from now on (connect, TLS, every read and write): once it has
    // passed they fail at once, however the server trickles its bytes. `budgetMs` names the
    // budget in the error text.
    using Clock = std::chrono::steady_clock;
    void SetDeadline(Clock::time_point deadline, int budgetMs);
    void ClearDeadline();
    bool HasDeadline() const { return m_hasDeadline; }
    Clock::time_point Deadline() const { return m_deadline; }
    // TLS handshake over the open connection; `host` is checked against the certificate.
    bool StartTls(const std::string& host);
    bool SendAll(const std::string& bytes);
    // Bytes read (> 0), 0 when the peer closed, -1 on error or time-out.
    long Receive(char* buffer, std::size_t size);
    void Close();
    // From another thread: ends a connect, send or receive under way at once (they fail), and
    // every later Connect. For a program that stops while a mail server is slow to answer.
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    bool IsTls() const { return m_ssl != nullptr; }
    bool IsPeerLoopback() const { return m_peerLoopback; }
    const std::string& GetError() const { return m_error; }
    int GetErrorCode() const { return m_errorCode; }

    static bool IsLoopbackAddress(const sockaddr* address, socklen_t length);

private:
    bool Fail(const std::string& text, int code);

    void SetFd(int fd);
    // The wait allowed now: the time-out, cut to what is left of the deadline (0 once passed).
    int AllowedMs(int timeoutMs) const;
    // Waits until the socket is ready for `events` within `timeoutMs`; false on time-out (errno
    // ETIMEDOUT), abort (ECANCELED) or error.
    bool WaitReady(short events, int timeoutMs);
    // Moves bytes with the deadline and the abort flag; the TLS layer reads and writes through
    // them. -1 with errno set on failure; 0 from RecvSome when the peer closed.
    long RecvSome(char* buffer, std::size_t size);
    long SendSome(const char* data, std::size_t size);
    long MoveBytes(short events, const std::function<ssize_t()>& step);
    std::string TimeoutText(const char* what) const;

    int m_fd = -1;
    std::atomic<bool> m_aborted{false};
    std::mutex m_fdMutex; // Abort's shutdown against Close and Connect
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    bool m_peerLoopback = false;
    int m_lastIoErrno = 0; // written by the BIO callbacks
    int m_ioTimeoutMs = 60000;
    bool m_hasDeadline = false;
    Clock::time_point m_deadline{};
    int m_budgetMs = 0;
    bool m_deadlineHit = false; // the last time-out came from the deadline
    std::string m_error;
    int m_errorCode = 0;

    friend struct MailBio;
};

} // namespace plat
