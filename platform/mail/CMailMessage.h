// One e-mail: envelope addresses, headers, the text and the attachments. Compose() gives the
// message as it goes after DATA (CR LF lines, not yet dot-stuffed).
#pragma once

#include "platform/mail/CMailAddress.h"
#include "platform/mail/CMailBodyPart.h"

#include <ctime>
#include <string>
#include <vector>

namespace plat {

class CMailMessage {
public:
    CMailMessage();

    // Character set of the text part and of header words with 8-bit bytes.
    void SetCharset(const std::string& charset);
    const std::string& GetCharset() const { return m_charset; }

    // Setters refuse (false, nothing changed) a value that could break out of its header; a
    // refusal also makes Compose() fail, so an ignored return value cannot send a bad message.
    bool SetFrom(const CMailAddress& from);
    bool AddReplyTo(const CMailAddress& address);
    bool AddTo(const CMailAddress& address);
    bool AddTo(const std::string& list); // "a@x, Name <b@y>; ..."
    bool SetSubject(const std::string& subject);
    void SetText(const std::string& text); // any bytes; only ever the body
    bool AddAttachment(const std::string& path);
    bool AddAttachment(const CMailBodyPart& part);

    const CMailAddress& GetFrom() const { return m_from; }
    const std::vector<CMailAddress>& GetTo() const { return m_to; }
    const std::vector<CMailAddress>& GetReplyTo() const { return m_replyTo; }
    const std::string& GetSubject() const { return m_subject; }
    const std::vector<CMailBodyPart>& GetAttachments() const { return m_attachments; }
    // Why the last setter refused, empty while none did.
    const std::string& GetRefusal() const { return m_refusal; }

    void SetDate(std::time_t when) { m_date = when; } // default: the time of Compose()

    bool Compose(std::string& out, std::string& error) const;

    // RFC 5322 date in the local zone, "Tue, 03 Feb 2026 14:05:09 +0100", whatever the locale.
    static std::string FormatDate(std::time_t when);

private:
    bool Refuse(const std::string& why);
    bool RefuseAddress(const char* role, const CMailAddress& address);

    std::string m_charset = "UTF-8";
    CMailAddress m_from;
    std::vector<CMailAddress> m_replyTo;
    std::vector<CMailAddress> m_to;
    std::string m_subject;
    std::string m_text;
    bool m_hasText = false;
    std::vector<CMailBodyPart> m_attachments;
    std::string m_refusal;
    std::time_t m_date = 0;
};

} // namespace plat
