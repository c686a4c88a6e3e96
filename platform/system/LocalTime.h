// Local time as the programs show and store it, in one place: "%X" is always "%H:%M:%S" and
// names of days and months are the C locale's, whatever the user's locale.
#pragma once

#include <ctime>
#include <string>

namespace plat {

std::tm LocalTime(std::time_t when);
// strftime of `local`; an empty text when the result would not fit 256 bytes.
std::string FormatTime(const char* format, const std::tm& local);
std::string FormatLocalTime(const char* format, std::time_t when);

} // namespace plat
