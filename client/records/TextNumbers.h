// Numbers read from texts the way the client's files and readings hold them: the leading number
// of the text, 0 when there is none, whatever the process locale. And a slice of a text by
// position that is empty past its end, for the fixed-position fields of dates and times.
#pragma once

#include <cstddef>
#include <string>

// Blanks, a sign, digits, a decimal point, an exponent; "12.5abc" is 12.5, "NULL" is 0.
double TextToDouble(const std::string& text);
// Blanks, a sign and digits; "103.7" is 103, "NULL" is 0; out-of-range values are clamped.
int TextToInt(const std::string& text);
// Up to `count` characters from `from`; empty when `from` lies past the end.
std::string TextSlice(const std::string& text, std::size_t from, std::size_t count = std::string::npos);
