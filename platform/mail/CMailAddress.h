// One mailbox: an address and an optional display name, as they go into the envelope and into
// the From, To and Reply-To headers.
#pragma once

#include <cstddef>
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
    // An address is local-part "@" domain without blanks, controls or the characters that
    // separate or enclose addresses; a name holds no CR, LF or NUL. Anything else could break
    // out of its header or envelope command, or is not one address.
    bool IsValid() const;
    static bool IsValidAddress(const std::string& address);
    static bool IsValidName(const std::string& name);
    static bool HasLineBreak(const std::string& text); // CR, LF or NUL

    // Header lines are kept within this many characters where the words allow it.
    static constexpr std::size_t kMaxLineLength = 76;

    // Header form: the bare address, or the name (quoted, or as RFC 2047 words in `charset`
    // when it has 8-bit bytes) followed by the address in angle brackets. `column` is where on
    // its header line the text starts, so that encoded words keep the line within 76.
    std::string Format(const std::string& charset, std::size_t column = 0) const;

    // Parses entries separated by "," or ";" (outside quotes and angle brackets, and only once
    // the entry holds an address, so "Doe, Jane <j@x.test>" is one), each a bare address or a
    // name followed by "<address>"; empty entries are skipped. False when an entry is malformed
    // or invalid (`badEntry` receives it); `out` is then left as it was.
    static bool ParseList(const std::string& text, std::vector<CMailAddress>& out,
                          std::string* badEntry = nullptr);

private:
    std::string m_address;
    std::string m_name;
};

// Header text as RFC 2047 "B" words, folded onto continuation lines so that no line passes 76
// characters, the first starting at `column`; multi-byte UTF-8 sequences are never split
// between words.
std::string EncodeHeaderWords(const std::string& text, const std::string& charset, std::size_t column = 0);
bool HasEightBit(const std::string& text);

} // namespace plat
