/*
 * Turns bytes into text of one line and back. PlainPrefix finds the next byte that needs an
 * escape, and AppendEscaped copies the runs between such bytes whole. UnescapeControlBytes goes
 * from backslash to backslash, which works because a backslash in the source is escaped too. Bytes
 * from 0x80 up pass unchanged both ways.
 */
#include "centre/log/LogText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace centre {

namespace {
bool IsPlain(char ch) {
    // Where char is signed, bytes from 0x80 up would otherwise be negative and count as control
    // bytes.
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c != 0x7F && c != '\\';
}

// Whether any byte of the word is not plain: below 0x20, 0x7F or the backslash.
bool AnyNotPlain(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highs = 0x8080808080808080u;
    // Taking 1 from a zero byte sets its top bit, and ~v drops bytes that had it set before. A
    // borrow starts only at a zero byte, so the answer for the whole word holds even if a
    // neighbour is marked too.
    auto anyZero = [](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    // The same with 0x20: 0x1F - 0x20 wraps to 0xFF and is marked, 0x41 - 0x20 = 0x21 is not.
    const bool anyBelowSpace = ((word - ones * 0x20) & ~word & highs) != 0;
    return anyBelowSpace || anyZero(word ^ (ones * 0x7F)) || anyZero(word ^ (ones * '\\'));
}

// How many bytes at the front of `text` need no escape; eight at a time, as every frame is
// scanned once for the log and once for the window.
std::size_t PlainPrefix(std::string_view text, std::size_t from = 0) {
    std::size_t i = from;
    for (uint64_t word; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (AnyNotPlain(word))
            break;
    }
    // Finds the exact byte in the word that stopped the loop, or scans the last bytes when fewer
    // than eight are left.
    while (i < text.size() && IsPlain(text[i]))
        ++i;
    return i;
}
} // namespace

void AppendEscaped(std::string& out, std::string_view text) {
    // Most frames hold nothing to escape: runs of plain bytes go in whole.
    std::size_t plainFrom = 0;
    // For a, tab, b the scan stops at 1: "a" and the escape go out, the next scan from 2 reaches
    // the end, and the append after the loop adds "b".
    for (std::size_t i = PlainPrefix(text); i < text.size(); i = PlainPrefix(text, i + 1)) {
        const auto c = static_cast<unsigned char>(text[i]);
        out.append(text, plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default: {
            // Backslash, x, two digits and the closing zero; c is at most 0xFF, so two digits
            // suffice.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
        }
    }
    out.append(text, plainFrom, text.size() - plainFrom);
}

bool NeedsEscape(std::string_view text) {
    return PlainPrefix(text) != text.size();
}

std::string EscapeControlBytes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

std::string EscapeControlBytes(std::string&& text) {
    if (!NeedsEscape(text))
        return std::move(text);
    return EscapeControlBytes(static_cast<const std::string&>(text));
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool UnescapeControlBytes(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t from = 0;
    // The search goes on behind the whole escape, so the second of two backslashes does not begin
    // another.
    for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', from)) {
        out.append(text, from, i - from);
        if (i + 1 >= text.size())
            return false;
        switch (text[i + 1]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            // Both digits must lie within the text; the low one is read only after a good high
            // one, so low < 0 covers each failure.
            const int high = i + 3 < text.size() ? HexDigitValue(text[i + 2]) : -1;
            const int low = high >= 0 ? HexDigitValue(text[i + 3]) : -1;
            if (low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            from = i + 4;
            continue;
        }
        default:
            return false;
        }
        from = i + 2;
    }
    out.append(text, from, text.size() - from);
    return true;
}

} // namespace centre
