// Small text tests shared by the main window's aspects (window, command engine, replies).
#pragma once

#include <string>

namespace kelmar_text {

inline bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

inline bool InRange(int id, int low, int high) {
    return id >= low && id <= high;
}

// The six characters after `key` in `text` (after `skip` more); empty when the key is missing,
// fewer follow, or they hold a field separator.
inline std::string SixAfter(const std::string& text, const std::string& key, std::size_t skip = 0) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t from = at + key.size() + skip;
    if (from + 6 > text.size())
        return std::string();
    const std::string six = text.substr(from, 6);
    return six.find_first_of("#;,") == std::string::npos ? six : std::string();
}

// A station ID field left with at most five characters: its leading digits as six digits ("12"
// gives "000012"; a sign or a blank in front is no number here and gives "000000"). Longer texts
// stay as they are.
inline std::string PaddedStationId(const std::string& text) {
    if (text.empty() || text.size() > 5)
        return text;
    int number = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + (text[i] - '0');
    std::string digits = std::to_string(number);
    return std::string(6 - digits.size(), '0') + digits;
}

} // namespace kelmar_text
