/*
 * Runs the client side of an SMTP session over a CMailTransport. Connect opens the transport,
 * reads the greeting, introduces itself, moves to TLS when that is offered, and logs in;
 * SendMessage can then be called until Disconnect. Nearly all steps go through Command, which
 * sends a line and has ReadReply collect the answer from ReadLine, and ReadLine takes lines out of
 * the shared m_buffer. Failures return false and leave the reason in m_error, m_errorCode and
 * m_lastResponse. A transport failure also clears m_connected, so later calls do not use the dead
 * connection.
 */
#include "platform/mail/CMailConnection.h"

#include "platform/mail/CBase64Coder.h"
#include "platform/mail/Md5.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace plat {

namespace {

// These two limits bound what a server can make the client store for one reply. The buffer is
// refilled only while it holds at most 4096 bytes without a line end, so it stays within 8192.
constexpr std::size_t MaxLineLength = 4096;
constexpr int MaxReplyLines = 512;

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Unsigned bytes let UTF-8 text pass; only the ASCII controls and DEL are found.
bool HasControlChar(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

} // namespace

CMailConnection::CMailConnection() = default;

CMailConnection::~CMailConnection() {
    Disconnect();
}

void CMailConnection::SetTimeouts(int connectMs, int replyMs) {
    // At least one millisecond. The values are handed to the transport in Connect, so a change
    // takes effect with the next connection.
    m_connectTimeoutMs = std::max(1, connectMs);
    m_replyTimeoutMs = std::max(1, replyMs);
}

// Returns false so that callers can report and leave in one statement. It neither closes the
// connection nor touches m_lastResponse.
bool CMailConnection::Fail(const std::string& text, int code) {
    m_error = text;
    m_errorCode = code;
    return false;
}

bool CMailConnection::FailTransport() {
    // The error is copied before Close, so it does not depend on what closing does to the
    // transport's state. With m_connected false, Disconnect later sends no QUIT.
    m_error = m_transport.GetError();
    m_errorCode = m_transport.GetErrorCode();
    m_lastResponse = "(no reply: " + m_error + ")";
    m_connected = false;
    m_transport.Close();
    return false;
}

bool CMailConnection::ReadLine(std::string& line) {
    for (;;) {
        const auto end = m_buffer.find('\n');
        if (end != std::string::npos) {
            if (end > MaxLineLength)
                break;
            line = m_buffer.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Bytes after this line stay for the next call, since one receive may bring several
            // lines. Connect also relies on them to notice data sent ahead of TLS.
            m_buffer.erase(0, end + 1);
            return true;
        }
        if (m_buffer.size() > MaxLineLength)
            break;
        char chunk[4096];
        const long got = m_transport.Receive(chunk, sizeof chunk);
        if (got < 0)
            return FailTransport();
        // Zero bytes mean an orderly close by the server, which is no transport error and so gets
        // its own text and code.
        if (got == 0) {
            m_connected = false;
            m_transport.Close();
            m_lastResponse = "(no reply: the mail server closed the connection)";
            return Fail("The mail server closed the connection.", ECONNRESET);
        }
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
    m_lastResponse = "(no reply: a reply line is too long)";
    return Fail("The mail server's reply line is too long.", EPROTO);
}

bool CMailConnection::ReadReply(int& code) {
    std::string text;
    for (int count = 0; count < MaxReplyLines; ++count) {
        std::string line;
        if (!ReadLine(line))
            return false;
        const bool digits = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                            std::isdigit(static_cast<unsigned char>(line[1])) &&
                            std::isdigit(static_cast<unsigned char>(line[2]));
        // After the three digits only a space, a hyphen or the end of the line is allowed. Here
        // m_lastResponse becomes the bad line alone, without the lines before it.
        if (!digits || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
            m_lastResponse = line;
            return Fail("The mail server's reply is malformed: " + line, EPROTO);
        }
        if (!text.empty())
            text += "\r\n";
        text += line;
        // "250-SIZE" announces more lines, while "250 OK" or a bare "250" ends the reply. The code
        // comes from this last line: 2 * 100 + 5 * 10 + 0 = 250.
        if (line.size() == 3 || line[3] == ' ') {
            code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            m_lastCode = code;
            m_lastResponse = text;
            return true;
        }
    }
    m_lastResponse = text;
    return Fail("The mail server's reply has too many lines.", EPROTO);
}

bool CMailConnection::Command(const std::string& line, int expected, int alsoAccepted, const char* what) {
    if (!m_transport.SendAll(line + "\r\n"))
        return FailTransport();
    int code = 0;
    if (!ReadReply(code))
        return false;
    // Zero for alsoAccepted means there is no second code. A refusal leaves the connection open
    // and the error code 0, as it is no system error.
    if (code != expected && (alsoAccepted == 0 || code != alsoAccepted)) {
        // Without a given name the first word of the line is quoted in the error. The Base64 lines
        // of a login have no space and would appear there in full, so Login passes a name for
        // them.
        std::string name = what != nullptr ? what : line.substr(0, line.find(' '));
        return Fail("The mail server refused " + name + ": " + m_lastResponse);
    }
    return true;
}

std::string CMailConnection::LocalName() const {
    // One byte more than gethostname may fill stays zero, so the loop below ends even when a long
    // name is cut without a terminator.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return "localhost";
    std::string name;
    for (const char* p = host; *p != 0; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.')
            name += *p;
    // A host name of which no character is left still needs an argument for HELO or EHLO.
    return name.empty() ? "localhost" : name;
}

bool CMailConnection::Greet(int loginMethod) {
    // The list must describe the present state of the connection, because Greet runs again after
    // STARTTLS. HELO leaves it empty, so Connect takes no STARTTLS step without a login.
    m_capabilities.clear();
    if (loginMethod == NoLogin)
        return Command("HELO " + LocalName(), 250);
    if (!Command("EHLO " + LocalName(), 250))
        return false;
    // The search starts at the first line break because the first line holds the server's name.
    // "250-mail.test", "250-STARTTLS" and "250 AUTH PLAIN" give STARTTLS and AUTH PLAIN.
    std::size_t start = m_lastResponse.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        const auto end = m_lastResponse.find("\r\n", start);
        const std::string line =
            m_lastResponse.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.size() > 4)
            m_capabilities.push_back(Upper(line.substr(4)));
        start = end;
    }
    return true;
}

bool CMailConnection::Login(int loginMethod, const std::string& user, const std::string& password) {
    const bool peerLoopback = m_transport.IsPeerLoopback() && !m_peerRemoteForTest;
    // Checked before the first AUTH line and for each method, CRAM-MD5 included.
    if (!MaySendPassword(m_transport.IsTls(), peerLoopback))
        return Fail("The mail server offers no TLS (STARTTLS); the password is not sent over an "
                    "unencrypted connection.");
    switch (loginMethod) {
    case AuthLogin:
        if (!Command("AUTH LOGIN", 334))
            return false;
        if (!Command(CBase64Coder::EncodeBytes(user), 334, 0, "the user name"))
            return false;
        return Command(CBase64Coder::EncodeBytes(password), 235, 0, "the login");
    case PlainLogin:
        // The credentials are NUL, user, NUL, password, so joe with abc makes 8 bytes. The first
        // NUL is built by count because a literal would end there and add nothing.
        return Command("AUTH PLAIN " +
                           CBase64Coder::EncodeBytes(std::string(1, '\0') + user + '\0' + password),
                       235, 0, "the login");
    case CramMd5Login: {
        if (!Command("AUTH CRAM-MD5", 334))
            return false;
        std::string challenge;
        // The challenge follows "334 ". The length test comes first because substr(4) throws on a
        // reply of just "334".
        if (m_lastResponse.size() < 4 || !CBase64Coder::DecodeText(m_lastResponse.substr(4), challenge))
            return Fail("The mail server's CRAM-MD5 challenge is malformed.", EPROTO);
        // The password is only the key of the digest over the challenge; the user name and the
        // digest in hexadecimal are what is sent.
        const auto digest = HmacMd5(password, challenge);
        return Command(CBase64Coder::EncodeBytes(user + " " + ToLowerHex(digest.data(), digest.size())), 235,
                       0, "the login");
    }
    default:
        return Fail("Unknown login method " + std::to_string(loginMethod) + ".");
    }
}

bool CMailConnection::Connect(const std::string& server, int loginMethod, const std::string& user,
                              const std::string& password, int port, const std::string& bindAddress) {
    // Ends an earlier session first, so the object can be reused. The arguments are then checked
    // before the network is touched.
    Disconnect();
    m_error.clear();
    m_errorCode = 0;
    m_lastResponse.clear();
    m_buffer.clear();
    if (server.empty() || HasControlChar(server))
        return Fail("The mail server name is not valid.", EINVAL);
    if (port <= 0 || port > 65535)
        return Fail("The mail server port " + std::to_string(port) + " is not valid.", EINVAL);
    if (loginMethod < NoLogin || loginMethod > PlainLogin)
        return Fail("Unknown login method " + std::to_string(loginMethod) + ".", EINVAL);
    // A NUL would cut the PLAIN credentials short; CR or LF have no place in a user name.
    if (loginMethod != NoLogin && (HasControlChar(user) || password.find('\0') != std::string::npos))
        return Fail("The user name or password holds a control character.", EINVAL);

    m_server = server;
    // Set before connecting, so the budget covers that too.
    if (m_exchangeTimeoutMs > 0)
        m_transport.SetDeadline(CMailTransport::Clock::now() + std::chrono::milliseconds(m_exchangeTimeoutMs),
                                m_exchangeTimeoutMs);
    else
        m_transport.ClearDeadline();
    // Fail rather than FailTransport: m_connected is still false and no reply was due, so
    // m_lastResponse stays empty.
    if (!m_transport.Connect(server, port, bindAddress, m_connectTimeoutMs, m_replyTimeoutMs))
        return Fail(m_transport.GetError(), m_transport.GetErrorCode());
    m_connected = true;
    // On this port the handshake comes before the greeting is read, as the server sends nothing in
    // clear text.
    if (port == m_implicitTlsPort && !m_transport.StartTls(server)) {
        FailTransport();
        m_lastResponse.clear();
        return false;
    }
    int code = 0;
    if (!ReadReply(code)) {
        Disconnect();
        return false;
    }
    if (code != 220) {
        Fail("The mail server refused the connection: " + m_lastResponse);
        Disconnect();
        return false;
    }
    bool ok = Greet(loginMethod);
    if (ok && !m_transport.IsTls() &&
        std::find(m_capabilities.begin(), m_capabilities.end(), "STARTTLS") != m_capabilities.end()) {
        // Once STARTTLS is offered, a refusal fails the whole connect; there is no way on without
        // TLS.
        ok = Command("STARTTLS", 220);
        // Bytes that came with the reply were sent before TLS and could be planted.
        if (ok && !m_buffer.empty())
            ok = Fail("The mail server sent data before the TLS handshake.", EPROTO);
        if (ok && !m_transport.StartTls(server)) {
            FailTransport();
            return false;
        }
        // Capabilities learned before TLS are dropped and asked for again over the encrypted
        // connection.
        ok = ok && Greet(loginMethod);
    }
    if (ok && loginMethod != NoLogin)
        ok = Login(loginMethod, user, password);
    if (!ok) {
        // The reason for the failure is kept across the QUIT exchange, so the caller sees that and
        // not the outcome of the farewell.
        const std::string error = m_error;
        const int errorCode = m_errorCode;
        const std::string response = m_lastResponse;
        Disconnect();
        m_error = error;
        m_errorCode = errorCode;
        m_lastResponse = response;
        return false;
    }
    return true;
}

// A line with just a dot ends the message in SMTP, so dots at line starts are doubled. The lines
// "a" and ".b" become "a", "..b" and ".".
std::string CMailConnection::DotStuff(const std::string& data) {
    std::string out;
    out.reserve(data.size() + data.size() / 64 + 8);
    bool lineStart = true;
    for (char c : data) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    // CR LF is added only when missing, which avoids an extra empty line at the end of the
    // message. Empty data yields just the closing dot line.
    if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0))
        out += "\r\n";
    out += ".\r\n";
    return out;
}

