// The byte pipe under the SMTP dialogue: a blocking TCP connection with time-outs, optionally
// wrapped in TLS whose server certificate is checked against the system store.
#pragma once

#include <atomic>
#include <cstddef>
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

    int m_fd = -1;
    std::atomic<bool> m_aborted{false};
    std::mutex m_fdMutex; // Abort's shutdown against Close and Connect
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    bool m_peerLoopback = false;
    int m_lastIoErrno = 0; // written by the BIO callbacks
    std::string m_error;
    int m_errorCode = 0;

    friend struct MailBio;
};

} // namespace plat
