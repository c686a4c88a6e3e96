// Reads the simulator's own settings file (format in main.cpp and loggers.ini).
#pragma once

#include "tools/loggersim/NetLogger.h"

#include <string>
#include <vector>

namespace loggersim {

// Every section whose name starts with "Logger" is one logger; [Defaults] gives values that
// those sections take when they do not set a key. False with the reason (and the line) in
// `error` on the first wrong line or value.
bool ParseNetLoggersIni(const std::string& text, std::vector<NetLogger>& loggers, std::string& error);
bool LoadNetLoggersIni(const std::string& path, std::vector<NetLogger>& loggers, std::string& error);

} // namespace loggersim
