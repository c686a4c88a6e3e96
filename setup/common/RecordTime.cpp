/*
 * Turns record times into time_t and back. Both directions go through UTC (timegm and gmtime_r),
 * so a time parsed here formats to the same digits whatever the machine's time zone.
 */
#include "setup/common/RecordTime.h"

#include "shared/protocol/IntervalCode.h"

#include <cstdlib>

namespace {
// Does no checking: the caller must have made sure that both characters exist and are digits.
int Two(const std::string& text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}
} // namespace

bool ParseRecordTime(const std::string& text, std::time_t& out) {
    // For a text of digits alone the search gives npos, which is above 12 and passes. Eleven
    // digits count as ten, without seconds.
    const std::size_t digits = text.size() >= 12 && text.find_first_not_of("0123456789") >= 12 ? 12 : 10;
    if (text.size() < 10 || text.find_first_not_of("0123456789") < 10)
        return false;
    std::tm tm{};
    tm.tm_year = 100 + Two(text, 0);
    tm.tm_mon = Two(text, 2) - 1;
    tm.tm_mday = Two(text, 4);
    tm.tm_hour = Two(text, 6);
    tm.tm_min = Two(text, 8);
    tm.tm_sec = digits == 12 ? Two(text, 10) : 0;
    // timegm rewrites `tm` in place, so the fields are kept for comparison: "2402301200" comes
    // back as 1 March and is refused.
    const std::tm asked = tm;
    out = timegm(&tm);
    // timegm carries an impossible day or hour over into the next; such a text is no time.
    return out != static_cast<std::time_t>(-1) && tm.tm_mon == asked.tm_mon && tm.tm_mday == asked.tm_mday &&
           tm.tm_hour == asked.tm_hour && tm.tm_min == asked.tm_min && tm.tm_sec == asked.tm_sec;
}

std::string FormatRecordTime(std::time_t t, const char* format) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    // strftime returns 0 when the result does not fit the buffer, which gives an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

int RecordIntervalSeconds(int code) {
    return IntervalCodeSeconds(code);
}
