/*
 * Computes MD5 digests piece by piece, and builds whole-string digests, HMAC-MD5 and hex text on
 * top. MD5Init sets the starting state, MD5Update gathers bytes into 64-byte blocks and runs
 * MD5Transform on each full one, and MD5Final pads the message, writes the digest and zeroes the
 * context. The three must run in that order, since the context alone carries the state, the bit
 * count and the unfinished block between calls. HmacMd5 runs the sequence twice on one context,
 * the second time over the first digest.
 */
#include "platform/mail/Md5.h"

#include <cstring>

namespace plat {

namespace {

// Selects bit by bit: a set bit of x takes the bit of y, a clear one takes that of z.
constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (~x & z);
}
// The same selection with z as the selector: set takes x, clear takes y.
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & z) | (y & ~z);
}
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}
// n must stay within 1 to 31, because a shift by 32 is undefined; g_Shift holds 4 to 23.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Per-step shift amounts and sine-derived constants of RFC 1321, section 3.4.
constexpr int g_Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t g_Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void MD5Transform(std::uint32_t state[4], const unsigned char block[64]) {
    std::uint32_t x[16];
    // Words are put together low byte first by shifts, so neither the host's byte order nor the
    // alignment of `block` matters: bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
               (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int k;
        if (i < 16) {
            f = F(b, c, d);
            k = i;
        } else if (i < 32) {
            f = G(b, c, d);
            // Steps 16, 17, 18 read words 1, 6, 11: (5 * 16 + 1) % 16 = 1. Each group of 16 steps
            // reads every word once.
            k = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = H(b, c, d);
            // Begins at word 5 (101 % 16) and advances by 3.
            k = (3 * i + 5) % 16;
        } else {
            f = I(b, c, d);
            // Begins at word 0 (336 % 16) and advances by 7.
            k = (7 * i) % 16;
        }
        // Computed before the four variables move along, because it needs the old a and b. The
        // sums wrap modulo 2^32, as MD5 requires.
        const std::uint32_t next = b + Rotate(a + f + g_Sine[i] + x[k], g_Shift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The result is added to the old state, not stored over it, which chains each block to those
    // before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
}

// Writes each word low byte first, so 0x67452301 becomes 01 23 45 67. `out` needs room for 4 *
// words bytes.
void MD5Encode(unsigned char* out, const std::uint32_t* in, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = static_cast<unsigned char>(in[i] >> (8 * j));
}

} // namespace

void MD5Init(MD5Context* context) {
    // The buffer needs no clearing: a count of zero means that none of its bytes are in use.
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5Context* context, const unsigned char* input, std::size_t length) {
    // Bytes already waiting in the buffer, taken from the old count before it is advanced: 520
    // bits are 65 bytes, so one is waiting.
    std::size_t index = (context->count[0] >> 3) & 0x3F;
    // 64-bit bit count kept in two words; the length may exceed 2^29 bytes.
    const std::uint64_t bits =
        (std::uint64_t(context->count[1]) << 32 | context->count[0]) + (std::uint64_t(length) << 3);
    context->count[0] = static_cast<std::uint32_t>(bits);
    context->count[1] = static_cast<std::uint32_t>(bits >> 32);

    const std::size_t partLength = 64 - index;
    std::size_t i = 0;
    // Fills up the waiting block first. With index 60 and length 70, 4 bytes complete it, one
    // block is then read straight from the input at offset 4, and the 2 bytes from offset 68 stay
    // in the buffer.
    if (length >= partLength) {
        std::memcpy(&context->buffer[index], input, partLength);
        MD5Transform(context->state, context->buffer);
        for (i = partLength; i + 63 < length; i += 64)
            MD5Transform(context->state, &input[i]);
        index = 0;
    }
    // The remainder is shorter than a block and waits for the next call.
    if (length > i)
        std::memcpy(&context->buffer[index], &input[i], length - i);
}

void MD5Final(unsigned char digest[16], MD5Context* context) {
    static const unsigned char padding[64] = {0x80};
    unsigned char bits[8];
    // The length has to be saved before the padding goes in, because MD5Update counts the padding
    // bytes too.
    MD5Encode(bits, context->count, 2);
    const std::size_t index = (context->count[0] >> 3) & 0x3f;
    // Pads up to byte 56 of a block, leaving 8 for the length, and adds at least one byte: index
    // 55 gives 1, index 56 gives 64. The result never exceeds the padding array.
    const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, padding, padLength);
    // These 8 bytes complete the block, so the last transform has run before the state is written
    // out.
    MD5Update(context, bits, 8);
    MD5Encode(digest, context->state, 4);
    std::memset(context, 0, sizeof *context);
}

std::array<unsigned char, 16> Md5Digest(const std::string& bytes) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::array<unsigned char, 16> digest{};
    MD5Final(digest.data(), &context);
    return digest;
}

std::array<unsigned char, 16> HmacMd5(const std::string& key, const std::string& text) {
    unsigned char block[64] = {};
    // A key of exactly 64 bytes is used as it is; a longer one shrinks to its 16-byte digest.
    // Either way the rest of the block stays zero.
    if (key.size() > 64) {
        const auto hashed = Md5Digest(key);
        std::memcpy(block, hashed.data(), hashed.size());
    } else {
        std::memcpy(block, key.data(), key.size());
    }
    unsigned char inner[64];
    unsigned char outer[64];
    for (int i = 0; i < 64; ++i) {
        inner[i] = block[i] ^ 0x36;
        outer[i] = block[i] ^ 0x5c;
    }
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, inner, 64);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    unsigned char innerDigest[16];
    MD5Final(innerDigest, &context);
    // MD5Final has zeroed the context, starting state included, so the outer pass must initialise
    // it again.
    MD5Init(&context);
    MD5Update(&context, outer, 64);
    MD5Update(&context, innerDigest, 16);
    std::array<unsigned char, 16> digest{};
    MD5Final(digest.data(), &context);
    std::memset(block, 0, sizeof block);
    std::memset(inner, 0, sizeof inner);
    std::memset(outer, 0, sizeof outer);
    return digest;
}

// Gives two characters a byte, high half first, so leading zeros are kept: 0x0a becomes "0a".
std::string ToLowerHex(const unsigned char* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

} // namespace plat
