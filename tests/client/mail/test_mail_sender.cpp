// The mail sender end to end against the loopback SMTP server of tests/platform/mail.
#include "platform/mail/SmtpTestServer.h"

#include "client/mail/CBase64Coder.h"
#include "client/mail/CMailSender.h"
#include "client/mail/Md5.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using mailtest::Bytes;
using mailtest::Header;
using mailtest::Str;

namespace {

// The login that the test server accepts; the address also serves as the sender of the mails.
const std::string g_User = "sender@mail.test";
const std::string g_Password = "s3cret pass";

// Owns the loopback server but does not start it in SetUp(), so a test can choose the server's
// options first. Tests call StartServer(), then FillAccount(), then send, and compare the sender's
// result text with what the server recorded.
class MailSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp() keeps the test body from running, so no test gets as far as starting
        // a server.
        if (!mailtest::HaveAiosmtpd())
            GTEST_SKIP() << "python3-aiosmtpd is not installed";
    }
    void StartServer(const mailtest::ServerOptions& options = {}) {
        std::string error;
        ASSERT_TRUE(m_server.Start(options, error)) << error;
    }
    // The account as the configuration page hands it over.
    void FillAccount(CMailSender& sender, const std::string& method = "Authentication Login") {
        // Takes the port from the running server, so StartServer() has to come before this.
        sender.SetAccount(g_User, "127.0.0.1", std::to_string(m_server.Port()), g_Password, method);
        sender.SetTimeoutsForTest(5000, 5000);
    }

    mailtest::SmtpServer m_server;
};

struct MethodCase {
    const char* method;
    const char* mechanism; // nullptr: HELO, no login
};

class LoginMethodTexts : public MailSenderTest, public ::testing::WithParamInterface<MethodCase> {};

// Checks which login the server saw for a method text. The texts are compared with case: "plain
// login" is not "Plain Login" and falls back to LOGIN, as the empty text does. "No Login" greets
// with HELO and logs in not at all.
TEST_P(LoginMethodTexts, TestMailUsesTheNamedLogin) {
    StartServer();
    CMailSender sender;
    FillAccount(sender, GetParam().method);
    sender.SetTestRecipients("one@mail.test");
    sender.SetBody("Corvane Test Email");
    sender.SetSenderName("Corvane Test Email");
    sender.SetSubject("Corvane Test Email");
    sender.SendTestMail();
    EXPECT_EQ(sender.GetResultText(), "E-mail test successful.");

    const auto messages = m_server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The server notes whether the client greeted with EHLO, which is needed for a login and must
    // be absent without one.
    EXPECT_EQ(messages[0].value("esmtp").toBool(), GetParam().mechanism != nullptr);
    const auto auths = m_server.Events("auth");
    if (GetParam().mechanism == nullptr) {
        EXPECT_TRUE(auths.empty());
    } else {
        // Exactly one attempt: the sender goes straight to the named mechanism and does not try
        // others first.
        ASSERT_EQ(auths.size(), 1u);
        EXPECT_EQ(Str(auths[0].value("mechanism")), GetParam().mechanism);
        EXPECT_TRUE(auths[0].value("success").toBool());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, LoginMethodTexts,
                         ::testing::Values(MethodCase{"No Login", nullptr},
                                           MethodCase{"Authentication Login", "LOGIN"},
                                           MethodCase{"Plain Login", "PLAIN"},
                                           MethodCase{"plain login", "LOGIN"}, MethodCase{"", "LOGIN"}));

// Only the account and the recipient are set, so the name, the subject and the body seen here are
// the sender's defaults. Reply-To in a test mail pairs the sender's name with the recipient's
// address.
TEST_F(MailSenderTest, TestMailHeadersAndDefaults) {
    StartServer();
    CMailSender sender;
    FillAccount(sender);
    sender.SetTestRecipients("one@mail.test");
    sender.SendTestMail();
    ASSERT_EQ(sender.GetResultText(), "E-mail test successful.");
    const auto messages = m_server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& m = messages[0];
    EXPECT_EQ(Header(m, "From"), "Test Name <" + g_User + ">");
    EXPECT_EQ(Header(m, "Reply-To"), "Test Name <one@mail.test>");
    EXPECT_EQ(Header(m, "To"), "one@mail.test");
    EXPECT_EQ(Header(m, "Subject"), "Test Title");
    EXPECT_EQ(Header(m, "X-Mailer"), "CMailConnection");
    EXPECT_FALSE(Header(m, "Date").empty());
    const QJsonArray parts = m.value("parts").toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(Str(parts.at(0).toObject().value("charset")), "utf-8");
    EXPECT_EQ(Bytes(parts.at(0).toObject().value("data")), "Test Letter");
}

TEST_F(MailSenderTest, TestMailWithoutSenderNameRepliesToTheRecipients) {
    StartServer();
    CMailSender sender;
    FillAccount(sender);
    // The empty text replaces the default name. From and Reply-To then hold bare addresses without
    // angle brackets.
    sender.SetSenderName("");
    sender.SetTestRecipients("one@mail.test");
    sender.SendTestMail();
    ASSERT_EQ(sender.GetResultText(), "E-mail test successful.");
    const auto messages = m_server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Header(messages[0], "From"), g_User);
    EXPECT_EQ(Header(messages[0], "Reply-To"), "one@mail.test");
}

