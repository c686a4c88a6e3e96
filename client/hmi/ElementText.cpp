/*
 * Scans the characters of a text itself and bounds the result afterwards, so odd input ends as 0
 * or at a range end. ElementNumber is the reader that LimitText checks its short text against and
 * LimitFromDialog falls back on. The rounding and pixel functions all go through TruncToInt, the
 * one place where a double is cast to an int. The functions share no state and need no order of
 * calls.
 */
#include "client/hmi/ElementText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int ElementInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // The bound is one above the largest int so that "-2147483648" gets through whole.
        // Stopping here also keeps value from overflowing, however many digits follow.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

double ElementNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // A lone sign or point is no number. Past this check text[start] exists, which the code below
    // relies on.
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it, as strtod reads "12e" as 12.
    bool tinyExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        const bool negativeExponent = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
            tinyExponent = negativeExponent;
        }
    }
    // from_chars takes a leading minus but no leading plus, so a plus is stepped over.
    const std::size_t from = text[start] == '+' ? start + 1 : start;
    double value = 0.0;
    auto result = std::from_chars(text.data() + from, text.data() + i, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small with the same error. The exponent's sign
        // tells them apart: "1e-400" gives 0, "1e400" the largest double.
        if (tinyExponent)
            return 0.0;
        return text[from] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

int TruncToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int PixelOf(double value) {
    return std::clamp(TruncToInt(value), -PixelRange, PixelRange);
}

int RoundedPixelOf(double value) {
    return std::clamp(RoundToInt(value), -PixelRange, PixelRange);
}

int RoundToInt(double value) {
    if (std::isnan(value))
        return 0;
    return TruncToInt(std::round(value));
}

std::string FormatText(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    // The first vsnprintf used up args, so they are started anew. n leaves out the terminating
    // zero, hence the one extra character that the resize drops again: 511 characters still fit
    // the buffer, 512 come here.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

std::string LimitText(double value) {
    if (!std::isfinite(value))
        value = 0.0;
    std::string text = FormatText("%lf", value).substr(0, 5);
    // 120 is cut to "120.0", which reads back equal and is kept; 0.00012 is cut to "0.000", which
    // reads back as 0, so it is written whole below.
    if (ElementNumber(text) == value)
        return text;
    // The shortest text that reads back as the same value.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double LimitFromDialog(double old, const std::string& given, const std::string& returned) {
    return returned == given ? old : ElementNumber(returned);
}

bool IsDataError(const std::string& valueText) {
    return valueText == "data error";
}

std::string FormatElementValue(double value) {
    if (!std::isfinite(value))
        value = 0.0;
    const std::string text = FormatText("%.3lf", value);
    // The point's position picks the cut: 5.123 stays "5.123", 12.345 becomes "12.34", and
    // 1234.567 becomes "1234" without a trailing point. A minus counts as a character, so -5.123
    // gives "-5.12".
    const std::size_t point = text.find('.');
    if (point == 1)
        return text;
    if (point == 4)
        return text.substr(0, 4);
    return text.substr(0, 5);
}

std::string FormatValueByMagnitude(double value) {
    if (!std::isfinite(value))
        value = 0.0;
    const std::string three = FormatText("%.3f", value);
    if (three.empty() || three[0] != '-') {
        // The decimals are chosen from the rounded text, not from the value: 9.9996 rounds to
        // "10.000", so it is shown as "10.00".
        const int whole = ElementInt(three);
        if (whole < 10)
            return three;
        if (whole < 100)
            return FormatText("%.2f", value);
        if (whole < 1000)
            return FormatText("%.1f", value);
        return FormatText("%.0f", value);
    }
    const std::string two = FormatText("%.2f", value);
    // Negatives are judged on two decimals: -9.996 rounds to "-10.00" and is shown as "-10.0".
    const int whole = ElementInt(two);
    if (whole >= -9)
        return two;
    if (whole >= -99)
        return FormatText("%.1f", value);
    return FormatText("%.0f", value);
}
