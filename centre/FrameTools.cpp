#include "centre/FrameTools.h"

#include "shared/protocol/LinkText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace centre {

bool IsThreeDigitCode(const std::string& text) {
    if (text.size() != 3)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string HeaderCode(const std::string& frame) {
    auto comma = frame.find(',');
    auto semicolon = frame.find(';');
    if (comma == std::string::npos || semicolon == std::string::npos || semicolon < comma)
        return std::string();
    return frame.substr(comma + 1, semicolon - comma - 1);
}

bool HasValidHeader(const std::string& frame) {
    return IsThreeDigitCode(HeaderCode(frame));
}

std::string FormatHexDump(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3 + bytes.size() / 16 * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 0xF];
        out += ' ';
        if ((i + 1) % 16 == 0)
            out += "\r\n";
    }
    return out;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

int ParseHexBytes(const std::string& text, unsigned char* buffer, std::size_t size) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        int high = HexValue(text[i]);
        if (high < 0 || i + 1 >= text.size())
            break;
        int low = HexValue(text[i + 1]);
        if (low < 0)
            break;
        if (count >= size)
            return -1;
        buffer[count++] = static_cast<unsigned char>(high * 16 + low);
        i += 2;
    }
    return static_cast<int>(count);
}

namespace {
bool IsPlain(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c != 0x7F && c != '\\';
}

// Whether any byte of the word is not plain: below 0x20, 0x7F or the backslash.
bool AnyNotPlain(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highs = 0x8080808080808080u;
    auto anyZero = [](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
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
    while (i < text.size() && IsPlain(text[i]))
        ++i;
    return i;
}
} // namespace

void AppendEscaped(std::string& out, std::string_view text) {
    // Most frames hold nothing to escape: runs of plain bytes go in whole.
    std::size_t plainFrom = 0;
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
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
        }
    }
    out.append(text, plainFrom, text.size() - plainFrom);
}

std::string EscapeControlBytes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

std::string EscapeControlBytes(std::string&& text) {
    if (PlainPrefix(text) == text.size())
        return std::move(text);
    return EscapeControlBytes(static_cast<const std::string&>(text));
}

long FrameLengthValue(const std::string& frame) {
    const std::string_view text = ValueAfterKey(frame, "L:");
    long value = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > 100000000)
            break; // far past the wrap limit; more digits change nothing
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::vector<std::string> WrapFrameForDisplay(const std::string& frame) {
    if (FrameLengthValue(frame) <= 320)
        return {frame};
    // The pieces follow one another without a gap, so every character is shown once.
    static const std::size_t starts[] = {0, 325, 636, 931};
    const std::string indent(38, ' ');
    std::vector<std::string> pieces;
    for (std::size_t n = 0; n < 4; ++n) {
        std::size_t begin = starts[n];
        if (n > 0 && frame.size() <= begin)
            break;
        std::size_t end = n + 1 < 4 ? std::min(frame.size(), starts[n + 1]) : frame.size();
        std::string piece = frame.substr(begin, end - begin);
        pieces.push_back(n == 0 ? piece : indent + piece);
    }
    return pieces;
}

std::string SourceText(const std::string& addressText, uint16_t port) {
    return addressText + "  (" + std::to_string(port) + ")";
}

} // namespace centre