// The reading holds lines that look like headers and SMTP commands, a line with a single dot, one
// that starts with two dots and a byte that is not valid UTF-8. They must arrive in the body
// unchanged and have no effect on headers or envelope. The \xb0 ends its own literal because a hex
// escape would swallow the C that follows.
TEST_F(MailSenderTest, AlarmMailCarriesReadingsOnlyInTheBody) {
    StartServer();
    CMailSender sender;
    FillAccount(sender);
    // Readings come from the network; they may hold anything.
    const std::string alarm =
        "Date/Time: 03-02-2026 14:05:09;\r\nDevice ID: 100234;\r\nDevice Name: Kiln\r\n"
        "Bcc: evil@attacker.test\r\nSubject: forged;\r\n.\r\nMAIL FROM:<evil@attacker.test>\r\n"
        "A01 High Alarm 99.5 \xb0"
        "C;\r\n..;\r\n";
    sender.SetSenderName("Corvane");
    sender.SetBody(alarm);
    sender.SetSubject("Corvane Alarm Email");
    ASSERT_TRUE(sender.SendAlarmMail("one@mail.test;two@mail.test", alarm)) << sender.GetResultText();
    EXPECT_EQ(sender.GetResultText(), "E-mail send successful.");

    const auto messages = m_server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& m = messages[0];
    EXPECT_EQ(Str(m.value("mail_from")), g_User);
    // The semicolon separates two recipients of the one message.
    ASSERT_EQ(m.value("rcpt_tos").toArray().size(), 2);
    EXPECT_EQ(Header(m, "Subject"), "Corvane Alarm Email");
    EXPECT_EQ(mailtest::HeaderCount(m, "Subject"), 1);
    // The Bcc line in the reading has stayed text; likewise the count of one Subject above shows
    // that the forged one did not become a header.
    EXPECT_EQ(mailtest::HeaderCount(m, "Bcc"), 0);
    EXPECT_EQ(Header(m, "From"), "Corvane <" + g_User + ">");
    // An alarm mail is answered to the sender, unlike a test mail, whose Reply-To carries the
    // recipient's address.
    EXPECT_EQ(Header(m, "Reply-To"), "Corvane <" + g_User + ">");
    const QJsonArray parts = m.value("parts").toArray();
    ASSERT_EQ(parts.size(), 1);
    // Byte for byte, including the dot lines, which SMTP requires the client to escape and the
    // server to restore.
    EXPECT_EQ(Bytes(parts.at(0).toObject().value("data")), alarm);
}

TEST_F(MailSenderTest, AlarmMailMissingARequiredTextKeepsThePreviousResult) {
    StartServer();
    CMailSender sender;
    FillAccount(sender);
    sender.SetSenderName("Corvane");
    sender.SetBody("alarm");
    sender.SetSubject("Corvane Alarm Email");
    ASSERT_TRUE(sender.SendAlarmMail("one@mail.test", "alarm"));
    // Blanks one of the three texts at a time. The alarm is then refused by its return value
    // alone, and the text of the preceding test mail must still be there.
    for (const char* field : {"subject", "body", "name"}) {
        CMailSender copy;
        FillAccount(copy);
        // Wrapped in std::string so that the contents are compared and not the two pointers.
        copy.SetSenderName(std::string(field) == "name" ? "" : "Corvane");
        copy.SetBody(std::string(field) == "body" ? "" : "alarm");
        copy.SetSubject(std::string(field) == "subject" ? "" : "Corvane Alarm Email");
        copy.SetTestRecipients("one@mail.test");
        copy.SendTestMail(); // leaves a result text to keep
        const std::string before = copy.GetResultText();
        EXPECT_FALSE(copy.SendAlarmMail("one@mail.test", "alarm")) << field;
        EXPECT_EQ(copy.GetResultText(), before) << field;
    }
    // One alarm and three tests make four, so none of the refused alarms reached the server.
    EXPECT_EQ(m_server.Messages().size(), 4u); // the first alarm and the three tests
}

