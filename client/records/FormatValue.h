// A reading as the panes, elements and live view show it: three decimals cut to at most five
// characters, "Error" above 99999.
#pragma once

#include <string>

// 7.25 -> "7.250", 12.345 -> "12.34", 1234.5 -> "1234", 99999 -> "99999", -1.5 -> "-1.50".
// A negative value of five digits or more keeps its whole part ("-12345.6" -> "-12345"), so a
// large negative reading is never shown as a smaller one. Not a finite number: "Error".
std::string FormatValue(double value);
