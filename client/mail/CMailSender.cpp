/*
 * Turns the stored fields into one e-mail and sends it through the mail kit, leaving the outcome
 * in m_resultText. A public send method has a builder fill a message through BuildMessage, then
 * hands it to Send; all but the test mail check their preconditions first. BuildMessage also sets
 * m_loginCode, which Send reads, so the message must be built before it is sent. Send opens a
 * connection for that message alone and publishes it in m_current under m_abortMutex, where Abort
 * can reach it from another thread.
 */
#include "client/mail/CMailSender.h"

#include "platform/mail/CMailConnection.h"
#include "platform/mail/CMailMessage.h"
#include "platform/system/System.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The result texts: a number for "%d", a text for "%s".
std::string Format(const char* pattern, int number, const std::string& text) {
    std::string out;
    // One pass from left to right: inserted text is not scanned again, so a percent sign in a
    // server's reply is copied as it stands. With 5 and "timed out", "Error:%d.CString: %s." gives
    // "Error:5.CString: timed out."
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            out += std::to_string(number);
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            out += text;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string Format(const char* pattern, const std::string& text) {
    return Format(pattern, 0, text);
}

// An error text ends the result's sentence, which has its own full stop.
std::string WithoutFullStop(std::string text) {
    // "Timed out. " loses its space, then its stop; a text of stops alone ends up empty.
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

CMailSender::CMailSender() = default;
CMailSender::~CMailSender() = default;

void CMailSender::SetAccount(const std::string& address, const std::string& server, const std::string& port,
                             const std::string& password, const std::string& method) {
    m_senderAddress = address;
    m_server = server;
    m_port = port;
    m_password = password;
    m_loginMethod = method;
}

void CMailSender::SetTimeoutSeconds(int seconds) {
    // 45 becomes 45000 ms; 0 or a negative number brings back 30000 ms even after a longer budget
    // was set.
    m_exchangeTimeoutMs = (seconds > 0 ? seconds : kDefaultExchangeSeconds) * 1000;
}

void CMailSender::SetTimeoutsForTest(int connectMs, int replyMs) {
    m_connectTimeoutMs = connectMs;
    m_replyTimeoutMs = replyMs;
}

int CMailSender::LoginCode(const std::string& method) {
    // The comparison is exact, so "plain login" in small letters also ends up as AuthLogin.
    if (method == "No Login")
        return plat::CMailConnection::NoLogin;
    if (method == "Plain Login")
        return plat::CMailConnection::PlainLogin;
    return plat::CMailConnection::AuthLogin;
}

std::unique_ptr<plat::CMailMessage> CMailSender::BuildMessage(const std::string& to, bool testReplyTo) {
    // The program's texts are UTF-8, so the text part and header words declare it.
    m_charset = "UTF-8";
    auto message = std::make_unique<plat::CMailMessage>();
    message->SetCharset(m_charset);
    if (!to.empty())
        message->AddTo(to);
    if (!m_subject.empty())
        message->SetSubject(m_subject);
    if (!m_body.empty())
        message->SetText(m_body);
    if (!m_attachments.empty()) {
        // For "a.txt;b.txt" the first round cuts at 5 and moves start to 6; the second finds no
        // separator, takes the rest and stops. A doubled or trailing separator gives an empty
        // piece, which is skipped. Spaces are not trimmed.
        std::size_t start = 0;
        while (start <= m_attachments.size()) {
            const auto end = m_attachments.find_first_of(",;", start);
            const std::string path =
                m_attachments.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!path.empty() && plat::IsRegularFile(path))
                message->AddAttachment(path);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    const plat::CMailAddress from(m_senderAddress, m_senderName);
    message->SetFrom(from);
    if (testReplyTo) {
        // Replies to a test go to its recipients, under the sender's name.
        std::vector<plat::CMailAddress> recipients;
        if (plat::CMailAddress::ParseList(m_testRecipients, recipients)) {
            // A single recipient is paired with the sender's name; several go in as bare
            // addresses. A list that does not parse adds no reply address.
            if (recipients.size() == 1)
                message->AddReplyTo(plat::CMailAddress(recipients.front().GetAddress(), m_senderName));
            else
                for (const auto& recipient : recipients)
                    message->AddReplyTo(plat::CMailAddress(recipient.GetAddress()));
        }
    } else {
        message->AddReplyTo(from);
    }
    // Send reads this code, not the method text, so a changed m_loginMethod takes effect with the
    // next message built.
    m_loginCode = LoginCode(m_loginMethod);
    return message;
}

std::unique_ptr<plat::CMailMessage> CMailSender::CreateTestMessage(const std::string& recipients,
                                                                   const std::string& method) {
    m_loginMethod = method;
    return BuildMessage(recipients, true);
}

std::unique_ptr<plat::CMailMessage> CMailSender::CreateListMessage(const std::string& method) {
    m_loginMethod = method;
    std::string to;
    // Joining empties the list: "A" and "B" become "A,B". It stays empty even if the send then
    // fails, so another try needs the recipients added again.
    while (!m_recipientList.empty()) {
        to = to.empty() ? m_recipientList.front() : to + "," + m_recipientList.front();
        m_recipientList.pop_front();
    }
    return BuildMessage(to, false);
}

std::unique_ptr<plat::CMailMessage> CMailSender::CreateSingleMessage(const std::string& address) {
    return BuildMessage(address, false);
}

std::unique_ptr<plat::CMailMessage> CMailSender::CreateAlarmMessage(const std::string& recipients,
                                                                    const std::string&) {
    if (recipients.empty() || m_subject.empty() || m_body.empty() || m_senderName.empty())
        return nullptr;
    return BuildMessage(recipients, false);
}

bool CMailSender::Send(const plat::CMailMessage& message, const char* successText) {
    if (!message.GetRefusal().empty()) {
        std::string why = message.GetRefusal();
        // The refusal continues a sentence, hence the small first letter. The cast matters because
        // tolower is undefined for negative values other than EOF.
        why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        m_resultText = "E-mail not sent: " + why;
        return false;
    }
    int port = 0;
    // from_chars stops at the first character that is no digit, so only the comparison of
    // parsed.ptr with the end rejects "25x", which would otherwise pass as 25.
    const auto parsed = std::from_chars(m_port.data(), m_port.data() + m_port.size(), port);
    if (parsed.ec != std::errc() || parsed.ptr != m_port.data() + m_port.size())
        port = 0; // the kit rejects it with its own text

    plat::CMailConnection connection;
    connection.SetTimeouts(m_connectTimeoutMs, m_replyTimeoutMs);
    connection.SetExchangeTimeout(m_exchangeTimeoutMs);
    connection.TreatPeerAsRemoteForTest(m_peerRemoteForTest);
    {
        // Abort sets m_aborted under this same lock: either it came first and is passed on here,
        // or it comes later and finds m_current. Checking and registering under separate locks
        // would let an abort slip between them.
        std::lock_guard lock(m_abortMutex);
        if (m_aborted.load())
            connection.Abort();
        m_current = &connection;
    }
    // Declared after connection and so destroyed before it on every return path: m_current is
    // cleared while the connection still exists. The lock makes this wait for an Abort that is
    // using the pointer.
    struct Unregister {
        CMailSender* sender;
        ~Unregister() {
            std::lock_guard lock(sender->m_abortMutex);
            sender->m_current = nullptr;
        }
    } unregister{this};
    if (!connection.Connect(m_server, m_loginCode, m_senderAddress, m_password, port, std::string())) {
        m_resultText = Format("Can't link with mailbox! Error:%d.CString: %s.", connection.GetLastErrorCode(),
                              WithoutFullStop(connection.GetLastError()));
        return false;
    }
    if (!connection.SendMessage(message)) {
        const std::string response = connection.GetLastCommandResponse().empty()
                                         ? connection.GetLastError()
                                         : connection.GetLastCommandResponse();
        m_resultText = Format("Send information failed! error response:%s", response);
        return false;
    }
    m_resultText = successText;
    return true;
}

void CMailSender::SendTestMail() {
    const auto message = CreateTestMessage(m_testRecipients, m_loginMethod);
    Send(*message, "E-mail test successful.");
}

void CMailSender::SendToRecipientList() {
    // These checks run before CreateListMessage because building drains the list; a missing port
    // leaves the recipients queued.
    if (m_senderAddress.empty() || m_port.empty()) {
        m_resultText = "Sender E-mail Address /Port error.";
        return;
    }
    if (m_recipientList.empty()) {
        m_resultText = "To E-mail Address is empty.";
        return;
    }
    const auto message = CreateListMessage(m_loginMethod);
    Send(*message, "E-mail send successful.");
}

bool CMailSender::SendToAddress(const std::string& address) {
    if (m_senderAddress.empty() || m_port.empty()) {
        m_resultText = "Sender E-mail address /port error.";
        return false;
    }
    if (address.empty()) {
        m_resultText = "To E-mail address empty.";
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto message = CreateSingleMessage(address);
    return Send(*message, "E-mail send successful.");
}

bool CMailSender::SendAlarmMail(const std::string& recipients, const std::string& alarmText) {
    if (m_senderAddress.empty() || m_port.empty()) {
        m_resultText = "Sender E-mail address /port error.";
        return false;
    }
    if (recipients.empty()) {
        m_resultText = "To E-mail address empty.";
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto message = CreateAlarmMessage(recipients, alarmText);
    if (!message)
        return false;
    return Send(*message, "E-mail send successful.");
}

void CMailSender::Abort() {
    std::lock_guard lock(m_abortMutex);
    // Nothing clears this flag, so a sender once aborted stays aborted and further mail needs a
    // new object.
    m_aborted = true;
    if (m_current)
        m_current->Abort();
}