struct CheckCase {
    const char* address;
    const char* port;
    const char* to;
    const char* text;
};

// Has no server, since these checks must fail before a connection is tried.
class SenderChecks : public ::testing::TestWithParam<CheckCase> {};

// Runs the same faulty account or recipient through SendToAddress() and SendAlarmMail() and
// expects the same text from both. Each call gets a fresh sender, so a text left by the first
// cannot pass for the result of the second.
TEST_P(SenderChecks, RefuseBeforeConnecting) {
    const CheckCase& c = GetParam();
    CMailSender single;
    single.SetAccount(c.address, "127.0.0.1", c.port, g_Password, "Authentication Login");
    EXPECT_FALSE(single.SendToAddress(c.to));
    EXPECT_EQ(single.GetResultText(), c.text);
    CMailSender alarm;
    alarm.SetAccount(c.address, "127.0.0.1", c.port, g_Password, "Authentication Login");
    EXPECT_FALSE(alarm.SendAlarmMail(c.to, "alarm"));
    EXPECT_EQ(alarm.GetResultText(), c.text);
}

// An empty address and an empty port share one text; the empty recipient has its own. The pointers
// from g_User stay valid because it is a constant that lives as long as the program.
INSTANTIATE_TEST_SUITE_P(
    Cases, SenderChecks,
    ::testing::Values(CheckCase{"", "25", "one@mail.test", "Sender E-mail address /port error."},
                      CheckCase{g_User.c_str(), "", "one@mail.test", "Sender E-mail address /port error."},
                      CheckCase{g_User.c_str(), "25", "", "To E-mail address empty."}));

TEST_F(MailSenderTest, RecipientListSendsOneMailToAllAndEmptiesTheList) {
    StartServer();
    CMailSender sender;
    FillAccount(sender);
    // With an account but no recipients the call only sets a result text, and the sender can still
    // be used afterwards.
    sender.SendToRecipientList();
    EXPECT_EQ(sender.GetResultText(), "To E-mail Address is empty.");
    sender.AddRecipient("one@mail.test");
    // The envelope gets the bare address out of the form with a name, as the last check on the
    // list shows.
    sender.AddRecipient("Two <two@mail.test>");
    sender.SendToRecipientList();
    EXPECT_EQ(sender.GetResultText(), "E-mail send successful.");
    // The list is used up by a successful send, so a second call would not mail the same people
    // again.
    EXPECT_TRUE(sender.GetRecipientList().empty());
    const auto messages = m_server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonArray to = messages[0].value("rcpt_tos").toArray();
    ASSERT_EQ(to.size(), 2);
    EXPECT_EQ(Str(to.at(0)), "one@mail.test");
    EXPECT_EQ(Str(to.at(1)), "two@mail.test");

    // Here the recipient is present and the account is not. This route spells its text with
    // capitals in "Address" and "Port", unlike the one from SendToAddress().
    CMailSender noSender;
    noSender.AddRecipient("one@mail.test");
    noSender.SendToRecipientList();
    EXPECT_EQ(noSender.GetResultText(), "Sender E-mail Address /Port error.");
}

TEST_F(MailSenderTest, AttachmentsOfExistingFilesArriveIntact) {
    StartServer();
    mailtest::TempDir files;
    // A pattern that runs through text and control bytes alike: i = 0 gives 0, i = 1 gives 7919 >>
    // 3 = 989, kept as the low byte 0xdd, and i = 2 gives 1979, kept as 0xbb. The largest product
    // is about 158 million and fits an int.
    std::string binary;
    for (int i = 0; i < 20000; ++i)
        binary += static_cast<char>((i * 7919) >> 3);
    ASSERT_TRUE(mailtest::WriteBytes(files.File("a.bin"), binary));
    ASSERT_TRUE(mailtest::WriteBytes(files.File("b.xls"), "x;y\r\n.\r\n1;2\r\n"));
    CMailSender sender;
    FillAccount(sender);
    // Both the semicolon and the comma separate paths. The file in the middle does not exist and
    // is left out without failing the mail.
    sender.SetAttachments(files.File("a.bin") + ";" + files.File("missing.txt") + "," + files.File("b.xls"));
    ASSERT_TRUE(sender.SendToAddress("one@mail.test")) << sender.GetResultText();
    const auto messages = m_server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonArray parts = messages[0].value("parts").toArray();
    // The body comes first, followed by the two files that exist, in the order given.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(Str(parts.at(1).toObject().value("filename")), "a.bin");
    EXPECT_EQ(Bytes(parts.at(1).toObject().value("data")), binary);
    EXPECT_EQ(Str(parts.at(2).toObject().value("filename")), "b.xls");
    EXPECT_EQ(Bytes(parts.at(2).toObject().value("data")), "x;y\r\n.\r\n1;2\r\n");
}

