// The SMTP dialogue against a real server (aiosmtpd, tests/platform/mail/smtp_server.py) and
// against a scripted peer for replies no ordinary server sends. Loopback and ephemeral ports only.
#include "platform/mail/SmtpTestServer.h"

#include "platform/mail/CMailConnection.h"
#include "platform/mail/CMailMessage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

using namespace plat;
using mailtest::Bytes;
using mailtest::Str;

namespace {

// User and password must equal the defaults in ServerOptions, since servers started with default
// options are expected to accept this login.
const std::string g_User = "sender@mail.test";
const std::string g_Password = "s3cret pass";

// Certificates for the whole program: "trusted" (localhost and 127.0.0.1) and "wrongname"
// (other.test) are in the bundle that SSL_CERT_FILE points at; "untrusted" is not.
struct Certificates {
    mailtest::TempDir dir;
    std::string Cert(const std::string& name) const { return dir.File(name + ".pem"); }
    std::string Key(const std::string& name) const { return dir.File(name + ".key"); }
    // Stays false unless all three certificates and the bundle were written; tests read it before
    // they use any of the files.
    bool ok = false;
};

// Null outside the span between SetUp and TearDown. Deleting the object also removes its temporary
// folder with the certificates and keys.
Certificates* g_Certs = nullptr;

class MailEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_Certs = new Certificates;
        // The chain stops at the first openssl call that fails, and the failure ends up in ok
        // instead of aborting the run.
        const bool made = mailtest::MakeCertificate(g_Certs->Cert("trusted"), g_Certs->Key("trusted"),
                                                    "DNS:localhost,IP:127.0.0.1") &&
                          mailtest::MakeCertificate(g_Certs->Cert("wrongname"), g_Certs->Key("wrongname"),
                                                    "DNS:other.test") &&
                          mailtest::MakeCertificate(g_Certs->Cert("untrusted"), g_Certs->Key("untrusted"),
                                                    "DNS:localhost,IP:127.0.0.1");
        const std::string bundle = g_Certs->dir.File("bundle.pem");
        // "wrongname" belongs in the bundle so that its host name is the one thing that can be
        // wrong with it. "untrusted" has matching names and stays out, so its refusal must come
        // from the missing trust.
        g_Certs->ok =
            made && mailtest::WriteBytes(bundle, mailtest::ReadBytes(g_Certs->Cert("trusted")) +
                                                     mailtest::ReadBytes(g_Certs->Cert("wrongname")));
        // OpenSSL takes its default trust locations from these two variables, so they have to be
        // set before the first connection loads them. Pointing the folder variable at the
        // temporary folder keeps the system's certificates out. Files in such a folder are found
        // by hashed names, so untrusted.pem lying there does not become trusted.
        setenv("SSL_CERT_FILE", bundle.c_str(), 1);
        setenv("SSL_CERT_DIR", g_Certs->dir.Path().c_str(), 1);
    }
    void TearDown() override {
        delete g_Certs;
        g_Certs = nullptr;
    }
};

// This runs during static initialization, before RUN_ALL_TESTS, as GoogleTest requires for an
// environment. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* g_Environment = ::testing::AddGlobalTestEnvironment(new MailEnvironment);

// Has to be a macro: GTEST_SKIP and ASSERT_TRUE return from the function they stand in, and from a
// helper function they would leave just the helper while the test ran on without a server. A
// missing aiosmtpd skips the test, but missing certificates fail it, even where no TLS is used.
// The options expression is evaluated after the check of g_Certs, so it may call TlsOptions
// directly.
#define START_SERVER(server, options)                                                                        \
    do {                                                                                                     \
        if (!mailtest::HaveAiosmtpd())                                                                       \
            GTEST_SKIP() << "python3-aiosmtpd is not installed";                                             \
        ASSERT_TRUE(g_Certs && g_Certs->ok) << "openssl could not make the test certificates";               \
        std::string startError;                                                                              \
        ASSERT_TRUE((server).Start((options), startError)) << startError;                                    \
    } while (0)

