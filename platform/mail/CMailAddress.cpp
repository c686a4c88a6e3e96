/*
 * Turns mailbox lists written as text into checked pairs of address and name, and such pairs back
 * into header text. ParseList cuts the text at its separators and hands each trimmed piece to
 * ParseEntry, which builds a CMailAddress and accepts it only when IsValid does. Format goes the
 * other way and chooses the bare, plain, quoted or encoded form by what the name holds. Names with
 * 8-bit bytes go through EncodeHeaderWords, which does its own folding from the column it is
 * given.
 */
#include "platform/mail/CMailAddress.h"

#include "platform/mail/CBase64Coder.h"

namespace plat {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// An unquoted name with one of these characters would be read as header syntax. The dot counts
// too, so J. Doe is written in quotes.
bool NeedsQuoting(const std::string& name) {
    for (unsigned char c : name)
        if (std::string("()<>[]:;@\\,.\"").find(static_cast<char>(c)) != std::string::npos)
            return true;
    return false;
}

// Parses one list entry; false when it is malformed.
bool ParseEntry(const std::string& entry, CMailAddress& out) {
    const auto open = entry.rfind('<');
    if (open == std::string::npos) {
        if (entry.find('>') != std::string::npos)
            return false;
        out = CMailAddress(entry);
        return out.IsValid();
    }
    const auto close = entry.find('>', open);
    // Only blanks may follow the closing bracket.
    if (close == std::string::npos || !Trim(entry.substr(close + 1)).empty())
        return false;
    std::string name = Trim(entry.substr(0, open));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < name.size(); ++i) {
            // The backslash is dropped and the character after it is taken as it is, so "a\"b"
            // gives a"b. The bound stops a backslash just before the closing quote from pulling
            // that quote into the name.
            if (name[i] == '\\' && i + 2 < name.size())
                ++i;
            unquoted += name[i];
        }
        name = unquoted;
    }
    out = CMailAddress(Trim(entry.substr(open + 1, close - open - 1)), name);
    return out.IsValid();
}

} // namespace

CMailAddress::CMailAddress(std::string address, std::string name)
    : m_address(std::move(address)), m_name(std::move(name)) {}

bool CMailAddress::IsValidAddress(const std::string& address) {
    // local-part "@" domain, both non-empty, without blanks, controls or the characters that
    // separate or enclose addresses.
    const auto at = address.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size())
        return false;
    // The first and the last "@" must be the same one, so a second "@" is refused.
    if (address.find('@') != at)
        return false;
    // Unsigned, because bytes from 0x80 up would be negative in a signed char and fail the test
    // for controls.
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7f ||
            std::string(" <>,;\"()[]\\").find(static_cast<char>(c)) != std::string::npos)
            return false;
    return true;
}

bool CMailAddress::HasLineBreak(const std::string& text) {
    // The length is given because a plain literal would end at its NUL, and NUL would then not be
    // searched for.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool CMailAddress::IsValidName(const std::string& name) {
    return !HasLineBreak(name);
}

bool CMailAddress::IsValid() const {
    return IsValidAddress(m_address) && IsValidName(m_name);
}

std::string CMailAddress::Format(const std::string& charset, std::size_t column) const {
    if (m_name.empty())
        return m_address;
    std::string name;
    if (HasEightBit(m_name)) {
        name = EncodeHeaderWords(m_name, charset, column);
        // The address goes on a line of its own when it would carry the last line past 76.
        const auto lastBreak = name.rfind('\n');
        // Without a fold the last line still includes the columns before the name. With column 6
        // and a word of 20 characters it is 26 long; an address of 47 fills it to 26 + 2 + 47 + 1
        // = 76, and one of 48 moves to the next line.
        const std::size_t lastLine =
            lastBreak == std::string::npos ? column + name.size() : name.size() - lastBreak;
        if (lastLine + 2 + m_address.size() + 1 > kMaxLineLength)
            return name + "\r\n <" + m_address + ">";
    } else if (NeedsQuoting(m_name)) {
        name = "\"";
        for (char c : m_name) {
            if (c == '"' || c == '\\')
                name += '\\';
            name += c;
        }
        name += '"';
    } else {
        name = m_name;
    }
    return name + " <" + m_address + ">";
}