TEST_F(MailSenderTest, ConnectFailuresGiveTheLinkText) {
    // A port that was just free: nothing listens there.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind() lets the system pick a free one, which getsockname()
    // then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);

    // The first group is the error number, which may be negative, and the second its description.
    const std::regex linkText(R"(Can't link with mailbox! Error:(-?[0-9]+)\.CString: (.+)\.)");
    CMailSender sender;
    sender.SetAccount(g_User, "127.0.0.1", std::to_string(ntohs(address.sin_port)), g_Password, "No Login");
    sender.SetTestRecipients("one@mail.test");
    sender.SendTestMail();
    std::smatch match;
    // Kept in a variable because the match refers to the text it was made from; a temporary would
    // be gone by the time match[1] is read.
    const std::string refused = sender.GetResultText();
    ASSERT_TRUE(std::regex_match(refused, match, linkText)) << refused;
    // For a refused connection the number is the system's own errno value.
    EXPECT_EQ(match[1], std::to_string(ECONNREFUSED));

    StartServer();
    CMailSender wrong;
    FillAccount(wrong, "Plain Login");
    // Overrides the password that FillAccount() has just set, so the order of the two calls
    // matters.
    wrong.SetPassword("wrong");
    EXPECT_FALSE(wrong.SendToAddress("one@mail.test"));
    const std::string loginRefused = wrong.GetResultText();
    ASSERT_TRUE(std::regex_match(loginRefused, match, linkText)) << loginRefused;
    // 535 is the SMTP reply for rejected credentials; the server's answer has to show through in
    // the text.
    EXPECT_NE(loginRefused.find("535"), std::string::npos) << loginRefused;

    CMailSender badPort;
    FillAccount(badPort);
    // Starts with digits but is not a number as a whole, and must not be taken as port 25. It is
    // reported in the same form as a failed connection.
    badPort.SetPort("25x");
    EXPECT_FALSE(badPort.SendToAddress("one@mail.test"));
    EXPECT_TRUE(std::regex_match(badPort.GetResultText(), linkText)) << badPort.GetResultText();
    EXPECT_TRUE(m_server.Messages().empty());
}

// A server that takes the connection and never greets: only Abort ends the wait for the
// greeting before its time-out (a minute here), and the result says the exchange failed.
TEST(MailSenderAbort, AbortEndsAnExchangeWithASilentServer) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here on the system completes connections by itself, so the sender can connect before
    // accept() is called.
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    CMailSender sender;
    sender.SetAccount(g_User, "127.0.0.1", std::to_string(ntohs(address.sin_port)), g_Password, "No Login");
    sender.SetTimeoutsForTest(60000, 60000);
    sender.SetTestRecipients("one@mail.test");
    // The sender works in its own thread while this one aborts it; its result is read only after
    // the join.
    std::thread worker([&] { sender.SendTestMail(); });
    // Blocks until the sender has connected, which keeps Abort() from coming before the
    // connection. The accepted socket stays open to the end, because closing it would end the wait
    // without Abort().
    const int accepted = accept(listener, nullptr, nullptr); // connected: the greeting wait begins
    sender.Abort();
    worker.join();
    // A search backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this prefix.
    EXPECT_EQ(sender.GetResultText().rfind("Can't link with mailbox! Error:", 0), 0u)
        << sender.GetResultText();
    EXPECT_EQ(sender.GetResultText().find("did not answer in time"), std::string::npos)
        << sender.GetResultText();
    // An aborted sender stays stopped.
    EXPECT_FALSE(sender.SendToAddress("one@mail.test"));
    close(accepted);
    close(listener);
}