// The one AddTo string holds two recipients separated by a semicolon, one bare and one with a
// display name. Tests that look at the envelope count on exactly two RCPT commands.
CMailMessage SimpleMessage(const std::string& text = "Hello\r\n") {
    CMailMessage message;
    message.SetFrom(CMailAddress(g_User, "Corvane"));
    message.AddTo("one@mail.test; Two <two@mail.test>");
    message.SetSubject("Test Title");
    message.SetText(text);
    return message;
}

// Dereferences g_Certs, so it must not be called before the pointer is checked. For STARTTLS the
// server also refuses AUTH until the connection is encrypted; with implicit TLS that option stays
// off.
mailtest::ServerOptions TlsOptions(const std::string& cert, bool implicit = false) {
    mailtest::ServerOptions options;
    options.cert = g_Certs->Cert(cert);
    options.key = g_Certs->Key(cert);
    options.implicitTls = implicit;
    options.authRequireTls = !implicit;
    return options;
}

struct LoginCase {
    int method;
    const char* mechanism; // nullptr: no AUTH
};

class LoginMethods : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginMethods, SendsOverLoopbackWithTheMethodsGreeting) {
    mailtest::SmtpServer server;
    START_SERVER(server, mailtest::ServerOptions{});
    CMailConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", GetParam().method, g_User, g_Password, server.Port()))
        << connection.GetLastError();
    ASSERT_TRUE(connection.SendMessage(SimpleMessage())) << connection.GetLastError();

    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& m = messages[0];
    // The server marks a session as ESMTP when it was greeted with EHLO. A connection without
    // login greets with plain HELO, so the flag has to match whether a mechanism is expected.
    EXPECT_EQ(m.value("esmtp").toBool(), GetParam().mechanism != nullptr) << "HELO only for no login";
    EXPECT_EQ(Str(m.value("mail_from")), g_User);
    ASSERT_EQ(m.value("rcpt_tos").toArray().size(), 2);
    EXPECT_EQ(Str(m.value("rcpt_tos").toArray().at(1)), "two@mail.test");
    const auto auths = server.Events("auth");
    if (GetParam().mechanism == nullptr) {
        EXPECT_TRUE(auths.empty());
    } else {
        // Exactly one attempt: a client that tried one mechanism and fell back to another would
        // leave two events.
        ASSERT_EQ(auths.size(), 1u);
        EXPECT_EQ(Str(auths[0].value("mechanism")), GetParam().mechanism);
        EXPECT_TRUE(auths[0].value("success").toBool());
        EXPECT_EQ(Str(m.value("login")), g_User);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, LoginMethods,
                         ::testing::Values(LoginCase{CMailConnection::NoLogin, nullptr},
                                           LoginCase{CMailConnection::AuthLogin, "LOGIN"},
                                           LoginCase{CMailConnection::PlainLogin, "PLAIN"},
                                           LoginCase{CMailConnection::CramMd5Login, "CRAM-MD5"}));

struct TlsCase {
    const char* host;
    int method;
    bool implicit;
};

class TlsLogins : public ::testing::TestWithParam<TlsCase> {};

TEST_P(TlsLogins, PasswordGoesOnlyInsideTls) {
    mailtest::SmtpServer server;
    // Skips here, because START_SERVER would report missing certificates as a failure.
    if (g_Certs == nullptr || !g_Certs->ok)
        GTEST_SKIP();
    START_SERVER(server, TlsOptions("trusted", GetParam().implicit));
    CMailConnection connection;
    // The server's port is ephemeral, so the connection has to be told that this number means TLS
    // from the first byte. It must know before Connect, since such a server sends no greeting in
    // clear text.
    if (GetParam().implicit)
        connection.SetImplicitTlsPort(server.Port());
    ASSERT_TRUE(connection.Connect(GetParam().host, GetParam().method, g_User, g_Password, server.Port()))
        << connection.GetLastError();
    EXPECT_TRUE(connection.IsTls());
    ASSERT_TRUE(connection.SendMessage(SimpleMessage())) << connection.GetLastError();
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].value("tls").toBool());
    const auto auths = server.Events("auth");
    ASSERT_EQ(auths.size(), 1u);
    // The message and the login are checked separately: a message marked as encrypted does not
    // prove that AUTH came after the handshake.
    EXPECT_TRUE(auths[0].value("tls").toBool());
    EXPECT_TRUE(auths[0].value("success").toBool());
}

