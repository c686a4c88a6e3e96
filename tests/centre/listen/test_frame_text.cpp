/*
 * Checks the text functions for frames: the header test, the hex dump and its parser, and the
 * wrapping of long frames for display. The cases sit on both sides of each limit, so a limit that
 * shifts by one character shows up here.
 */
#include "centre/listen/FrameTools.h"

#include <gtest/gtest.h>

using namespace centre;

// Only the first comma and the first semicolon count: "#STA:0,000;X:1,2;#" passes despite its
// second comma and short ID, while a semicolon ahead of the comma fails.
TEST(HeaderCheck, ThreeDigitsBetweenFirstCommaAndFirstSemicolon) {
    struct Case {
        const char* frame;
        bool valid;
    } cases[] = {
        {"#STA:000001,123;#", true},   {"#STA:000001,12a;#", false}, {"#STA:000001,12;#", false},
        {"#STA:000001,1234;#", false}, {"#STA:000001;123,#", false}, {"#STA:000001123;#", false},
        {"#STA:000001,123#", false},   {"#STA:0,000;X:1,2;#", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasValidHeader(c.frame), c.valid) << c.frame;
}

TEST(HexText, DumpAndParse) {
    // The explicit length 3 is needed because the text starts with a zero byte, which would
    // otherwise end it.
    EXPECT_EQ(FormatHexDump(std::string("\x00\x1f\xab", 3)), "00 1F AB ");
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "41 ";
    EXPECT_EQ(FormatHexDump(std::string(16, 'A') + "B"), sixteen + "\r\n42 ");
    // Each byte takes three characters and each full 16 followed by more adds a CRLF: 50 * 3 + 3 *
    // 2 = 156.
    EXPECT_EQ(FormatHexDump(std::string(50, 'x')).size(), 156u);
    EXPECT_GT(FormatHexDump(std::string(51, 'x')).size(), 156u);

    struct Case {
        const char* text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"40 38 38 38 31 32", {0x40, 0x38, 0x38, 0x38, 0x31, 0x32}},
        {"ab CD  0f", {0xAB, 0xCD, 0x0F}},
        {"12 3g 45", {0x12}}, // stops at the first non-hex character
        {"12 3", {0x12}},     // a digit without partner
        {"1234", {0x12, 0x34}},
        {"", {}},
    };
    for (const auto& c : cases) {
        unsigned char buffer[16] = {};
        int n = ParseHexBytes(c.text, buffer, sizeof buffer);
        ASSERT_GE(n, 0) << c.text;
        EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + n), c.bytes) << c.text;
    }
    unsigned char small[2];
    // A buffer filled exactly is fine; one byte too many gives -1, not a shortened result.
    EXPECT_EQ(ParseHexBytes("01 02", small, 2), 2);
    EXPECT_EQ(ParseHexBytes("01 02 03", small, 2), -1);
}

TEST(Wrapping, LongFramesAreShownWholeInUpToFourLines) {
    auto frameOf = [](std::size_t length, const char* lengthField) {
        std::string f = std::string("#STA:000001,123;") + lengthField;
        // The filler letter depends on its position, so a piece lost, doubled or moved by the
        // wrapping would spoil the comparison of the joined text.
        while (f.size() < length)
            f += static_cast<char>('a' + f.size() % 26);
        return f.substr(0, length);
    };
    const std::string indent(38, ' ');
    for (std::size_t length : {300u, 325u, 326u, 636u, 637u, 700u, 931u, 932u, 1500u}) {
        std::string frame = frameOf(length, "L:400;");
        auto pieces = WrapFrameForDisplay(frame);
        std::string joined = pieces[0];
        EXPECT_EQ(pieces[0].size(), std::min<std::size_t>(length, 325)) << length;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            ASSERT_EQ(pieces[i].compare(0, 38, indent), 0);
            joined += pieces[i].substr(38);
        }
        EXPECT_EQ(joined, frame) << length; // nothing left out
        // The limits add up from the line widths: 325, then 311 more makes 636, then 295 more
        // makes 931. The fourth line takes all the rest, 569 characters for a frame of 1500.
        std::size_t expected = length <= 325 ? 1 : length <= 636 ? 2 : length <= 931 ? 3 : 4;
        EXPECT_EQ(pieces.size(), expected) << length;
    }
    auto seven = WrapFrameForDisplay(frameOf(700, "L:400;"));
    ASSERT_EQ(seven.size(), 3u);
    EXPECT_EQ(seven[1].size(), 38u + 311u);
    EXPECT_EQ(seven[2].size(), 38u + 64u);
    // Length value 320 or below, or none: one line however long.
    EXPECT_EQ(WrapFrameForDisplay(frameOf(700, "L:320;")).size(), 1u);
    EXPECT_EQ(WrapFrameForDisplay(frameOf(700, "")).size(), 1u);
    EXPECT_EQ(FrameLengthValue("#STA:1,2;L:;#"), 0);
}
