/*
 * Checks that plat::FormatTime writes %X as HH:MM:SS under the environment's locale, and leaves
 * %%X as literal text.
 */
#include "platform/system/LocalTime.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(LocalTime, TimeOfDayIsPinnedWhateverTheLocale) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so these fields mean 5 March 2024.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    t.tm_wday = 2;
    std::setlocale(LC_TIME, "");
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {
        {"%X", "07:08:09"}, {"  %X", "  07:08:09"}, {"->[%m/%d/%y %X]", "->[03/05/24 07:08:09]"},
        {"%%X", "%X"},      {"%a %b", "Tue Mar"},   {"%d-%m-%Y", "05-03-2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::FormatTime(c.format, t), c.shown) << c.format;
    std::setlocale(LC_TIME, "C");
}