INSTANTIATE_TEST_SUITE_P(Cases, TlsLogins,
                         ::testing::Values(TlsCase{"localhost", CMailConnection::AuthLogin, false},
                                           TlsCase{"127.0.0.1", CMailConnection::PlainLogin, false},
                                           TlsCase{"127.0.0.1", CMailConnection::AuthLogin, true},
                                           TlsCase{"localhost", CMailConnection::PlainLogin, true}));

struct BadCertCase {
    const char* cert;
    const char* host;
    bool implicit;
};

class BadCertificates : public ::testing::TestWithParam<BadCertCase> {};

TEST_P(BadCertificates, ConnectFailsBeforeAnyLogin) {
    mailtest::SmtpServer server;
    if (g_Certs == nullptr || !g_Certs->ok)
        GTEST_SKIP();
    START_SERVER(server, TlsOptions(GetParam().cert, GetParam().implicit));
    CMailConnection connection;
    if (GetParam().implicit)
        connection.SetImplicitTlsPort(server.Port());
    EXPECT_FALSE(
        connection.Connect(GetParam().host, CMailConnection::AuthLogin, g_User, g_Password, server.Port()));
    // The text ties the failure to the certificate check; a timeout or a refused login would also
    // make Connect return false.
    EXPECT_NE(connection.GetLastError().find("certificate"), std::string::npos) << connection.GetLastError();
    EXPECT_FALSE(connection.IsConnected());
    // The server records each login attempt, so an empty list shows that the client gave up before
    // it sent AUTH.
    EXPECT_TRUE(server.Events("auth").empty());
}

// Each kind of bad certificate is tried with STARTTLS and with implicit TLS, and with a host name
// as well as an IP address, because the two are matched against different kinds of alternative
// name.
INSTANTIATE_TEST_SUITE_P(Cases, BadCertificates,
                         ::testing::Values(BadCertCase{"untrusted", "127.0.0.1", false},
                                           BadCertCase{"untrusted", "localhost", true},
                                           BadCertCase{"wrongname", "localhost", false},
                                           BadCertCase{"wrongname", "127.0.0.1", true}));

class ClearPassword : public ::testing::TestWithParam<int> {};

// The server offers no STARTTLS and the connection is told to treat its loopback peer as remote.
TEST_P(ClearPassword, IsNeverSentToARemoteServerWithoutTls) {
    mailtest::SmtpServer server;
    START_SERVER(server, mailtest::ServerOptions{});
    CMailConnection connection;
    connection.TreatPeerAsRemoteForTest(true);
    EXPECT_FALSE(connection.Connect("127.0.0.1", GetParam(), g_User, g_Password, server.Port()));
    EXPECT_NE(connection.GetLastError().find("password is not sent over an unencrypted connection"),
              std::string::npos)
        << connection.GetLastError();
    // The server's own record is what counts here: the error text alone would not show that
    // nothing had been sent.
    EXPECT_TRUE(server.Events("auth").empty());
    EXPECT_TRUE(server.Messages().empty());
}

// CRAM-MD5 is refused as well, although it sends a keyed digest and not the password itself.
INSTANTIATE_TEST_SUITE_P(Methods, ClearPassword,
                         ::testing::Values(CMailConnection::AuthLogin, CMailConnection::PlainLogin,
                                           CMailConnection::CramMd5Login));

// The counterpart of ClearPassword: treating the peer as remote must block neither a connection
// that has no password to send nor a login inside TLS. Each block has its own server, so the
// message counts do not mix.
TEST(ClearPasswordSeam, NoLoginAndTlsStillSendToARemoteServer) {
    {
        mailtest::SmtpServer server;
        START_SERVER(server, mailtest::ServerOptions{});
        CMailConnection connection;
        connection.TreatPeerAsRemoteForTest(true);
        ASSERT_TRUE(connection.Connect("127.0.0.1", CMailConnection::NoLogin, "", "", server.Port()))
            << connection.GetLastError();
        EXPECT_TRUE(connection.SendMessage(SimpleMessage()));
        EXPECT_EQ(server.Messages().size(), 1u);
    }
    {
        mailtest::SmtpServer server;
        START_SERVER(server, TlsOptions("trusted"));
        CMailConnection connection;
        connection.TreatPeerAsRemoteForTest(true);
        ASSERT_TRUE(
            connection.Connect("localhost", CMailConnection::AuthLogin, g_User, g_Password, server.Port()))
            << connection.GetLastError();
        EXPECT_TRUE(connection.SendMessage(SimpleMessage()));
        EXPECT_EQ(server.Messages().size(), 1u);
    }
}

