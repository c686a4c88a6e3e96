/*
 * Builds the parts of an e-mail and writes them as MIME text. Text, Attachment and FromFile fill a
 * part, and the attachment flag they leave decides both the headers and the encoding of the
 * content. Text goes through EncodeQuotedPrintable and attachments through EncodeBase64Lines, so
 * the raw bytes stay in the part until it is composed. Compose joins headers and content;
 * ComposeHeaders and ComposeContent give them separately. IsValid belongs before composing, since
 * the composing methods do not check the file name themselves.
 */
#include "platform/mail/CMailBodyPart.h"

#include "platform/mail/CBase64Coder.h"
#include "platform/mail/CMailAddress.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace plat {

namespace {

std::string ContentTypeFor(const std::string& fileName) {
    // Only the text after the last dot counts, in any case: "a.tar.PDF" gives application/pdf. A
    // name without a dot has an empty extension and gets the general binary type.
    const auto dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "txt" || ext == "log" || ext == "csv")
        return "text/plain";
    if (ext == "xls")
        return "application/vnd.ms-excel";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "png")
        return "image/png";
    if (ext == "bmp")
        return "image/bmp";
    if (ext == "pdf")
        return "application/pdf";
    return "application/octet-stream";
}

// A parameter value: quoted, or as RFC 2047 words inside the quotes for 8-bit names (what mail
// programs read in practice).
std::string QuotedParameter(const std::string& value, const std::string& charset) {
    if (HasEightBit(value))
        return "\"" + EncodeHeaderWords(value, charset) + "\"";
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

CMailBodyPart CMailBodyPart::Text(std::string text, std::string charset) {
    CMailBodyPart part;
    part.m_contentType = "text/plain";
    // The charset is only a label for the header; the text is not converted and must already be in
    // it.
    part.m_charset = std::move(charset);
    part.m_data = std::move(text);
    return part;
}

CMailBodyPart CMailBodyPart::Attachment(std::string fileName, std::string data) {
    CMailBodyPart part;
    part.m_attachment = true;
    // The type is taken from the name before the next line moves the name away.
    part.m_contentType = ContentTypeFor(fileName);
    part.m_fileName = std::move(fileName);
    part.m_data = std::move(data);
    return part;
}

bool CMailBodyPart::FromFile(const std::string& path, CMailBodyPart& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "Cannot open the attachment " + path;
        return false;
    }
    std::ostringstream bytes;
    // An empty file inserts nothing, which sets the fail state of bytes but not of file, so it
    // becomes an attachment without data.
    bytes << file.rdbuf();
    if (file.bad()) {
        error = "Cannot read the attachment " + path;
        return false;
    }
    // Both kinds of slash are cut, so the folders of the sender's disk do not appear in the mail:
    // "/tmp/a.pdf" is sent as "a.pdf".
    const auto slash = path.find_last_of("/\\");
    out = Attachment(slash == std::string::npos ? path : path.substr(slash + 1), bytes.str());
    return true;
}

bool CMailBodyPart::IsValid() const {
    // Text parts have an empty file name and pass.
    return CMailAddress::IsValidName(m_fileName);
}

std::string CMailBodyPart::ComposeHeaders(const std::string& headerCharset) const {
    // A text part names its own charset; headerCharset only serves the file name of an attachment.
    if (!m_attachment) {
        return "Content-Type: " + m_contentType + "; charset=\"" + m_charset +
               "\"\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    }
    const std::string name = QuotedParameter(m_fileName, headerCharset);
    return "Content-Type: " + m_contentType + ";\r\n\tname=" + name +
           "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n\tfilename=" + name +
           "\r\n";
}

std::string CMailBodyPart::ComposeContent() const {
    return m_attachment ? EncodeBase64Lines(m_data) : EncodeQuotedPrintable(m_data);
}

std::string CMailBodyPart::Compose(const std::string& headerCharset) const {
    return ComposeHeaders(headerCharset) + "\r\n" + ComposeContent();
}

std::string CMailBodyPart::EncodeQuotedPrintable(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    std::string line;
    // Tokens are added whole, so a soft break cannot split an escape. On a line of 73 characters
    // "=C3" would make 76, so the line is closed with "=" and the escape starts the next one.
    auto put = [&](const std::string& token) {
        // Soft break so that the line with its "=" stays within 76 characters.
        if (line.size() + token.size() > 75) {
            out += line + "=\r\n";
            line.clear();
        }
        line += token;
    };
    auto escape = [&](unsigned char c) { return std::string{'=', hex[c >> 4], hex[c & 15]}; };
    auto endLine = [&]() {
        // A blank at the end of a line would be dropped in transit.
        if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
            const unsigned char last = static_cast<unsigned char>(line.back());
            // The blank gives way to three characters, which may need a soft break of their own: a
            // line of 75 ending in a space becomes 74 characters and "=", followed by a line with
            // just "=20".
            line.pop_back();
            put(escape(last));
        }
        out += line + "\r\n";
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            endLine();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            endLine();
            // Skips the LF, which would otherwise count as a second line break.
            ++i;
        } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            put(std::string(1, static_cast<char>(c)));
        } else {
            put(escape(c));
        }
    }
    // Reached only when the text does not end in a line break: "abc" becomes "abc=" and CR LF.
    // Empty text gives empty output.
    if (!line.empty()) {
        if (line.back() == ' ' || line.back() == '\t') {
            const unsigned char last = static_cast<unsigned char>(line.back());
            line.pop_back();
            put(escape(last));
        }
        // No hard break was in the text here; a soft break keeps the end exact.
        out += line + "=\r\n";
    }
    return out;
}

std::string CMailBodyPart::EncodeBase64Lines(const std::string& data) {
    const std::string encoded = CBase64Coder::EncodeBytes(data);
    std::string out;
    // Room for the characters and the line ends: 100 characters need 100 + 2 + 2 = 104, for lines
    // of 76 and 24. A full line carries 57 bytes of data.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (std::size_t pos = 0; pos < encoded.size(); pos += 76)
        out += encoded.substr(pos, 76) + "\r\n";
    return out;
}

} // namespace plat
