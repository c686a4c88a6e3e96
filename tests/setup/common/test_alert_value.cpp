// The check and five-character form of alert values.
#include "setup/common/AlertValue.h"

#include <gtest/gtest.h>

TEST(AlertValue, CheckNumberText) {
    const std::pair<const char*, int> table[] = {{"", -1},     {"12", 0},     {"1.5", 1},  {".5", 0},
                                                 {"-3.25", 2}, {"1.2.3", -1}, {"1-2", -1}, {"abc", -1},
                                                 {"-", 0},     {"1 2", -1}};
    for (const auto& [text, expected] : table)
        EXPECT_EQ(CheckNumberText(text), expected) << text;
}

TEST(AlertValue, FiveCharacterForm) {
    const std::pair<const char*, const char*> table[] = {
        {"12", "12.00"},   {"1234", "01234"},    {"99999", "99999"},   {"-5", "-5.00"},
        {"-123", "-0123"}, {"0.5", "0.500"},     {"12345.6", "12345"}, {"-", "0.000"},
        {"", "E"},         {"abc", "F"},         {"1.2.3", "F"},       {"100000", "B"},
        {"-100000", "B"},  {"-10000", "-10000"}, {"-99999", "-99999"}, {"-12345.6", "-12345"},
        {"-9999", "-9999"}};
    for (const auto& [text, expected] : table)
        EXPECT_EQ(FormatAlertValue(text), expected) << text;
}
