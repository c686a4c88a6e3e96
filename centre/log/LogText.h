// How a peer's text stands in the daily log: control bytes and the backslash escaped, so a
// frame is one line of its own, and the way back to the bytes as they were received.
#pragma once

#include <string>
#include <string_view>

namespace centre {

// Control bytes of a peer's text as \r, \n, \t, \xNN and the backslash as \\, so a frame can
// never start a line of its own in the log or the lists.
std::string EscapeControlBytes(const std::string& text);
// The same for a text that is given up: returned itself when it holds nothing to escape.
std::string EscapeControlBytes(std::string&& text);
// The same, appended to `out`.
void AppendEscaped(std::string& out, std::string_view text);
// Whether the text holds anything to escape.
bool NeedsEscape(std::string_view text);
// The bytes an escaped text stands for, into `out`. False (and `out` undefined) for a text that
// no escape gives: a backslash before anything but r, n, t, \ or two hex digits.
bool UnescapeControlBytes(std::string_view text, std::string& out);
// The value of a hex digit (either case); -1 for any other character.
int HexDigitValue(char c);

} // namespace centre
