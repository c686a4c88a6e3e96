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
    if (close == std::string::npos || !Trim(entry.substr(close + 1)).empty())
        return false;
    std::string name = Trim(entry.substr(0, open));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < name.size(); ++i) {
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
    if (address.empty())
        return false;
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7f || c == ' ' || c == '<' || c == '>')
            return false;
    return true;
}

bool CMailAddress::IsValidName(const std::string& name) {
    return name.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool CMailAddress::IsValid() const {
    return IsValidAddress(m_address) && IsValidName(m_name);
}

std::string CMailAddress::Format(const std::string& charset) const {
    if (m_name.empty())
        return m_address;
    std::string name;
    if (HasEightBit(m_name)) {
        name = EncodeHeaderWords(m_name, charset);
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

bool CMailAddress::ParseList(const std::string& text, std::vector<CMailAddress>& out) {
    std::vector<CMailAddress> parsed;
    std::string entry;
    bool quoted = false;
    bool bracket = false;
    auto flush = [&]() {
        const std::string trimmed = Trim(entry);
        entry.clear();
        if (trimmed.empty())
            return true;
        CMailAddress address;
        if (!ParseEntry(trimmed, address))
            return false;
        parsed.push_back(address);
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
        if (quoted && c == '\\' && i + 1 < text.size()) {
            entry += c;
            entry += text[++i];
            continue;
        }
        if (c == '"' && !bracket)
            quoted = !quoted;
        else if (c == '<' && !quoted)
            bracket = true;
        else if (c == '>' && !quoted)
            bracket = false;
        if ((c == ',' || c == ';') && !quoted && !bracket) {
            if (!flush())
                return false;
            continue;
        }
        entry += c;
    }
    if (quoted || bracket || !flush())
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

std::string EncodeHeaderWords(const std::string& text, const std::string& charset) {
    // 45 bytes give 60 Base64 characters; with "=?UTF-8?B?" and "?=" a word stays within 75.
    const std::size_t chunk = charset.size() <= 12 ? 45 : 30;
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = std::min(text.size(), pos + chunk);
        // Step back to the start of a UTF-8 sequence so no character is cut in two.
        while (end < text.size() && end > pos + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty())
            out += "\r\n ";
        out += "=?" + charset + "?B?" + CBase64Coder::EncodeBytes(text.substr(pos, end - pos)) + "?=";
        pos = end;
    }
    return out;
}

} // namespace plat
