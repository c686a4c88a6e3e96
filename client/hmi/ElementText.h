// How the HMI elements, their files and their dialogs turn numbers into texts and back. Every
// conversion reads and writes in the C locale, and none lets a text that is no plain decimal
// number ("nan", "inf", "0x10") become a value a drawing would divide or cast with.
#pragma once

#include "client/charts/ChartGraphicsFiles.h"
#include "client/charts/ReadChartIni.h"
#include "platform/gdi/Colour.h"

#include <string>

// The leading decimal integer of a text, as atoi reads it (blanks, sign, digits); 0 when there
// is none. Values beyond the int range are held at its ends.
int ElementInt(const std::string& text);
// The leading decimal number of a text, as atof reads it, without atof's "inf", "nan" and hex
// forms; 0 when there is none. A number too large for a double is held at the largest finite.
double ElementNumber(const std::string& text);
// A real number cut toward zero to an int; outside the int range it is held at the range's end
// and NaN gives 0, so a far-off value never turns into an undefined cast.
int TruncToInt(double value);
// Rounded to the nearest int, halves away from zero, held to the int range like TruncToInt.
int RoundToInt(double value);
// A drawing coordinate from a real number (a limit or reading placed on a scale): cut toward zero,
// or rounded, and held within +-PixelRange, far off any element yet with room to add an
// element's own sizes without overflow.
inline constexpr int PixelRange = 1 << 24;
int PixelOf(double value);
int RoundedPixelOf(double value);

// Colours in the element files are those of the chart files: ColourText ("%03d%03d%03d" of red,
// green and blue) and ParseColourText (three groups of three characters, the low byte of each).

// A limit as the files and dialogs carry it: "%lf" cut to its first five characters ("120.0",
// "20.00", "0.000"). A value those five characters would not give back (123456 -> "12345",
// 1234.5 -> "1234.") is written whole instead, so a limit is never changed by being stored.
std::string LimitText(double value);

// A limit back from a property dialog: the element's own value when the text is the one the
// dialog was given (left alone), else the text's number. Opening and confirming a dialog thus
// never changes a limit the five-character edits cannot show.
double LimitFromDialog(double old, const std::string& given, const std::string& returned);

// A reading the logger could not take.
bool IsDataError(const std::string& valueText);

// A reading as the elements show it: "%.3lf" kept whole when its point is the second
// character, cut to four characters when the point is the fifth, else to five.
std::string FormatElementValue(double value);
// A limit as the property dialogs' step buttons and trackbars show it: three decimals below
// 10, two below 100, one below 1000, none above; negatives one decimal fewer (5 -> "5.000",
// 42 -> "42.00", -420 -> "-420").
std::string FormatValueByMagnitude(double value);

// printf into a std::string in the C locale.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
