// One mailbox: an address and an optional display name, as they go into the envelope and into
// the From, To and Reply-To headers.
#pragma once

#include <string>
#include <vector>

namespace plat {

class CMailAddress {
public:
    CMailAddress() = default;
    explicit CMailAddress(std::string address, std::string name = {});

    const std::string& GetAddress() const { return m_address; }
    const std::string& GetName() const { return m_name; }

    // An address is non-empty and holds no control character, blank, "<" or ">"; a name holds
    // no CR, LF or NUL. Anything else could break out of its header or envelope command.
    bool IsValid() const;
    static bool IsValidAddress(const std::string& address);
    static bool IsValidName(const std::string& name);

    // Header form: the bare address, or the name (quoted, or as an RFC 2047 word in `charset`
    // when it has 8-bit bytes) followed by the address in angle brackets.
    std::string Format(const std::string& charset) const;

    // Parses entries separated by "," or ";" (outside quotes and angle brackets), each a bare
    // address or a name followed by "<address>"; empty entries are skipped. False when an entry
    // is malformed or invalid; `out` is then left as it was.
    static bool ParseList(const std::string& text, std::vector<CMailAddress>& out);

private:
    std::string m_address;
    std::string m_name;
};

// Header text as RFC 2047 "B" words of at most 75 characters, folded onto continuation lines;
// multi-byte UTF-8 sequences are never split between words.
std::string EncodeHeaderWords(const std::string& text, const std::string& charset);
bool HasEightBit(const std::string& text);

} // namespace plat
