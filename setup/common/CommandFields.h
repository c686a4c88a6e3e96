// Typed values that go into a command text: the framing of the device command protocol cannot
// carry "#", "," or ";" inside a value (nor a line end), so such a value is refused before
// anything is sent.
#pragma once

#include <string>

bool FitsCommandField(const std::string& value);
// The refusal shown for a field: "<field> may not hold "#", "," or ";".".
std::string CommandFieldRefusal(const std::string& field);

// A text for the network module behind the logger's link: no "#" (the logger would take a link
// word out of it) and no line end (it would end the AT command); with `amongOthers` no "," either,
// for a value that stands among other comma-separated ones.
bool FitsModuleText(const std::string& value, bool amongOthers);
std::string ModuleTextRefusal(const std::string& field, bool amongOthers);
