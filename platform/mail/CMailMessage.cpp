/*
 * Collects the pieces of one e-mail and turns them into the bytes of a MIME message. Setters store
 * a value after checking it, and a refused value leaves its reason in m_refusal, which Compose
 * looks at before anything else. Compose then writes the headers, folding address lists through
 * AddressHeader, and adds either a lone text part or a multipart/mixed body. RandomHex feeds the
 * Message-ID and the boundary, so composing the same message twice gives different bytes. No
 * method clears a refusal.
 */
#include "platform/mail/CMailMessage.h"

#include <cctype>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace plat {

namespace {

// Takes four bits per digit from a 64-bit draw, so 16 digits use it up and the next needs a second
// draw. The two cover up to 32 digits; the callers here ask for 16 and 24. The engine is per
// thread, so no lock is needed.
std::string RandomHex(int digits) {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    std::uint64_t bits = engine();
    for (int i = 0; i < digits; ++i) {
        if (i == 16)
            bits = engine();
        out += hex[bits & 15];
        bits >>= 4;
    }
    return out;
}

std::size_t FirstLineLength(const std::string& text) {
    const auto end = text.find("\r\n");
    return end == std::string::npos ? text.size() : end;
}

// Joins addresses, starting a continuation line before one that would pass 76 characters.
std::string AddressHeader(const std::string& name, const std::vector<CMailAddress>& list,
                          const std::string& charset) {
    std::string out = name + ": ";
    std::size_t lineLength = out.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Format gets the column at which the item would start, counting the comma and space for
        // all but the first.
        std::string item = list[i].Format(charset, lineLength + (i > 0 ? 2 : 0));
        if (i > 0) {
            // With 50 characters on the line, an item whose first line has 23 gives 50 + 2 + 23 +
            // 1 = 76 and stays; one of 24 gives 77 and moves down. The final 1 keeps room for a
            // following comma.
            out += ',';
            // The separator and the item's first line must fit, or the item starts a new line.
            if (lineLength + 2 + FirstLineLength(item) + 1 > CMailAddress::kMaxLineLength) {
                out += "\r\n ";
                lineLength = 1;
                // The first formatting was for the old column, so it is redone for column 1, just
                // after the folding space.
                item = list[i].Format(charset, lineLength);
            } else {
                out += ' ';
                lineLength += 2;
            }
        }
        out += item;
        const auto lastBreak = item.rfind('\n');
        // An item may hold line breaks of its own; then only what follows the last one counts. For
        // 30 characters with the break at index 20, that is 30 - 20 - 1 = 9.
        lineLength = lastBreak == std::string::npos ? lineLength + item.size() : item.size() - lastBreak - 1;
    }
    return out + "\r\n";
}

bool IsValidCharset(const std::string& charset) {
    if (charset.empty())
        return false;
    // The unsigned char matters: isalnum is undefined for the negative values a plain char can
    // hold.
    for (unsigned char c : charset)
        if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':'))
            return false;
    return true;
}

} // namespace

CMailMessage::CMailMessage() = default;

// Returns false in every case, so a setter can record the reason and return in one statement.
bool CMailMessage::Refuse(const std::string& why) {
    // The first refusal is the one to tell; later ones often follow from it.
    if (m_refusal.empty())
        m_refusal = why;
    return false;
}

// A charset that fails the check is dropped without a refusal: the previous one stays and Compose
// still works.
void CMailMessage::SetCharset(const std::string& charset) {
    if (IsValidCharset(charset))
        m_charset = charset;
}

// Line breaks are looked for first, because the last message quotes the address and would carry
// the break into the error text.
bool CMailMessage::RefuseAddress(const char* role, const CMailAddress& address) {
    if (CMailAddress::HasLineBreak(address.GetName()))
        return Refuse(std::string("The ") + role + " name holds a line break.");
    if (CMailAddress::HasLineBreak(address.GetAddress()))
        return Refuse(std::string("The ") + role + " address holds a line break.");
    return Refuse(std::string("The ") + role + " address \"" + address.GetAddress() + "\" is not valid.");
}

bool CMailMessage::SetFrom(const CMailAddress& from) {
    if (!from.IsValid())
        return RefuseAddress("sender", from);
    m_from = from;
    return true;
}

bool CMailMessage::AddReplyTo(const CMailAddress& address) {
    if (!address.IsValid())
        return RefuseAddress("reply", address);
    m_replyTo.push_back(address);
    return true;
}

