// One MIME body part: the text of the e-mail (quoted-printable) or a file attachment (Base64).
#pragma once

#include <string>

namespace plat {

class CMailBodyPart {
public:
    static CMailBodyPart Text(std::string text, std::string charset);
    static CMailBodyPart Attachment(std::string fileName, std::string data);
    // Reads the file; false with `error` set when it cannot be read.
    static bool FromFile(const std::string& path, CMailBodyPart& out, std::string& error);

    bool IsAttachment() const { return m_attachment; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetData() const { return m_data; }
    const std::string& GetContentType() const { return m_contentType; }

    // A file name with CR, LF or NUL would break out of its header.
    bool IsValid() const;

    // Part headers, the empty line and the encoded content, CR LF throughout, ending with CR LF.
    std::string Compose(const std::string& headerCharset) const;
    // The Content-Type and Content-Transfer-Encoding header lines alone (single-part e-mails).
    std::string ComposeHeaders(const std::string& headerCharset) const;
    std::string ComposeContent() const;

    // Quoted-printable of RFC 2045: lines of at most 76 characters, LF and CR LF as hard line
    // breaks written CR LF, a lone CR, "=", 8-bit bytes and trailing blanks encoded.
    static std::string EncodeQuotedPrintable(const std::string& text);
    // Base64 in lines of 76 characters, each ended by CR LF.
    static std::string EncodeBase64Lines(const std::string& data);

private:
    bool m_attachment = false;
    std::string m_contentType;
    std::string m_charset;
    std::string m_fileName;
    std::string m_data;
};

} // namespace plat
