// Base64 of RFC 4648 (alphabet "A-Za-z0-9+/", padding "="), without line breaks. One coder keeps
// the last input and output of each direction; both are always followed by a zero byte, so they
// can be read as zero-terminated texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class CBase64Coder {
public:
    CBase64Coder();

    void Encode(const char* text); // nothing for a null text
    void Encode(const unsigned char* data, std::uint32_t length);
    // Whitespace (bytes 7 to 13 and space) between characters is skipped. False, with nothing
    // decoded, when the text holds a character outside the alphabet, data after the padding or
    // a lone trailing character.
    bool Decode(const char* text); // nothing for a null text
    bool Decode(const char* text, std::uint32_t length);

    const unsigned char* GetDecodedData() const { return m_decoded.data(); }
    const char* GetEncodedText() const { return m_encoded.data(); }
    std::uint32_t GetDecodedLength() const { return m_decodedLength; }
    std::uint32_t GetEncodedLength() const { return m_encodedLength; }
    std::uint32_t GetDecodedCapacity() const { return static_cast<std::uint32_t>(m_decoded.size()); }
    std::uint32_t GetEncodedCapacity() const { return static_cast<std::uint32_t>(m_encoded.size()); }

    // Buffers only grow, in steps of 4096 bytes, so a reused coder does not allocate again.
    // Both clear their side (zero bytes, length 0).
    void ReserveEncoded(std::uint32_t size);
    void ReserveDecoded(std::uint32_t size);
    void SetEncodedText(const char* text, std::uint32_t length); // drops ignored characters
    void SetDecodedData(const unsigned char* data, std::uint32_t length);

    static bool IsIgnoredChar(unsigned char c) { return (c >= 7 && c <= 13) || c == ' '; }

    // Conveniences for callers that hold byte strings.
    static std::string EncodeBytes(const std::string& bytes);
    static bool DecodeText(const std::string& text, std::string& bytes);

private:
    std::vector<unsigned char> m_decoded;
    std::vector<char> m_encoded;
    std::uint32_t m_decodedLength = 0;
    std::uint32_t m_encodedLength = 0;
};

} // namespace plat