TEST(RefusedLogin, FailsWithTheServersReply) {
    for (int method :
         {CMailConnection::AuthLogin, CMailConnection::PlainLogin, CMailConnection::CramMd5Login}) {
        // A new server for each method keeps the record separate, so the single AUTH event below
        // belongs to this method.
        mailtest::SmtpServer server;
        START_SERVER(server, mailtest::ServerOptions{});
        CMailConnection connection;
        EXPECT_FALSE(connection.Connect("127.0.0.1", method, g_User, "wrong", server.Port())) << method;
        // 535 is the SMTP code for failed authentication. The server's reply has to remain
        // readable after Connect has failed.
        EXPECT_EQ(connection.GetLastCommandResponse().substr(0, 3), "535")
            << connection.GetLastCommandResponse();
        EXPECT_NE(connection.GetLastError().find("refused"), std::string::npos);
        const auto auths = server.Events("auth");
        ASSERT_EQ(auths.size(), 1u);
        EXPECT_FALSE(auths[0].value("success").toBool());
        // A refused login must not leave a connection that can still send, so this fails and the
        // server sees no message.
        EXPECT_FALSE(connection.SendMessage(SimpleMessage()));
        EXPECT_TRUE(server.Messages().empty());
    }
}

class DroppedConnection : public ::testing::TestWithParam<bool> {};

