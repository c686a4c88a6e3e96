// Numbers read from settings texts and readings: the leading number, 0 for none, whatever the
// locale; slices by position that never read past a text's end.
#include "client/records/TextNumbers.h"

#include <gtest/gtest.h>

namespace {

TEST(TextNumbers, LeadingDecimalNumber) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c :
         {Case{"120.0", 120}, Case{"  -10.5", -10.5}, Case{"+3", 3}, Case{"12.5abc", 12.5}, Case{".5", 0.5},
          Case{"1e3", 1000}, Case{"NULL", 0}, Case{"", 0}, Case{"-", 0}, Case{"inf", 0}, Case{"nan", 0},
          Case{"0x10", 0}, Case{"1e999", 1e308}, Case{"-1e999", -1e308}, Case{"1e-999", 0}})
        EXPECT_EQ(TextToDouble(c.text), c.value) << c.text;
}

TEST(TextNumbers, LeadingInteger) {
    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c : {Case{"103.7", 103}, Case{" 20", 20}, Case{"-5x", -5}, Case{"NULL", 0}, Case{"", 0},
                          Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
}

TEST(TextNumbers, SlicesStopAtTheEnd) {
    EXPECT_EQ(TextSlice("15-06-2025", 6, 4), "2025");
    EXPECT_EQ(TextSlice("15-06-2025", 8, 4), "25");
    EXPECT_EQ(TextSlice("15-06", 6, 4), "");
    EXPECT_EQ(TextSlice("2025-06-15 10:00:00", 11), "10:00:00");
}

} // namespace