TEST_F(MailSenderTest, PasswordIsNotSentInClearToARemoteServer) {
    StartServer();
    CMailSender sender;
    FillAccount(sender);
    // The server is on the loopback address, where the other tests do log in without encryption;
    // this makes the sender treat it as a remote one.
    sender.TreatPeerAsRemoteForTest(true);
    EXPECT_FALSE(sender.SendToAddress("one@mail.test"));
    EXPECT_EQ(sender.GetResultText().rfind("Can't link with mailbox! Error:", 0), 0u);
    EXPECT_NE(sender.GetResultText().find("the password is not sent over an unencrypted connection"),
              std::string::npos)
        << sender.GetResultText();
    // The refusal comes before any login attempt, so the server has not seen the password in any
    // form.
    EXPECT_TRUE(m_server.Events("auth").empty());
    EXPECT_TRUE(m_server.Messages().empty());
}

TEST_F(MailSenderTest, DroppedConnectionGivesTheSendText) {
    mailtest::ServerOptions options;
    // The connection is made and the mail begun before the server drops it, so the text is the one
    // for sending and not the one for linking.
    options.dropDuringData = true;
    StartServer(options);
    CMailSender sender;
    FillAccount(sender, "No Login");
    EXPECT_FALSE(sender.SendToAddress("one@mail.test"));
    EXPECT_EQ(sender.GetResultText().rfind("Send information failed! error response:", 0), 0u)
        << sender.GetResultText();
    EXPECT_TRUE(m_server.Messages().empty());
}

TEST_F(MailSenderTest, LineBreaksInHeaderTextsAreRefused) {
    StartServer();
    struct Case {
        const char* what;
        // Run after all the fields have been given good values, so the one it changes is the only
        // reason for a refusal.
        std::function<void(CMailSender&)> spoil;
        std::string to;
        const char* result;
    };
    // A lone \n counts as a line break just as \r\n does. The recipient case changes nothing on
    // the sender, because its text is passed to SendAlarmMail() instead.
    const Case cases[] = {
        {"subject", [](CMailSender& s) { s.SetSubject("Alarm\r\nBcc: evil@attacker.test"); }, "one@mail.test",
         "E-mail not sent: the subject holds a line break."},
        {"sender name", [](CMailSender& s) { s.SetSenderName("Corvane\nBcc: evil@attacker.test"); },
         "one@mail.test", "E-mail not sent: the sender name holds a line break."},
        {"sender address",
         [](CMailSender& s) { s.SetSenderAddress(g_User + "\r\nRCPT TO:<evil@attacker.test>"); },
         "one@mail.test", "E-mail not sent: the sender address holds a line break."},
        {"recipient", [](CMailSender&) {}, "one@mail.test\r\nRCPT TO:<evil@attacker.test>",
         "E-mail not sent: a recipient holds a line break."},
    };
    for (const auto& c : cases) {
        CMailSender sender;
        FillAccount(sender);
        sender.SetSenderName("Corvane");
        sender.SetSubject("Corvane Alarm Email");
        sender.SetBody("alarm");
        c.spoil(sender);
        EXPECT_FALSE(sender.SendAlarmMail(c.to, "alarm")) << c.what;
        EXPECT_EQ(sender.GetResultText(), c.result) << c.what;
    }
    EXPECT_TRUE(m_server.Messages().empty());
    EXPECT_TRUE(m_server.Events("auth").empty()) << "nothing reaches the server";
}

// The recipients as typed on the configuration page: a text that is not an address list is
// refused as not valid, naming what was typed; a comma in a name does not make two addresses.
TEST_F(MailSenderTest, RecipientTextsThatDoNotParseAreNotValid) {
    StartServer();
    // Two addresses with just a space between them, and a name whose angle bracket is not closed.
    // The result quotes the text as typed.
    const struct {
        const char* to;
        const char* result;
    } refused[] = {
        {"one@plant.test two@plant.test",
         "E-mail not sent: the recipient address \"one@plant.test two@plant.test\" is not valid."},
        {"Ops Team <ops@plant.test",
         "E-mail not sent: the recipient address \"Ops Team <ops@plant.test\" is not valid."},
    };
    for (const auto& c : refused) {
        CMailSender sender;
        FillAccount(sender);
        sender.SetTestRecipients(c.to);
        sender.SendTestMail();
        EXPECT_EQ(sender.GetResultText(), c.result) << c.to;
    }
    EXPECT_TRUE(m_server.Messages().empty());

    CMailSender sender;
    FillAccount(sender);
    // A comma can separate recipients, but here it belongs to the name before the angle bracket.
    // One recipient must come out, and the header must carry the name in quotes so that other mail
    // programs read it the same way.
    sender.SetTestRecipients("Doe, Jane <jane@mail.test>");
    sender.SendTestMail();
    EXPECT_EQ(sender.GetResultText(), "E-mail test successful.");
    const auto messages = m_server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonArray to = messages[0].value("rcpt_tos").toArray();
    ASSERT_EQ(to.size(), 1);
    EXPECT_EQ(to.at(0).toString().toStdString(), "jane@mail.test");
    EXPECT_EQ(Header(messages[0], "To"), "\"Doe, Jane\" <jane@mail.test>");
}

