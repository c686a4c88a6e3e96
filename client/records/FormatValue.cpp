#include "client/records/FormatValue.h"

#include <charconv>
#include <cmath>

std::string FormatValue(double value) {
    if (!std::isfinite(value) || value > 99999)
        return "Error";
    // to_chars formats as the C locale does, whatever the process locale.
    char buffer[400]; // three decimals of -1e308 need 313 characters
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    std::string text(buffer, result.ptr);
    const std::size_t point = text.find('.');
    if (point == 1)
        return text;
    if (point == 4)
        return text.substr(0, 4);
    if (value < 0 && point != std::string::npos && point > 5)
        return text.substr(0, point);
    return text.substr(0, 5);
}
