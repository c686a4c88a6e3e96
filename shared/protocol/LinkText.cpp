/*
 * Cuts fields out of logger text without copying: apart from the port parser, the functions return
 * views into the caller's text, so that text must outlive them. A missing mark gives an empty
 * view, which the caller cannot tell from an empty field. The port parser returns a number or
 * nullopt.
 */
#include "shared/protocol/LinkText.h"

std::string_view ValueAfterKey(std::string_view text, std::string_view key, std::size_t start) {
    std::size_t keyAt = text.find(key, start);
    if (keyAt == std::string_view::npos)
        return {};
    std::size_t from = keyAt + key.size();
    std::size_t end = text.find(';', from);
    if (end == std::string_view::npos)
        return {};
    return text.substr(from, end - from);
}

std::string_view TextUpToZero(std::string_view bytes) {
    // Without a zero byte find gives npos, and substr then takes the whole view.
    return bytes.substr(0, bytes.find('\0'));
}

std::optional<uint16_t> ParsePortText(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string_view digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so value stays at or below 655359 and cannot wrap, however long
        // the text is.
        if (value > 65535)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

namespace frametext {

std::string_view Between(std::string_view text, std::string_view startMark, std::string_view endMark,
                         std::size_t from) {
    // One-character marks (as the frame's code has) by the character search.
    std::size_t s = startMark.size() == 1 ? text.find(startMark[0], from) : text.find(startMark, from);
    // Searched from `from`, not from behind the start mark: "a;b,c;" between "," and ";" gives
    // nothing, because the first ";" is at 1.
    std::size_t e = endMark.size() == 1 ? text.find(endMark[0], from) : text.find(endMark, from);
    if (s == std::string_view::npos || e == std::string_view::npos)
        return {};
    std::size_t begin = s + startMark.size();
    if (e < begin)
        return {};
    return text.substr(begin, e - begin);
}

std::string_view FrameId(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::size_t comma = text.find(',', colon + 1);
    if (comma == std::string_view::npos)
        return {};
    return text.substr(colon + 1, comma - colon - 1);
}

} // namespace frametext
