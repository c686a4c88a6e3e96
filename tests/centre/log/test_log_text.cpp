#include "centre/log/LogText.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace centre;

TEST(Escaping, ControlBytesCannotStartALine) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"#STA:1\r\n-->2025#", "#STA:1\\r\\n-->2025#"},
        {std::string("a\0b\x7f\\\t", 6), "a\\x00b\\x7F\\\\\\t"},
        {"plain #STA:1,2;#", "plain #STA:1,2;#"},
        {"\xC3\xA9 high bytes stay", "\xC3\xA9 high bytes stay"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControlBytes(c.text), c.shown);
        // A text given up comes back as it was when it needs nothing, escaped alike otherwise.
        EXPECT_EQ(EscapeControlBytes(std::string(c.text)), c.shown);
    }
}

// Texts are scanned several bytes at a time: every byte value, at every place of a word and of
// the tail after the last whole word, must be escaped as it is on its own.
TEST(Escaping, EveryByteAtEveryPlace) {
    auto alone = [](unsigned char c) -> std::string {
        switch (c) {
        case '\r':
            return "\\r";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\\':
            return "\\\\";
        }
        if (c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            return hex;
        }
        return std::string(1, static_cast<char>(c));
    };
    for (std::size_t at = 0; at < 21; ++at)
        for (int c = 0; c < 256; ++c) {
            std::string text(21, 'a');
            text[at] = static_cast<char>(c);
            const std::string shown =
                std::string(at, 'a') + alone(static_cast<unsigned char>(c)) + std::string(20 - at, 'a');
            ASSERT_EQ(EscapeControlBytes(text), shown) << "byte " << c << " at " << at;
            ASSERT_EQ(EscapeControlBytes(std::string(text)), shown) << "byte " << c << " at " << at;
        }
}

// The store reads the frames back out of the log: every escaped text gives back its bytes, and
// a text no escape makes is refused rather than guessed.
TEST(Escaping, UnescapeGivesBackTheBytes) {
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    for (const std::string& text : {every, std::string("#STA:1,123;A01:\\x41;#"), std::string()}) {
        std::string back;
        ASSERT_TRUE(UnescapeControlBytes(EscapeControlBytes(text), back));
        EXPECT_EQ(back, text);
    }
    for (const char* broken : {"end\\", "\\q", "\\x4", "\\xG1", "a\\x4"}) {
        std::string back;
        EXPECT_FALSE(UnescapeControlBytes(broken, back)) << broken;
    }
}
