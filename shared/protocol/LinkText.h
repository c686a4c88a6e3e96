// The small text rules of the logger link that the client's link and the data centre share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The text after the first `key` found from `start` up to the next ";" after it; empty when the
// key or the ";" is missing. The view points into `text`.
std::string_view ValueAfterKey(std::string_view text, std::string_view key, std::size_t start = 0);

// Received bytes as the loggers' C strings end them: at the first zero byte.
std::string_view TextUpToZero(std::string_view bytes);

// A port typed or stored as text: decimal digits only (blanks around them allowed, leading
// zeros too), 1 to 65535. nullopt for anything else, so "abc" never means port 0 nor "70000"
// port 4464.
std::optional<uint16_t> ParsePortText(std::string_view text);

namespace frametext {
// The frame parser's extractors as views into `text`: the text between the first `startMark`
// and the first `endMark` from `from` (empty when either is missing or the end comes first), and
// the text between the first ":" and the first "," after it.
std::string_view Between(std::string_view text, std::string_view startMark, std::string_view endMark,
                         std::size_t from = 0);
std::string_view FrameId(std::string_view text);
} // namespace frametext
