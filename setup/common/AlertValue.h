// The check and the five-character text of an alert or scale value, as the analog pages of both
// setup tools type and send them.
#pragma once

#include <string>

// -1 for an empty text or one that is no plain decimal number (a minus only in front, digits and
// dots); otherwise 0 without a dot, the dot's position with one, -1 with two or more.
int CheckNumberText(const std::string& text);

// The field of a value: "E" for an empty text, "F" for one CheckNumberText refuses, "B" beyond
// +-99999; otherwise the value with six decimals cut to five characters (the integer part of
// its first four as "%05d" when the fifth would be the dot). Values from -10000 to -99999 keep
// all their digits ("-12345"), as the cut would change them.
std::string FormatAlertValue(const std::string& text);
// The number of a field (0 when it holds none), for comparing high and low values.
double AlertNumber(const std::string& field);
