// The limit text of the cell setup dialogs: fewer decimals the larger the value (5 gives
// "5.000", 42 "42.00", 123 "123.0", 2500 "2500", -5 "-5.00", -42 "-42.0", -420 "-420").
#pragma once

#include <string>

std::string FormatValueByMagnitude(double value);
