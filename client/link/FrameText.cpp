/*
 * Plain searches whose results are returned as strings of their own, so they outlive the text
 * searched.
 */
#include "client/link/FrameText.h"

#include "shared/protocol/LinkText.h"

#include <cstdio>

std::string ExtractKeyValue(std::string_view text, std::string_view key, std::size_t start,
                            std::ptrdiff_t* keyPos) {
    // Searched apart from the value: a key without a ";" after it gives its position and an empty
    // value.
    std::size_t keyAt = text.find(key, start);
    if (keyPos)
        *keyPos = keyAt == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(keyAt);
    return std::string(ValueAfterKey(text, key, start));
}

std::string ExtractUntil(std::string_view text, std::string_view delimiter, std::size_t start,
                         std::ptrdiff_t* delimPos) {
    std::size_t at = text.find(delimiter, start);
    if (delimPos)
        *delimPos = at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
    if (at == std::string_view::npos)
        return {};
    // A `start` past the end has already returned above, since find gives npos for it, so substr
    // cannot throw here.
    return std::string(text.substr(start, at - start));
}

int SplitString(std::vector<std::string>& pieces, std::string_view text, char delimiter) {
    pieces.clear();
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(delimiter, from);
        if (at == std::string_view::npos)
            break;
        pieces.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    // After a closing delimiter `from` equals the size, which substr accepts: "a,b," gives "a",
    // "b" and "", and an empty text gives one empty piece.
    pieces.emplace_back(text.substr(from));
    return static_cast<int>(pieces.size());
}

std::string ExtractBetween(std::string_view text, std::string_view startMark, std::string_view endMark,
                           std::size_t from) {
    return std::string(frametext::Between(text, startMark, endMark, from));
}

std::string ExtractFrameId(std::string_view text) {
    return std::string(frametext::FrameId(text));
}

int HighestChannelIndex(std::string_view text, std::string_view letter) {
    int highest = 0;
    std::string key;
    // Every present key past 28 needs its own bytes in the text, so the scan ends within it.
    for (int nn = 0;; ++nn) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d:", nn);
        key.assign(letter);
        key += digits;
        // Gaps up to 28 are passed over: with 00, 03 and 30 present the scan goes on to 29, finds
        // it absent and returns 3.
        if (text.find(key) != std::string_view::npos)
            highest = nn;
        else if (nn > 28)
            break;
    }
    return highest;
}
