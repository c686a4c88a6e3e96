// Composes one e-mail per call and sends it over SMTP; the outcome is left as a result text.
// A sender is used by one thread at a time; the caller fills the fields before it starts it.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace plat {
class CMailConnection;
class CMailMessage;
} // namespace plat

class CMailSender {
public:
    CMailSender();
    ~CMailSender();

    void SetSenderAddress(const std::string& address) { m_senderAddress = address; }
    void SetServer(const std::string& server) { m_server = server; }
    void SetPort(const std::string& port) { m_port = port; }
    void SetPassword(const std::string& password) { m_password = password; }
    // "No Login", "Authentication Login" or "Plain Login"; any other text counts as
    // "Authentication Login".
    void SetLoginMethod(const std::string& method) { m_loginMethod = method; }
    void SetAccount(const std::string& address, const std::string& server, const std::string& port,
                    const std::string& password, const std::string& method);
    void SetTestRecipients(const std::string& recipients) { m_testRecipients = recipients; }
    void AddRecipient(const std::string& address) { m_recipientList.push_back(address); }
    const std::list<std::string>& GetRecipientList() const { return m_recipientList; }
    void SetAttachments(const std::string& paths) { m_attachments = paths; } // "," or ";" between
    void SetBody(const std::string& body) { m_body = body; }
    void SetSenderName(const std::string& name) { m_senderName = name; }
    void SetSubject(const std::string& subject) { m_subject = subject; }

    void SendTestMail();
    void SendToRecipientList();
    bool SendToAddress(const std::string& address);
    // The alarm text reaches the e-mail only through the body, which the caller sets to it.
    bool SendAlarmMail(const std::string& recipients, const std::string& alarmText);
    std::string GetResultText() const { return m_resultText; }
    // From another thread: ends the send under way and refuses later ones, so a program that
    // stops never waits out a slow mail server.
    void Abort();

    // The budget of one whole exchange with the server, connect to QUIT (EmailPara.ini's
    // Timeout, 30 s by default); 0 or less keeps the default.
    void SetTimeoutSeconds(int seconds);
    // Test hooks for the kit: time-outs, and treating a loopback server as remote.
    void SetTimeoutsForTest(int connectMs, int replyMs);
    void SetExchangeTimeoutForTest(int ms) { m_exchangeTimeoutMs = ms; }
    void TreatPeerAsRemoteForTest(bool remote) { m_peerRemoteForTest = remote; }

    static int LoginCode(const std::string& method);

private:
    std::unique_ptr<plat::CMailMessage> CreateTestMessage(const std::string& recipients,
                                                          const std::string& method);
    std::unique_ptr<plat::CMailMessage> CreateListMessage(const std::string& method);
    std::unique_ptr<plat::CMailMessage> CreateSingleMessage(const std::string& address);
    std::unique_ptr<plat::CMailMessage> CreateAlarmMessage(const std::string& recipients,
                                                           const std::string& alarmText);
    // Common part of every builder; testReplyTo sends replies to the test recipients.
    std::unique_ptr<plat::CMailMessage> BuildMessage(const std::string& to, bool testReplyTo);
    bool Send(const plat::CMailMessage& message, const char* successText);

    int m_loginCode = 0;
    std::string m_charset;
    std::string m_resultText;
    std::string m_senderAddress;
    std::string m_server;
    std::string m_port;
    std::string m_password;
    std::string m_loginMethod;
    std::string m_testRecipients;
    std::list<std::string> m_recipientList;
    std::string m_attachments;
    std::string m_body = "Test Letter";
    std::string m_senderName = "Test Name";
    std::string m_subject = "Test Title";

    bool m_peerRemoteForTest = false;
    int m_connectTimeoutMs = 30000;
    int m_replyTimeoutMs = 60000;
    int m_exchangeTimeoutMs = kDefaultExchangeSeconds * 1000;
    static constexpr int kDefaultExchangeSeconds = 30;
    std::mutex m_abortMutex;
    std::atomic<bool> m_aborted{false};
    plat::CMailConnection* m_current = nullptr; // the connection of the send under way
};
