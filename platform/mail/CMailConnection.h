// SMTP client: greeting (HELO or EHLO), STARTTLS whenever the server offers it, TLS from the
// start on port 465, AUTH LOGIN / PLAIN / CRAM-MD5, and the transfer of one CMailMessage at a
// time. A password never crosses a connection without TLS unless the server is on loopback.
#pragma once

#include "platform/mail/CMailMessage.h"
#include "platform/mail/CMailTransport.h"

#include <string>
#include <vector>

namespace plat {

class CMailConnection {
public:
    // Login codes as the callers pass them.
    enum LoginMethod { NoLogin = 0, CramMd5Login = 1, AuthLogin = 2, PlainLogin = 3 };

    CMailConnection();
    ~CMailConnection(); // says QUIT when connected
    CMailConnection(const CMailConnection&) = delete;
    CMailConnection& operator=(const CMailConnection&) = delete;

    bool Connect(const std::string& server, int loginMethod, const std::string& user,
                 const std::string& password, int port, const std::string& bindAddress = {});
    bool SendMessage(const CMailMessage& message);
    void Disconnect();
    // From another thread: ends the exchange under way; see CMailTransport::Abort.
    void Abort() { m_transport.Abort(); }

    bool IsConnected() const { return m_connected; }
    bool IsTls() const { return m_transport.IsTls(); }
    // Why the last call failed.
    const std::string& GetLastError() const { return m_error; }
    // The system's error number behind it, 0 for protocol faults.
    int GetLastErrorCode() const { return m_errorCode; }
    // The last reply of the server, its lines joined by CR LF; a description when none came.
    const std::string& GetLastCommandResponse() const { return m_lastResponse; }

    void SetTimeouts(int connectMs, int replyMs);
    // One budget for a whole exchange, from Connect to QUIT (0: none). QUIT itself waits at most
    // kQuitWaitMs of what is left, and its failure fails nothing.
    void SetExchangeTimeout(int ms) { m_exchangeTimeoutMs = ms; }
    static constexpr int kQuitWaitMs = 3000;
    // The port that speaks TLS from the start (465 unless a test moves it).
    void SetImplicitTlsPort(int port) { m_implicitTlsPort = port; }

    // Lets tests run the clear-text password rule against a loopback server.
    void TreatPeerAsRemoteForTest(bool remote) { m_peerRemoteForTest = remote; }

    static bool MaySendPassword(bool tls, bool peerIsLoopback) { return tls || peerIsLoopback; }
    // Doubles a "." at the start of every line and ends the data with CR LF "." CR LF.
    static std::string DotStuff(const std::string& data);

private:
    bool Fail(const std::string& text, int code = 0);
    bool FailTransport();
    bool Command(const std::string& line, int expected, int alsoAccepted = 0, const char* what = nullptr);
    bool ReadReply(int& code);
    bool ReadLine(std::string& line);
    bool Greet(int loginMethod);
    bool Login(int loginMethod, const std::string& user, const std::string& password);
    std::string LocalName() const;

    CMailTransport m_transport;
    std::string m_buffer; // received bytes not yet taken as lines
    bool m_connected = false;
    bool m_peerRemoteForTest = false;
    int m_connectTimeoutMs = 30000;
    int m_replyTimeoutMs = 60000;
    int m_exchangeTimeoutMs = 0;
    int m_implicitTlsPort = 465;
    std::string m_server;
    std::vector<std::string> m_capabilities; // EHLO keywords, upper case, after the first line
    std::string m_error;
    int m_errorCode = 0;
    std::string m_lastResponse;
    int m_lastCode = 0;
};

} // namespace plat
