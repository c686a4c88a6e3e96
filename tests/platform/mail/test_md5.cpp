/*
 * Checks the MD5 and HMAC-MD5 functions against published vectors, comparing digests as lowercase
 * hex text. The one-shot calls are compared directly, while the incremental path runs MD5Init,
 * then MD5Update as often as there are pieces, then MD5Final, which writes 16 bytes. Vector tables
 * drive the parameterized suites; two plain tests cover a long input and the state of the context
 * after MD5Final.
 */
#include "platform/mail/Md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace plat;

namespace {

std::string Hex(const std::array<unsigned char, 16>& digest) {
    return ToLowerHex(digest.data(), digest.size());
}

struct DigestVector {
    std::string input;
    const char* digest;
};

// RFC 1321, appendix A.5.
const DigestVector g_Rfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

class Rfc1321 : public ::testing::TestWithParam<DigestVector> {};

TEST_P(Rfc1321, DigestMatches) {
    EXPECT_EQ(Hex(Md5Digest(GetParam().input)), GetParam().digest);
}

// Fed in two pieces split at every position, the buffer handling between blocks is exercised.
TEST_P(Rfc1321, SplitUpdatesGiveTheSameDigest) {
    const std::string& input = GetParam().input;
    // Both ends are included, so the first piece is empty at split 0 and the second at the full
    // size. The empty vector runs once with two empty pieces. With the 80-byte vector, split 1
    // leaves one buffered byte, and the second call must add 63 to complete a 64-byte block.
    for (std::size_t split = 0; split <= input.size(); ++split) {
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, reinterpret_cast<const unsigned char*>(input.data()), split);
        MD5Update(&context, reinterpret_cast<const unsigned char*>(input.data()) + split,
                  input.size() - split);
        std::array<unsigned char, 16> digest{};
        MD5Final(digest.data(), &context);
        ASSERT_EQ(Hex(digest), GetParam().digest) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, Rfc1321, ::testing::ValuesIn(g_Rfc1321));

TEST(Md5, LongInputAcrossManyBlocks) {
    // One million "a": the well-known digest 7707d6ae4e027c70eea2a935c2296f21.
    const std::string block(1000, 'a');
    MD5Context context;
    MD5Init(&context);
    // 1000 bytes are 15 blocks of 64 plus 40, so the buffered remainder changes between calls: 40
    // after the first, 16 after the second. The total is exactly 15625 blocks, which leaves the
    // padding a block of its own.
    for (int i = 0; i < 1000; ++i)
        MD5Update(&context, reinterpret_cast<const unsigned char*>(block.data()), block.size());
    std::array<unsigned char, 16> digest{};
    MD5Final(digest.data(), &context);
    EXPECT_EQ(Hex(digest), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5, FinalWipesTheContext) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>("abc"), 3);
    unsigned char digest[16];
    MD5Final(digest, &context);
    // The object is read byte by byte, so any padding inside it must be zero too, not just the
    // fields.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&context);
    for (std::size_t i = 0; i < sizeof context; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

// The 80-byte key in the table exceeds the 64-byte block, so HMAC replaces it with its 16-byte
// digest first.
struct HmacVector {
    std::string key;
    std::string data;
    const char* digest;
};

// RFC 2202, section 2 (HMAC-MD5), and the CRAM-MD5 example of RFC 2195.
const HmacVector g_Hmac[] = {
    {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
    {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
    {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
    {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
     "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    {"tanstaaftanstaaf", "<1896.697170952@postoffice.reston.mci.net>", "b913a602c7eda7a495b4e6e7334d3890"},
};

class HmacMd5Vectors : public ::testing::TestWithParam<HmacVector> {};

TEST_P(HmacMd5Vectors, DigestMatches) {
    EXPECT_EQ(Hex(HmacMd5(GetParam().key, GetParam().data)), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(Vectors, HmacMd5Vectors, ::testing::ValuesIn(g_Hmac));

} // namespace