// The time budget of one exchange, set short here: a server that never answers, one that sends
// its replies a byte at a time, and one that never answers QUIT. The per-read time-out is a
// minute, so only the budget can end the first two; QUIT gets a few seconds and its silence
// does not fail a message that was taken.
struct BudgetCase {
    const char* what;
    mailtest::ServerOptions options;
    // Both the expected return value and whether the server ends up with a message.
    bool sent;
    // Just the beginning is compared, because the rest of the text depends on where the exchange
    // was when it ended.
    const char* resultStart;
};

// GoogleTest finds this by its name and argument type and uses it to print a parameter; otherwise
// it would dump the bytes of the struct.
void PrintTo(const BudgetCase& c, std::ostream* os) {
    *os << c.what;
}

class ExchangeBudget : public MailSenderTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(ExchangeBudget, OneDeadlineFromConnectToQuit) {
    const BudgetCase& c = GetParam();
    StartServer(c.options);
    CMailSender sender;
    FillAccount(sender, "No Login");
    sender.SetTimeoutsForTest(60000, 60000);
    // 2000 ms here is the "2 s" that the failure text must name below.
    sender.SetExchangeTimeoutForTest(2000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sender.SendToAddress("one@mail.test"), c.sent) << sender.GetResultText();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(sender.GetResultText().rfind(c.resultStart, 0), 0u) << sender.GetResultText();
    if (!c.sent) {
        EXPECT_NE(sender.GetResultText().find("within the 2 s allowed"), std::string::npos)
            << sender.GetResultText();
    }
    // The reason is set into a sentence that ends with its own full stop, so a doubled one would
    // show that the two were joined badly.
    EXPECT_EQ(sender.GetResultText().find(".."), std::string::npos) << sender.GetResultText();
    // Far below the minute a read may wait: the budget, not the read time-out, ended it.
    EXPECT_LT(took, std::chrono::seconds(20)) << c.what;
    // A server that ignores QUIT has taken the message by then, so it counts as sent.
    EXPECT_EQ(m_server.Messages().size(), c.sent ? 1u : 0u) << c.what;
}

// Takes a pointer to a member so that a case can name the one flag it needs; the other options
// keep their defaults.
mailtest::ServerOptions Fault(bool mailtest::ServerOptions::*flag) {
    mailtest::ServerOptions options;
    options.*flag = true;
    return options;
}

INSTANTIATE_TEST_SUITE_P(Servers, ExchangeBudget,
                         ::testing::Values(BudgetCase{"silent", Fault(&mailtest::ServerOptions::silent),
                                                      false, "Can't link with mailbox! Error:"},
                                           BudgetCase{"trickle", Fault(&mailtest::ServerOptions::trickle),
                                                      false, "Can't link with mailbox! Error:"},
                                           BudgetCase{"ignores QUIT",
                                                      Fault(&mailtest::ServerOptions::ignoreQuit), true,
                                                      "E-mail send successful."}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "ignores QUIT" becomes "ignores_QUIT". The cast to unsigned char is
                             // needed because isalnum() is undefined for negative values.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Checks the coder and the digest that the client's headers offer against fixed known answers.
TEST(ClientReExports, CoderAndDigestAreTheKitsOwn) {
    CBase64Coder coder;
    coder.Encode("foobar");
    EXPECT_STREQ(coder.GetEncodedText(), "Zm9vYmFy");
    MD5Context context;
    MD5Init(&context);
    // The length of 3 leaves out the terminating zero, which would change the digest.
    MD5Update(&context, reinterpret_cast<const unsigned char*>("abc"), 3);
    unsigned char digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(plat::ToLowerHex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
