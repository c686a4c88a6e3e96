/*
 * Checks which texts ParsePortText takes as a port number and which it refuses.
 */
#include "shared/protocol/LinkText.h"

#include <gtest/gtest.h>

TEST(PortText, OnlyNumbersFromOneTo65535) {
    struct Case {
        const char* text;
        int port; // -1: refused
    } cases[] = {
        {"4001", 4001}, {" 4001 ", 4001},  {"1", 1},      {"65535", 65535}, {"0", -1},    {"65536", -1},
        {"70000", -1},  {"abc", -1},       {"", -1},      {"  ", -1},       {"40a1", -1}, {"-5", -1},
        {"+5", -1},     {"0004001", 4001}, {"00080", 80}, {"4 001", -1},
    };
    for (const auto& c : cases) {
        // An empty result is turned into -1, which no port can equal, so one comparison covers
        // both accepted and refused texts.
        auto port = ParsePortText(c.text);
        EXPECT_EQ(port ? static_cast<int>(*port) : -1, c.port) << '"' << c.text << '"';
    }
}
