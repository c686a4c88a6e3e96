/*
 * Rewrites the strftime pattern first, then formats it under a private C locale, leaving the
 * process's own locale untouched.
 */
#include "platform/system/LocalTime.h"

#include <locale.h>

namespace plat {

std::tm LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

std::string FormatTime(const char* format, const std::tm& local) {
    std::string pinned;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 'X') {
            pinned += "%H:%M:%S";
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            // Copied as a pair, so that in "%%X" the X stays a plain letter.
            pinned += "%%";
            ++p;
        } else {
            pinned += *p;
        }
    }
    // Made once, on the first call, and kept for later ones.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char buf[256];
    const std::size_t n = strftime_l(buf, sizeof buf, pinned.c_str(), &local, c);
    return std::string(buf, n);
}

std::string FormatLocalTime(const char* format, std::time_t when) {
    return FormatTime(format, LocalTime(when));
}

} // namespace plat