bool CMailMessage::AddTo(const CMailAddress& address) {
    if (!address.IsValid())
        return RefuseAddress("recipient", address);
    m_to.push_back(address);
    return true;
}

bool CMailMessage::AddTo(const std::string& list) {
    std::string bad;
    if (!CMailAddress::ParseList(list, m_to, &bad)) {
        if (CMailAddress::HasLineBreak(bad))
            return Refuse("A recipient holds a line break.");
        return Refuse("The recipient address \"" + bad + "\" is not valid.");
    }
    return true;
}

bool CMailMessage::SetSubject(const std::string& subject) {
    if (!CMailAddress::IsValidName(subject))
        return Refuse("The subject holds a line break.");
    m_subject = subject;
    return true;
}

// Sets m_hasText even for an empty string, so an empty text still gets its own part beside
// attachments.
void CMailMessage::SetText(const std::string& text) {
    m_text = text;
    m_hasText = true;
}

bool CMailMessage::AddAttachment(const std::string& path) {
    CMailBodyPart part;
    std::string error;
    if (!CMailBodyPart::FromFile(path, part, error))
        return false; // an unreadable file is left out, not a reason to stop the e-mail
    return AddAttachment(part);
}

bool CMailMessage::AddAttachment(const CMailBodyPart& part) {
    if (!part.IsValid())
        return Refuse("An attachment name holds a line break.");
    m_attachments.push_back(part);
    return true;
}

std::string CMailMessage::FormatDate(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // Seconds east of UTC become minutes, and the sign is printed apart from the digits. For
    // -12600 that is -210, then 210 / 60 = 3 and 210 % 60 = 30, giving -0330.
    const long offset = local.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday % 7],
                  local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    return text;
}

// On failure only error is written and out keeps its old content; on success error is left alone.
bool CMailMessage::Compose(std::string& out, std::string& error) const {
    if (!m_refusal.empty()) {
        error = m_refusal;
        return false;
    }
    if (m_to.empty()) {
        error = "The e-mail has no recipient.";
        return false;
    }
    std::string headers;
    headers += "Date: " + FormatDate(m_date != 0 ? m_date : std::time(nullptr)) + "\r\n";
    if (!m_from.GetAddress().empty())
        headers += AddressHeader("From", {m_from}, m_charset);
    if (!m_replyTo.empty())
        headers += AddressHeader("Reply-To", m_replyTo, m_charset);
    headers += AddressHeader("To", m_to, m_charset);
    if (!m_subject.empty()) {
        // Long or 8-bit subjects go as encoded words, which fold within the line limit.
        const bool encode = HasEightBit(m_subject) || m_subject.size() > 900;
        // The 9 is the length of "Subject: ", which already stands on the line.
        headers += "Subject: " + (encode ? EncodeHeaderWords(m_subject, m_charset, 9) : m_subject) + "\r\n";
    }
    const std::string& from = m_from.GetAddress();
    const auto at = from.rfind('@');
    // The sender's domain is what follows the last @, so a@x gives x. No sender, or nothing after
    // the @, gives localhost.
    const std::string domain =
        at == std::string::npos || at + 1 == from.size() ? "localhost" : from.substr(at + 1);
    // The time here is the current one even when SetDate chose another for the Date header.
    headers +=
        "Message-ID: <" + std::to_string(std::time(nullptr)) + "." + RandomHex(16) + "@" + domain + ">\r\n";
    headers += "X-Mailer: CMailConnection\r\n";
    headers += "MIME-Version: 1.0\r\n";

    const CMailBodyPart text = CMailBodyPart::Text(m_text, m_charset);
    if (m_attachments.empty()) {
        // Without attachments the part's headers join the message headers, and a text that was
        // never set goes out as an empty body.
        out = headers + text.ComposeHeaders(m_charset) + "\r\n" + text.ComposeContent();
        return true;
    }
    // "=_" never occurs in quoted-printable or Base64 content, so the boundary cannot either.
    const std::string boundary = "----=_Part_" + RandomHex(24);
    out = headers + "Content-Type: multipart/mixed;\r\n\tboundary=\"" + boundary + "\"\r\n\r\n" +
          "This is a multi-part message in MIME format.\r\n";
    // The CR LF before the dashes belongs to the delimiter, not to the part above it.
    if (m_hasText)
        out += "\r\n--" + boundary + "\r\n" + text.Compose(m_charset);
    for (const auto& part : m_attachments)
        out += "\r\n--" + boundary + "\r\n" + part.Compose(m_charset);
    out += "\r\n--" + boundary + "--\r\n";
    return true;
}

} // namespace plat
