// Typed values that go into a command text: the framing of the device command protocol cannot
// carry "#", "," or ";" inside a value (nor a line end), so such a value is refused before
// anything is sent.
#pragma once

#include <string>

bool FitsCommandField(const std::string& value);
// The refusal shown for a field: "<field> may not hold "#", "," or ";".".
std::string CommandFieldRefusal(const std::string& field);