bool CMailAddress::ParseList(const std::string& text, std::vector<CMailAddress>& out, std::string* badEntry) {
    // Entries gather here and reach the caller's list only after the last one has parsed, which
    // keeps that list unchanged on failure.
    std::vector<CMailAddress> parsed;
    std::string entry;
    bool quoted = false;
    bool bracket = false;
    bool hasAddress = false; // an "@" or a "<...>" since the last separator
    auto flush = [&]() {
        const std::string trimmed = Trim(entry);
        entry.clear();
        hasAddress = false;
        if (trimmed.empty())
            return true;
        CMailAddress address;
        if (!ParseEntry(trimmed, address)) {
            if (badEntry)
                *badEntry = trimmed;
            return false;
        }
        parsed.push_back(address);
        return true;
    };
    if (HasLineBreak(text)) {
        if (badEntry)
            *badEntry = text;
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escaped character can neither close the quotes nor separate entries. Its backslash is
        // kept here because ParseEntry removes it.
        if (quoted && c == '\\' && i + 1 < text.size()) {
            entry += c;
            entry += text[++i];
            continue;
        }
        if (c == '"' && !bracket)
            quoted = !quoted;
        else if (c == '<' && !quoted)
            bracket = true;
        else if (c == '>' && !quoted) {
            bracket = false;
            hasAddress = true;
        } else if (c == '@' && !quoted)
            hasAddress = true;
        // A separator ends an entry only once the entry holds an address: in
        // "Doe, Jane <j@x.test>" the comma belongs to the name.
        if ((c == ',' || c == ';') && !quoted && !bracket && hasAddress) {
            if (!flush())
                return false;
            continue;
        }
        entry += c;
    }
    // Quotes or a bracket still open at the end may have swallowed separators, so the rest is not
    // parsed.
    if (quoted || bracket) {
        if (badEntry)
            *badEntry = Trim(entry);
        return false;
    }
    if (!flush())
        return false;
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

bool HasEightBit(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return true;
    return false;
}

std::string EncodeHeaderWords(const std::string& text, const std::string& charset, std::size_t column) {
    // "=?" charset "?B?" ... "?=": a word of n bytes takes overhead + 4 * ceil(n / 3) columns.
    const std::size_t overhead = charset.size() + 7;
    auto bytesFitting = [&](std::size_t width) -> std::size_t {
        width = std::min<std::size_t>(width, 75); // an encoded word is at most 75 long
        // Whole groups of 3 bytes become 4 characters each. For UTF-8 the overhead is 12, so a
        // width of 75 gives 63 / 4 * 3 = 45 bytes and a word of 72 characters.
        return width > overhead + 3 ? (width - overhead) / 4 * 3 : 0;
    };
    const bool utf8 = charset == "UTF-8" || charset == "utf-8";
    std::string out;
    std::size_t pos = 0;
    std::size_t used = column;
    while (pos < text.size()) {
        std::size_t room =
            bytesFitting(used < CMailAddress::kMaxLineLength ? CMailAddress::kMaxLineLength - used : 0);
        // Each word after the first gets its own line. The first is folded as well when the
        // starting column leaves no room: at column 70 only 6 characters remain.
        if (room == 0 || (!out.empty() && used > 1)) {
            // Folded: a continuation line starts with one blank.
            out += "\r\n ";
            used = 1;
            room = bytesFitting(CMailAddress::kMaxLineLength - used);
        }
        // With room for 45 bytes and a two-byte character at offsets 44 and 45, end moves from 45
        // back to 44 and the character opens the next word.
        std::size_t end = std::min(text.size(), pos + room);
        // Step back to the start of a UTF-8 sequence so no character is cut in two.
        while (utf8 && end < text.size() && end > pos + 1 &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        const std::string word =
            "=?" + charset + "?B?" + CBase64Coder::EncodeBytes(text.substr(pos, end - pos)) + "?=";
        out += word;
        used += word.size();
        pos = end;
    }
    return out;
}

} // namespace plat
