/*
 * Turns frame text into the forms the rest of the program needs: a header verdict, hex in both
 * directions, display lines and a source label. HasValidHeader chains HeaderCode into
 * IsThreeDigitCode, and WrapFrameForDisplay lets FrameLengthValue decide whether to split. The
 * functions keep no state between calls.
 */
#include "centre/listen/FrameTools.h"

#include "centre/log/LogText.h"

#include "shared/protocol/LinkText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace centre {

bool IsThreeDigitCode(std::string_view text) {
    if (text.size() != 3)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The result is a view into `frame`, so it lives only as long as those bytes. "A,881;L:5" gives
// "881".
std::string_view HeaderCode(std::string_view frame) {
    const std::size_t comma = frame.find(',');
    const std::size_t semicolon = frame.find(';');
    if (comma == std::string_view::npos || semicolon == std::string_view::npos || semicolon < comma)
        return {};
    return frame.substr(comma + 1, semicolon - comma - 1);
}

bool HasValidHeader(std::string_view frame) {
    return IsThreeDigitCode(HeaderCode(frame));
}

std::string FormatHexDump(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3 + bytes.size() / 16 * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Unsigned, because a negative char would shift to a negative index into `digits`.
        auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 0xF];
        out += ' ';
        if ((i + 1) % 16 == 0)
            out += "\r\n";
    }
    return out;
}

int ParseHexBytes(const std::string& text, unsigned char* buffer, std::size_t size) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        int high = HexDigitValue(text[i]);
        if (high < 0 || i + 1 >= text.size())
            break;
        int low = HexDigitValue(text[i + 1]);
        if (low < 0)
            break;
        // Checked only once a further full pair is read, so text that exactly fills the buffer,
        // even with blanks after it, still succeeds.
        if (count >= size)
            return -1;
        buffer[count++] = static_cast<unsigned char>(high * 16 + low);
        i += 2;
    }
    return static_cast<int>(count);
}

long FrameLengthValue(std::string_view frame) {
    const std::string_view text = ValueAfterKey(frame, "L:");
    long value = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stopping here keeps the value below 2^31: at most 100000000 * 10 + 9.
        if (value > 100000000)
            break; // far past the wrap limit; more digits change nothing
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::vector<std::string> WrapFrameForDisplay(std::string_view frame) {
    // The frame's own "L:" value decides, not its real size, so a long frame with a small value
    // stays in one line.
    if (FrameLengthValue(frame) <= 320)
        return {std::string(frame)};
    // The pieces follow one another without a gap, so every character is shown once.
    static const std::size_t starts[] = {0, 325, 636, 931};
    const std::string indent(38, ' ');
    std::vector<std::string> pieces;
    for (std::size_t n = 0; n < 4; ++n) {
        std::size_t begin = starts[n];
        // Ends before an empty line, and before `begin` could pass the end of the frame. 700
        // characters give pieces of 325, 311 and 64.
        if (n > 0 && frame.size() <= begin)
            break;
        std::size_t end = n + 1 < 4 ? std::min(frame.size(), starts[n + 1]) : frame.size();
        const std::string_view piece = frame.substr(begin, end - begin);
        pieces.push_back(n == 0 ? std::string(piece) : indent + std::string(piece));
    }
    return pieces;
}

std::string SourceText(const std::string& addressText, uint16_t port) {
    return addressText + "  (" + std::to_string(port) + ")";
}

} // namespace centre
