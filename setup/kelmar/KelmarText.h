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

} // namespace kelmar_text
