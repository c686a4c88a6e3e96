// The small text extractors that every frame and record reader of the client uses. Positions
// count from 0; every search is exact and case-sensitive.
#pragma once

#include "shared/protocol/LinkText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The text after the first `key` found from `start` up to the next ";" after it; empty when the
// key or the ";" is missing. *keyPos receives the key's position or -1.
std::string ExtractKeyValue(std::string_view text, std::string_view key, std::size_t start = 0,
                            std::ptrdiff_t* keyPos = nullptr);

// The text from `start` up to the next `delimiter`; empty when there is none. *delimPos receives
// the delimiter's position or -1.
std::string ExtractUntil(std::string_view text, std::string_view delimiter, std::size_t start = 0,
                         std::ptrdiff_t* delimPos = nullptr);

// Empties `pieces`, then appends each piece before a delimiter and the rest after the last one
// (possibly empty). Returns the number of pieces.
int SplitString(std::vector<std::string>& pieces, std::string_view text, char delimiter);

// The text between the first `startMark` and the first `endMark`, both searched from `from`;
// empty when either is missing or the end mark comes first.
std::string ExtractBetween(std::string_view text, std::string_view startMark, std::string_view endMark,
                           std::size_t from = 0);

// The text between the first ":" and the first "," after it; empty when either is missing.
std::string ExtractFrameId(std::string_view text);

// The highest NN for which "<letter>NN:" stands in the text, scanning upwards from 0 and
// stopping at the first absent NN above 28; 0 when none is present.
int HighestChannelIndex(std::string_view text, std::string_view letter);
