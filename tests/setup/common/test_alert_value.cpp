// The check and the five-character text of alert and scale values.
#include "setup/common/AlertValue.h"

#include <gtest/gtest.h>

// The result is the position of the decimal point, 0 when there is none, and -1 for text that is
// not a number. "12.5" gives 2 and "-.5" gives 1, while ".5" gives 0 just as "12" does, so 0 does
// not tell whether a point is present. A lone "-" passes; a minus after the first character, a
// second point, a space or an exponent does not.
TEST(AlertValue, NumbersAreCheckedCharacterByCharacter) {
    const std::pair<const char*, int> cases[] = {
        {"", -1},    {"12", 0}, {"12.5", 2}, {".5", 0},  {"-3", 0},  {"1.2.3", -1}, {"1-2", -1},
        {"abc", -1}, {"-", 0},  {"1e3", -1}, {" 1", -1}, {"-.5", 1}, {"-3.25", 2},  {"1 2", -1}};
    for (const auto& [text, result] : cases)
        EXPECT_EQ(CheckNumberText(text), result) << '"' << text << '"';
}

// Letters stand in for values that cannot be shown: E for empty, F for malformed, B for beyond
// five whole digits. Short values are filled with zeros behind the point, but "1234" gets its zero
// in front, since a point would take the last place. Decimals are cut and not rounded: "12345.6"
// gives "12345". Five-digit negatives grow to six characters.
TEST(AlertValue, TheFieldIsFiveCharactersAndLargeNegativesKeepTheirDigits) {
    const std::pair<const char*, const char*> cases[] = {{"", "E"},
                                                         {"abc", "F"},
                                                         {"1.2.3", "F"},
                                                         {"100000", "B"},
                                                         {"-100000", "B"},
                                                         {"12", "12.00"},
                                                         {"1234", "01234"},
                                                         {"99999", "99999"},
                                                         {"-5", "-5.00"},
                                                         {"-123", "-0123"},
                                                         {"0.5", "0.500"},
                                                         {"12345.6", "12345"},
                                                         {"-", "0.000"},
                                                         {"-9999", "-9999"},
                                                         {"-9999.5", "-9999"},
                                                         {"-10000", "-10000"},
                                                         {"-12345", "-12345"},
                                                         {"-12345.6", "-12345"},
                                                         {"-99999", "-99999"},
                                                         {"20.00", "20.00"}};
    for (const auto& [text, field] : cases)
        EXPECT_EQ(FormatAlertValue(text), field) << '"' << text << '"';
}
