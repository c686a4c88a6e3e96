// The MD5 message digest of RFC 1321 in the form of its reference interface, and HMAC-MD5
// (RFC 2104) for the CRAM-MD5 login.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace plat {

struct MD5Context {
    std::uint32_t state[4];
    std::uint32_t count[2]; // bits, modulo 2^64, low word first
    unsigned char buffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const unsigned char* input, std::size_t length);
// Writes the digest and wipes the context; it must be initialised again before reuse.
void MD5Final(unsigned char digest[16], MD5Context* context);

std::array<unsigned char, 16> Md5Digest(const std::string& bytes);
std::array<unsigned char, 16> HmacMd5(const std::string& key, const std::string& text);
std::string ToLowerHex(const unsigned char* bytes, std::size_t length);

} // namespace plat
