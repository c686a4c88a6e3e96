/*
 * Checks the Base64 coder in both directions, through coder objects that own their result buffers
 * and through the static DecodeText, which fills a caller's string. Known pairs fix the exact
 * output, and generated data then goes through Encode and Decode on one reused object. Other cases
 * pin down the edges: empty and null input, whitespace, missing padding, refused texts and buffer
 * capacity.
 */
#include "platform/mail/CBase64Coder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using plat::CBase64Coder;

namespace {

struct Vector {
    const char* plain;
    const char* encoded;
};

// RFC 4648, section 10.
const Vector g_Rfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

class Rfc4648 : public ::testing::TestWithParam<Vector> {};

TEST_P(Rfc4648, EncodesAndDecodes) {
    const Vector v = GetParam();
    CBase64Coder coder;
    coder.Encode(v.plain);
    ASSERT_NE(coder.GetEncodedText(), nullptr);
    EXPECT_STREQ(coder.GetEncodedText(), v.encoded);
    EXPECT_EQ(coder.GetEncodedLength(), std::strlen(v.encoded));

    ASSERT_TRUE(coder.Decode(v.encoded));
    ASSERT_NE(coder.GetDecodedData(), nullptr);
    EXPECT_EQ(coder.GetDecodedLength(), std::strlen(v.plain));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.GetDecodedData()), coder.GetDecodedLength()),
              v.plain);
    // The result is usable as a zero-terminated text.
    EXPECT_EQ(coder.GetDecodedData()[coder.GetDecodedLength()], 0);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Rfc4648, ::testing::ValuesIn(g_Rfc4648));

TEST(Base64, EmptyInputGivesEmptyTextsNotNull) {
    CBase64Coder coder;
    // Both getters return a usable pointer on a fresh object, before any call to Encode or Decode.
    EXPECT_NE(coder.GetEncodedText(), nullptr);
    EXPECT_NE(coder.GetDecodedData(), nullptr);
    coder.Encode(reinterpret_cast<const unsigned char*>(""), 0);
    ASSERT_NE(coder.GetEncodedText(), nullptr);
    EXPECT_STREQ(coder.GetEncodedText(), "");
    EXPECT_TRUE(coder.Decode(""));
    ASSERT_NE(coder.GetDecodedData(), nullptr);
    EXPECT_EQ(coder.GetDecodedLength(), 0u);
    coder.Encode(static_cast<const char*>(nullptr)); // ignored
    EXPECT_FALSE(coder.Decode(static_cast<const char*>(nullptr)));
}

TEST(Base64, WhitespaceBetweenGroupsIsSkipped) {
    std::string bytes;
    // Whitespace is skipped inside a group too: the last one has a blank between its characters
    // and its padding.
    ASSERT_TRUE(CBase64Coder::DecodeText("Zm9v\r\nYmFy\tZm8 =\n", bytes));
    EXPECT_EQ(bytes, "foobarfo");
}

TEST(Base64, UnpaddedTailDecodesToItsBytesOnly) {
    std::string bytes;
    // The tail "Yg" carries 12 bits: 8 make the byte "b", and the 4 left over must not add
    // another.
    ASSERT_TRUE(CBase64Coder::DecodeText("Zm9vYg", bytes));
    EXPECT_EQ(bytes, "foob");
    ASSERT_TRUE(CBase64Coder::DecodeText("Zm9vYmE", bytes));
    EXPECT_EQ(bytes, "fooba");
}

class Base64Invalid : public ::testing::TestWithParam<const char*> {};

TEST_P(Base64Invalid, IsRefusedWithNothingDecoded) {
    CBase64Coder coder;
    EXPECT_FALSE(coder.Decode(GetParam())) << GetParam();
    EXPECT_EQ(coder.GetDecodedLength(), 0u);
    ASSERT_NE(coder.GetDecodedData(), nullptr);
}

// Among the refused forms are data after padding, a single leftover character ("Zm9vY" leaves 6
// bits, too few for a byte), padding of the wrong length, and "-" and "_" from the URL alphabet.
INSTANTIATE_TEST_SUITE_P(Texts, Base64Invalid,
                         ::testing::Values("Zm9v!mFy", "Zg==Zg==", "Zm9vY", "Z===", "=",
                                           "Zm8==", "Zm9v\xda\xcd", "Zg=a", "Zm9-", "Zm9_"));

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
    std::string data;
    // 37 is odd, so each run of 256 steps yields every byte value once; i / 256 shifts the pattern
    // from run to run.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>((i * 37 + i / 256) & 0xff);
    CBase64Coder coder; // reused, as the kit does
    for (std::size_t length = 0; length <= data.size(); length += (length < 300 ? 1 : 97)) {
        const std::string part = data.substr(0, length);
        coder.Encode(reinterpret_cast<const unsigned char*>(part.data()),
                     static_cast<std::uint32_t>(part.size()));
        // Every started group of three bytes gives four characters: length 4 makes 6 / 3 * 4 = 8.
        ASSERT_EQ(coder.GetEncodedLength(), (length + 2) / 3 * 4);
        const std::string text(coder.GetEncodedText(), coder.GetEncodedLength());
        ASSERT_TRUE(coder.Decode(text.c_str()));
        ASSERT_EQ(
            std::string(reinterpret_cast<const char*>(coder.GetDecodedData()), coder.GetDecodedLength()),
            part)
            << "length " << length;
    }
}

TEST(Base64, BuffersGrowInStepsAndStayTerminated) {
    CBase64Coder coder;
    std::string big(4096, 'x');
    coder.Encode(reinterpret_cast<const unsigned char*>(big.data()), 4096);
    EXPECT_EQ(coder.GetEncodedCapacity(), 12288u);
    EXPECT_EQ(coder.GetEncodedText()[coder.GetEncodedLength()], 0);
    // 4096 bytes took 5464 characters. The short text that follows reuses that buffer, so the
    // capacity stays and the new terminator must hide the old content.
    coder.Encode("ab");
    EXPECT_EQ(coder.GetEncodedCapacity(), 12288u);
    EXPECT_STREQ(coder.GetEncodedText(), "YWI=");
}

} // namespace
