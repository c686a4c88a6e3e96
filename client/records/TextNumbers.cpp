/*
 * Reads the leading number of a text without reporting errors: both parsers skip blanks, take one
 * sign themselves and return 0 when no number follows. Values too large for the result type end at
 * a bound.
 */
#include "client/records/TextNumbers.h"

#include <cctype>
#include <charconv>
#include <climits>

namespace {

std::size_t SkipBlanks(const std::string& text) {
    std::size_t i = 0;
    // The cast is needed because isspace is undefined for negative char values.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

} // namespace

double TextToDouble(const std::string& text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    // from_chars rejects a leading '+', so the sign is taken here and applied at the end.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Only decimal forms: a file's "inf" or "nan" is not a reading.
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        return 0;
    double value = 0;
    auto result =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a double: a negative exponent means a value too small, any other too large.
        const std::string number(text.data() + i, result.ptr);
        const std::size_t e = number.find_first_of("eE");
        // "1e999" becomes 1e308, "1e-999" becomes 0.
        value = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-' ? 0 : 1e308;
    } else if (result.ec != std::errc()) {
        // Reached by a lone ".", which passes the check above.
        return 0;
    }
    return negative ? -value : value;
}

int TextToInt(const std::string& text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at each digit keeps long digit runs from overflowing; the extra 1 lets
        // "-2147483648" still reach INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string TextSlice(const std::string& text, std::size_t from, std::size_t count) {
    // substr throws when the start lies past the end.
    return from < text.size() ? text.substr(from, count) : std::string();
}
