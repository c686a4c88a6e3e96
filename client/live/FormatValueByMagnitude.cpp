/*
 * Picks the number of decimals from the rounded text, not from the value itself.
 */
#include "client/live/FormatValueByMagnitude.h"

#include "client/records/TextNumbers.h"

#include <cstdio>

namespace {

std::string Fixed(double value, int decimals) {
    // Room for the longest double: 309 digits, sign, point and three decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

} // namespace

std::string FormatValueByMagnitude(double value) {
    const std::string three = Fixed(value, 3);
    if (three.empty() || three[0] != '-') {
        // 9.9996 has become "10.000" here, so it counts as 10 and comes out as "10.00".
        const int whole = TextToInt(three);
        if (whole < 10)
            return three;
        if (whole < 100)
            return Fixed(value, 2);
        if (whole < 1000)
            return Fixed(value, 1);
        return Fixed(value, 0);
    }
    // Negative limits start from two decimals; -9.996 becomes "-10.00" and so ends as "-10.0".
    const std::string two = Fixed(value, 2);
    const int whole = TextToInt(two);
    if (whole >= -9)
        return two;
    if (whole >= -99)
        return Fixed(value, 1);
    return Fixed(value, 0);
}