bool CMailConnection::SendMessage(const CMailMessage& message) {
    if (!m_connected) {
        m_lastResponse.clear();
        return Fail("Not connected to the mail server.", ENOTCONN);
    }
    std::string data;
    std::string error;
    // Composed before MAIL is sent, so a message that cannot be built starts nothing on the
    // server.
    if (!message.Compose(data, error)) {
        m_lastResponse.clear();
        return Fail(error, EINVAL);
    }
    if (!Command("MAIL FROM:<" + message.GetFrom().GetAddress() + ">", 250))
        return false;
    // The first refused recipient stops the sending before DATA, so those already accepted get
    // nothing either. 251 means that the server will forward the mail.
    for (const auto& to : message.GetTo())
        if (!Command("RCPT TO:<" + to.GetAddress() + ">", 250, 251))
            return false;
    if (!Command("DATA", 354))
        return false;
    if (!m_transport.SendAll(DotStuff(data)))
        return FailTransport();
    // The message counts as sent only with this second reply; the 354 before it merely invited the
    // data.
    int code = 0;
    if (!ReadReply(code))
        return false;
    if (code != 250)
        return Fail("The mail server refused the message: " + m_lastResponse);
    return true;
}

void CMailConnection::Disconnect() {
    if (m_connected && m_transport.IsOpen()) {
        // A polite QUIT; its answer does not matter, so it gets a few seconds at most.
        const auto quitEnd = CMailTransport::Clock::now() + std::chrono::milliseconds(kQuitWaitMs);
        // The deadline is only ever brought forward: with 10 seconds left it is cut to 3, with 1
        // second left it stays.
        if (!m_transport.HasDeadline() || quitEnd < m_transport.Deadline())
            m_transport.SetDeadline(quitEnd, kQuitWaitMs);
        if (m_transport.SendAll("QUIT\r\n")) {
            int code = 0;
            // ReadReply overwrites all three, so they are put back and still describe the last
            // real command.
            const std::string response = m_lastResponse;
            const std::string error = m_error;
            const int errorCode = m_errorCode;
            ReadReply(code);
            m_lastResponse = response;
            m_error = error;
            m_errorCode = errorCode;
        }
    }
    // Runs without an open connection too, so repeated calls and the destructor are fine.
    m_connected = false;
    m_transport.Close();
    m_transport.ClearDeadline();
    // Left-over bytes must not be read as the greeting of the next server.
    m_buffer.clear();
}

} // namespace plat
