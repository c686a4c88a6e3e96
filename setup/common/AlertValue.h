// The check and the five-character text of an alert or scale value, as the analog pages of both
// setup tools send them.
#pragma once

#include <string>

// -1 for a text that is no decimal number (empty, a minus sign not in front, two dots, any other
// character); else the position of its dot, 0 without one.
int CheckNumberText(const std::string& text);

// The value's field: "E" for an empty text, "F" for one that is no number, "B" beyond -99999 to
// 99999; else the first five characters of "%f" ("12.00", "-5.00", "0.500"), or the integer part
// as five digits where the fifth would be the dot ("01234", "-0123"). Values from -10000 to -99999
// keep all their digits ("-12345").
std::string FormatAlertValue(const std::string& text);
// The number of a field (0 when it holds none), for comparing high and low values.
double AlertNumber(const std::string& field);