// A large message makes the drop hit while data is still being written: no SIGPIPE, a clean failure.
TEST_P(DroppedConnection, MidMessageFailsCleanly) {
    mailtest::SmtpServer server;
    const bool tls = GetParam();
    // TlsOptions is called below before START_SERVER gets to check g_Certs, so the check has to
    // stand here. The run without TLS does not need it.
    if (tls && (g_Certs == nullptr || !g_Certs->ok))
        GTEST_SKIP();
    mailtest::ServerOptions options = tls ? TlsOptions("trusted") : mailtest::ServerOptions{};
    options.dropDuringData = true;
    START_SERVER(server, options);
    CMailConnection connection;
    ASSERT_TRUE(connection.Connect("localhost", tls ? CMailConnection::AuthLogin : CMailConnection::NoLogin,
                                   g_User, g_Password, server.Port()))
        << connection.GetLastError();
    std::string body;
    // The 40000 lines add up to about 1.2 MB.
    for (int i = 0; i < 40000; ++i)
        body += "line " + std::to_string(i) + " of a long message\r\n";
    EXPECT_FALSE(connection.SendMessage(SimpleMessage(body)));
    EXPECT_FALSE(connection.GetLastError().empty());
    EXPECT_FALSE(connection.IsConnected());
    // The event confirms that the server reached the data phase and cut the line itself, so the
    // failure above has the intended cause.
    EXPECT_EQ(server.Events("dropped").size(), 1u);
    EXPECT_TRUE(server.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, DroppedConnection, ::testing::Values(false, true));

TEST(Attachments, ArriveByteForByteWithTheText) {
    mailtest::SmtpServer server;
    START_SERVER(server, mailtest::ServerOptions{});
    mailtest::TempDir files;
    std::string binary;
    // 131 is odd, so every 256 steps run through all byte values, and i >> 8 shifts each run by
    // one. The length 70001 is 2 more than a multiple of 3, so the Base64 text ends in padding.
    for (int i = 0; i < 70001; ++i)
        binary += static_cast<char>((i * 131 + (i >> 8)) & 0xff);
    // Contains a line with a lone dot, which would end the SMTP data if it went out unencoded and
    // unstuffed.
    const std::string report = "Device ID;A00\r\n.\r\n..two\r\n.line\r\n" + std::string(300, 'x') + "\r\nend";
    const std::string umlautName = "Messwerte-\xc3\xa4.bin";
    struct File {
        std::string name;
        std::string bytes;
    };
    const File attached[] = {
        {"data.bin", binary}, {"report.xls", report}, {"empty.dat", ""}, {umlautName, "\x00\xff\r\n"}};
    CMailMessage message = SimpleMessage();
    // The literal is split after \xbc because the "b" of the next word is a hex digit and would be
    // read as part of the escape. The text collects what transports tend to alter: lone and
    // leading dots, a run of "=", trailing blanks and a last line without a line break. It must
    // come back unchanged.
    const std::string text = "Temperatur \xc3\xbc"
                             "ber Grenzwert \r\n.\r\n..\r\n.hidden line\r\n" +
                             std::string(200, '=') + "\r\ntrailing blanks  \r\nlast";
    message.SetText(text);
    message.SetSubject("Messbericht \xe2\x82\xac Nr. 7");
    for (const auto& f : attached) {
        ASSERT_TRUE(mailtest::WriteBytes(files.File(f.name), f.bytes));
        ASSERT_TRUE(message.AddAttachment(files.File(f.name)));
    }
    // A file that does not exist is refused and adds no part; the count of five parts below
    // confirms it.
    EXPECT_FALSE(message.AddAttachment(files.File("missing.bin")));

    CMailConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", CMailConnection::NoLogin, "", "", server.Port()));
    ASSERT_TRUE(connection.SendMessage(message)) << connection.GetLastError();

    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& m = messages[0];
    // The server hands over headers already decoded, so this compares the UTF-8 text and not its
    // encoded form on the wire.
    EXPECT_EQ(mailtest::Header(m, "Subject"), "Messbericht \xe2\x82\xac Nr. 7");
    EXPECT_EQ(mailtest::Header(m, "X-Mailer"), "CMailConnection");
    EXPECT_FALSE(mailtest::Header(m, "Date").empty());
    EXPECT_EQ(mailtest::Header(m, "From"), "Corvane <" + g_User + ">");
    const QJsonArray parts = m.value("parts").toArray();
    // One text part and four attachments, in the order they were added.
    ASSERT_EQ(parts.size(), 5);
    const QJsonObject textPart = parts.at(0).toObject();
    EXPECT_EQ(Str(textPart.value("type")), "text/plain");
    EXPECT_EQ(Str(textPart.value("charset")), "utf-8");
    EXPECT_EQ(Bytes(textPart.value("data")), text);
    for (int i = 0; i < 4; ++i) {
        // Part 0 is the text, so attachment i is part i + 1.
        const QJsonObject part = parts.at(i + 1).toObject();
        EXPECT_EQ(Str(part.value("cte")), "base64");
        EXPECT_EQ(Str(part.value("disposition")), "attachment");
        EXPECT_EQ(Str(part.value("filename")), attached[i].name);
        EXPECT_EQ(Bytes(part.value("data")), attached[i].bytes) << attached[i].name;
    }
}

// A peer that plays a fixed dialogue, optionally one byte at a time, and keeps what it received.
class ScriptedPeer {
public:
    struct Step {
        std::string prefix; // of the client's line; "." ends the data
        std::string reply;
    };
    // The port is left at zero for the kernel to choose, and getsockname reads back the choice.
    // The socket listens before the constructor returns, so a client may connect at once and waits
    // in the backlog until Run accepts it. The thread starts last, when every member it uses is
    // ready.
    ScriptedPeer(std::string greeting, std::vector<Step> steps, bool trickle)
        : m_greeting(std::move(greeting)), m_steps(std::move(steps)), m_trickle(trickle) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 1);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    // If no client ever came, the thread is still in poll; shutting down the listener wakes it, so
    // the join need not wait out the 20 seconds. The descriptor is closed after the join, so that
    // its number cannot be reused while Run still works with it.
    ~ScriptedPeer() {
        shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }
    // Joins first, because Run appends to m_received without a lock. The call blocks until the
    // dialogue is over, so the client has to close its connection before a test asks for the text.
    std::string Received() {
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

private:
    // MSG_NOSIGNAL turns a write to a client that has gone into an ignored error instead of a
    // SIGPIPE that would end the test program. Trickling sends single bytes with pauses, so the
    // client has to assemble its replies from many small reads.
    void Say(int fd, const std::string& text) {
        if (!m_trickle) {
            send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            return;
        }
        for (char c : text) {
            send(fd, &c, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Serves one client and then ends. It splits the received stream into lines and answers each
    // with the first step whose prefix fits; a line that fits no step gets no answer.
    void Run() {
        pollfd watch{m_listener, POLLIN, 0};
        if (poll(&watch, 1, 20000) <= 0)
            return;
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        // After 10 seconds without input recv fails and the loop ends, so a client that hangs
        // cannot block the join forever.
        timeval tv{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        Say(fd, m_greeting);
        // Keeps an incomplete line between reads: one recv may bring half a command or several at
        // once.
        std::string pending;
        bool inData = false;
        char buffer[4096];
        for (;;) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            m_received.append(buffer, static_cast<std::size_t>(got));
            pending.append(buffer, static_cast<std::size_t>(got));
            std::size_t end;
            while ((end = pending.find("\r\n")) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                // Inside the data, message lines must not be taken for commands. A dot-stuffed
                // line such as ".." differs from "." and so does not end the data; skipped lines
                // are still in m_received.
                if (inData && line != ".")
                    continue;
                inData = false;
                for (const auto& step : m_steps) {
                    // Searching backwards from position 0 can match at the start of the line and
                    // nowhere else, so this is a prefix test.
                    if (line.rfind(step.prefix, 0) == 0) {
                        // "CLOSE" is not sent: it is the script's order to hang up without a
                        // reply.
                        if (step.reply == "CLOSE") {
                            close(fd);
                            return;
                        }
                        Say(fd, step.reply);
                        // The prefix must be spelled exactly "DATA" to switch to data mode; a step
                        // with "DAT" would answer but leave the message lines to be matched as
                        // commands.
                        inData = step.prefix == "DATA";
                        break;
                    }
                }
            }
        }
        close(fd);
    }

    std::string m_greeting;
    std::vector<Step> m_steps;
    bool m_trickle;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    // Written by the thread and read after the join in Received.
    std::string m_received;
};

TEST(Replies, MultiLineRepliesArrivingByteByByte) {
    // A hyphen after the code announces a further line and a blank marks the last, so the greeting
    // is complete at "220 ready". The reply to the final dot is built the same way.
    ScriptedPeer peer("220-mail.test first line\r\n220-second line\r\n220 ready\r\n",
                      {{"HELO", "250-mail.test\r\n250 hello\r\n"},
                       {"MAIL FROM:", "250 ok\r\n"},
                       {"RCPT TO:", "250 ok\r\n"},
                       {"DATA", "354 go ahead\r\n"},
                       {".", "250-queued\r\n250 as 12\r\n"},
                       {"QUIT", "221 bye\r\n"}},
                      true);
    {
        // The inner block destroys the connection before Received is called. That sends QUIT and
        // closes the socket, which lets the peer's thread finish.
        CMailConnection connection;
        ASSERT_TRUE(connection.Connect("127.0.0.1", CMailConnection::NoLogin, "", "", peer.Port()))
            << connection.GetLastError();
        ASSERT_TRUE(connection.SendMessage(SimpleMessage(".\r\n..two\r\n.hidden\r\n")))
            << connection.GetLastError();
        // All lines of the reply are kept, without the final line break.
        EXPECT_EQ(connection.GetLastCommandResponse(), "250-queued\r\n250 as 12");
    }
    const std::string wire = peer.Received();
    EXPECT_EQ(wire.rfind("HELO ", 0), 0u);
    // Every line that starts with a dot gains one more: "." becomes "..", "..two" becomes "...two"
    // and ".hidden" becomes "..hidden". The blank line in front is the end of the headers.
    EXPECT_NE(wire.find("\r\n\r\n..\r\n...two\r\n..hidden\r\n"), std::string::npos);
    EXPECT_NE(wire.find("RCPT TO:<one@mail.test>\r\nRCPT TO:<two@mail.test>\r\n"), std::string::npos);
    // The lone dot ends the message, and QUIT follows directly, although the test never asks for
    // it.
    EXPECT_NE(wire.find("\r\n.\r\nQUIT\r\n"), std::string::npos);
}

struct FaultCase {
    const char* what;
    std::string greeting;
    std::vector<ScriptedPeer::Step> steps;
    int method;
    bool connects;         // Connect() succeeds; then SendMessage() is the call that fails
    const char* errorPart; // in GetLastError()
    const char* response;  // GetLastCommandResponse(), nullptr: not checked
};

class ReplyFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ReplyFaults, FailWithAClearError) {
    const FaultCase& c = GetParam();
    ScriptedPeer peer(c.greeting, c.steps, false);
    // Declared after the peer and so destroyed before it: the closed socket ends the peer's recv,
    // and the join in its destructor returns promptly.
    CMailConnection connection;
    // The connection has to give up before the peer's own 10 second limit. Otherwise the peer
    // would close first, and the silent cases would report a closed connection instead of a
    // timeout.
    connection.SetTimeouts(5000, 300);
    const bool connected = connection.Connect("127.0.0.1", c.method, g_User, g_Password, peer.Port());
    // Compares with the expected outcome, so a case that connects when it should not fails here as
    // well. With "recipient refused" the connection succeeds, and the 550 arrives during
    // SendMessage.
    ASSERT_EQ(connected, c.connects) << c.what << ": " << connection.GetLastError();
    if (connected) {
        EXPECT_FALSE(connection.SendMessage(SimpleMessage())) << c.what;
    }
    EXPECT_NE(connection.GetLastError().find(c.errorPart), std::string::npos)
        << c.what << ": " << connection.GetLastError();
    if (c.response != nullptr) {
        EXPECT_EQ(connection.GetLastCommandResponse(), c.response) << c.what;
    }
}

// In the STARTTLS case one reply carries "220 go" and a second line behind it. That line came
// unencrypted, so the client must stop and not take it for a reply received inside TLS. The last
// case sends 6004 characters without a line break, so the client has to limit how much of one line
// it collects. Where a response is given, the server's exact reply must stay readable after the
// failure.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReplyFaults,
    ::testing::Values(
        FaultCase{"malformed greeting",
                  "hello there\r\n",
                  {},
                  CMailConnection::NoLogin,
                  false,
                  "malformed",
                  nullptr},
        FaultCase{
            "silent server", "", {}, CMailConnection::NoLogin, false, "did not answer in time", nullptr},
        FaultCase{"refused greeting",
                  "554 no service\r\n",
                  {},
                  CMailConnection::NoLogin,
                  false,
                  "refused",
                  "554 no service"},
        FaultCase{"planted bytes after STARTTLS",
                  "220 hi\r\n",
                  {{"EHLO", "250-mail.test\r\n250 STARTTLS\r\n"}, {"STARTTLS", "220 go\r\n250 planted\r\n"}},
                  CMailConnection::AuthLogin,
                  false,
                  "before the TLS handshake",
                  nullptr},
        FaultCase{"recipient refused",
                  "220 hi\r\n",
                  {{"HELO", "250 hi\r\n"}, {"MAIL", "250 ok\r\n"}, {"RCPT", "550 no such user\r\n"}},
                  CMailConnection::NoLogin,
                  true,
                  "refused",
                  "550 no such user"},
        FaultCase{"silent after HELO",
                  "220 hi\r\n",
                  {{"HELO", ""}},
                  CMailConnection::NoLogin,
                  false,
                  "did not answer in time",
                  nullptr},
        FaultCase{"closed on HELO",
                  "220 hi\r\n",
                  {{"HELO", "CLOSE"}},
                  CMailConnection::NoLogin,
                  false,
                  "closed the connection",
                  nullptr},
        FaultCase{"reply line without end",
                  "220 " + std::string(6000, 'x'),
                  {},
                  CMailConnection::NoLogin,
                  false,
                  "too long",
                  nullptr}));

} // namespace
