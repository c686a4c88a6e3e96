// Pulse counts as the listing rows show them.
#pragma once

#include <string>

// At least 8 characters: the value rounded to a whole number, padded with "0" after its sign
// ("-0000005" for -5); a count of more digits keeps them all.
std::string FormatPulseCount(double value);
