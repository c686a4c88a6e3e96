// Small text helpers of the data centre: header check, hex forms, the wrapped display form
// of long frames and the source texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace centre {

// True when the text has three characters and each is a decimal digit.
bool IsThreeDigitCode(std::string_view text);
// The characters between the first "," and the first ";" of a frame (empty when either is
// missing or the ";" comes first).
std::string_view HeaderCode(std::string_view frame);
// A frame is served only when its header code is three digits.
bool HasValidHeader(std::string_view frame);

// Every byte as "%02X " and "\r\n" after every sixteenth byte.
std::string FormatHexDump(const std::string& bytes);

// Hex text ("38 38 31 02") into bytes: blanks are skipped, two hex digits make one byte, the
// first character that is neither ends the conversion (as does a digit without a partner).
// Returns the number of bytes written, or -1 when the text holds more than `size` bytes (then
// nothing counts as converted).
int ParseHexBytes(const std::string& text, unsigned char* buffer, std::size_t size);

// The "L:" value of a frame: the leading digits of its text up to the next ";" (0 without one
// or without digits).
long FrameLengthValue(std::string_view frame);
// A frame whose length value exceeds 320 is shown in up to four lines (325, 311, 295 characters
// and the rest), the later ones indented by 38 blanks; no character is left out.
std::vector<std::string> WrapFrameForDisplay(std::string_view frame);

// "%s  (%u)": the source label of a connection.
std::string SourceText(const std::string& addressText, uint16_t port);

} // namespace centre
