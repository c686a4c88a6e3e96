/*
 * Converts between bytes and Base64 text through two buffers owned by the object, one for each
 * form. Either direction first copies its input into the matching buffer, then reserves the other
 * and fills it, so both forms are held after a successful call. Reserving clears a buffer and may
 * move it, so pointers into it must be taken afterwards. Decoding is strict: a foreign character
 * or misplaced padding discards the whole result.
 */
#include "platform/mail/CBase64Coder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace plat {

namespace {

constexpr char g_Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie above 63, the largest 6-bit value, so they cannot be mistaken for data.
constexpr unsigned char NotBase64 = 254;
constexpr unsigned char Padding = 255;

// Built at compile time, so no thread races on a first use.
constexpr std::array<unsigned char, 256> MakeDecodeTable() {
    std::array<unsigned char, 256> table{};
    for (auto& entry : table)
        entry = NotBase64;
    for (unsigned char i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(g_Alphabet[i])] = i;
    table['='] = Padding;
    return table;
}
constexpr std::array<unsigned char, 256> g_DecodeTable = MakeDecodeTable();

// Next multiple of 4096 above size, so there is always room for the terminating zero.
std::size_t GrownCapacity(std::size_t size) {
    // A size of 4096 gives 8192, not 4096, which leaves the spare byte even on an exact multiple.
    return (size / 4096 + 1) * 4096;
}

// Lengths stay within 32 bits; refuse inputs whose output would not fit.
constexpr std::uint32_t MaxInput = std::numeric_limits<std::uint32_t>::max() / 2 - 8192;

} // namespace

CBase64Coder::CBase64Coder() {
    // Never hand out a null buffer, even before the first call.
    m_decoded.assign(1, 0);
    m_encoded.assign(1, 0);
}

// Grows when size equals the buffer's length too, keeping one byte for the terminator. The buffer
// never shrinks, and clearing all of it removes the tail of a longer earlier text.
void CBase64Coder::ReserveEncoded(std::uint32_t size) {
    if (size >= m_encoded.size())
        m_encoded.resize(GrownCapacity(size));
    std::memset(m_encoded.data(), 0, m_encoded.size());
    m_encodedLength = 0;
}

void CBase64Coder::ReserveDecoded(std::uint32_t size) {
    if (size >= m_decoded.size())
        m_decoded.resize(GrownCapacity(size));
    std::memset(m_decoded.data(), 0, m_decoded.size());
    m_decodedLength = 0;
}

// Drops ignorable characters while copying, so the decoder sees only significant ones and the
// stored length may be less than the one passed in.
void CBase64Coder::SetEncodedText(const char* text, std::uint32_t length) {
    ReserveEncoded(length);
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!IsIgnoredChar(c))
            m_encoded[kept++] = static_cast<char>(c);
    }
    m_encodedLength = kept;
}

void CBase64Coder::SetDecodedData(const unsigned char* data, std::uint32_t length) {
    ReserveDecoded(length);
    if (length > 0)
        std::memcpy(m_decoded.data(), data, length);
    m_decodedLength = length;
}

// A null or oversized text returns early and leaves the previous result in place, unlike the
// overload below, which replaces it with an empty one.
void CBase64Coder::Encode(const char* text) {
    if (text == nullptr)
        return;
    const std::size_t length = std::strlen(text);
    if (length > MaxInput)
        return;
    Encode(reinterpret_cast<const unsigned char*>(text), static_cast<std::uint32_t>(length));
}

void CBase64Coder::Encode(const unsigned char* data, std::uint32_t length) {
    if (length > MaxInput || (data == nullptr && length > 0))
        length = 0;
    SetDecodedData(data, length);
    // Rounds up to whole groups: 5 bytes need (5 + 2) / 3 * 4 = 8 characters. The maximum matters
    // for a single byte, where twice the length is 2 but four characters are written.
    const std::uint32_t needed = (length + 2) / 3 * 4;
    ReserveEncoded(std::max(2 * length, needed));

    const unsigned char* in = m_decoded.data();
    char* out = m_encoded.data();
    std::uint32_t pos = 0;
    std::uint32_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes become four 6-bit indexes: "Man" is 77, 97, 110, which splits into 19, 22,
        // 5, 46 and gives "TWFu".
        const std::uint32_t triple = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out[pos++] = g_Alphabet[(triple >> 18) & 63];
        out[pos++] = g_Alphabet[(triple >> 12) & 63];
        out[pos++] = g_Alphabet[(triple >> 6) & 63];
        out[pos++] = g_Alphabet[triple & 63];
    }
    const std::uint32_t rest = length - i;
    if (rest > 0) {
        // Missing bytes count as zero bits and their characters become padding: "M" gives "TQ=="
        // and "Ma" gives "TWE=".
        const std::uint32_t triple = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
        out[pos++] = g_Alphabet[(triple >> 18) & 63];
        out[pos++] = g_Alphabet[(triple >> 12) & 63];
        out[pos++] = rest == 2 ? g_Alphabet[(triple >> 6) & 63] : '=';
        out[pos++] = '=';
    }
    m_encodedLength = pos;
}

bool CBase64Coder::Decode(const char* text) {
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    if (length > MaxInput)
        return false;
    return Decode(text, static_cast<std::uint32_t>(length));
}

bool CBase64Coder::Decode(const char* text, std::uint32_t length) {
    if (length > MaxInput || (text == nullptr && length > 0))
        length = 0;
    SetEncodedText(text, length);
    // Four characters yield three bytes, so the text length is always enough room for the output.
    ReserveDecoded(m_encodedLength);

    const char* in = m_encoded.data();
    unsigned char* out = m_decoded.data();
    std::uint32_t pos = 0;
    std::uint32_t bits = 0;
    int count = 0; // 6-bit values collected in the current group
    std::uint32_t i = 0;
    for (; i < m_encodedLength; ++i) {
        const unsigned char value = g_DecodeTable[static_cast<unsigned char>(in[i])];
        // Stops at the first padding character; what follows is checked after the last group is
        // written.
        if (value == Padding)
            break;
        if (value == NotBase64) {
            ReserveDecoded(0);
            return false;
        }
        bits = (bits << 6) | value;
        if (++count == 4) {
            out[pos++] = static_cast<unsigned char>(bits >> 16);
            out[pos++] = static_cast<unsigned char>(bits >> 8);
            out[pos++] = static_cast<unsigned char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // A group of one character carries less than a byte.
    bool valid = count != 1;
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 19 and 16, so 1232 >> 4
    // = 77, "M". Three hold 18 bits with 2 of filler.
    if (count == 2) {
        out[pos++] = static_cast<unsigned char>(bits >> 4);
    } else if (count == 3) {
        out[pos++] = static_cast<unsigned char>(bits >> 10);
        out[pos++] = static_cast<unsigned char>(bits >> 2);
    }
    // Padding may only close the last group: "=" or "==" to a multiple of four, nothing after.
    if (i < m_encodedLength) {
        // Reached only if padding was seen, so text that leaves the padding off is accepted as
        // well.
        const std::uint32_t pads = m_encodedLength - i;
        for (std::uint32_t j = i; j < m_encodedLength; ++j)
            valid = valid && in[j] == '=';
        // "TQ==" passes with 2 + 2 = 4, while "TWFu=" fails because no group is open when the
        // padding comes.
        valid = valid && count >= 2 && static_cast<std::uint32_t>(count) + pads == 4;
    }
    if (!valid) {
        // Bytes already written are wiped, so a caller cannot pick up a partial result.
        ReserveDecoded(0);
        return false;
    }
    m_decodedLength = pos;
    return true;
}

std::string CBase64Coder::EncodeBytes(const std::string& bytes) {
    CBase64Coder coder;
    coder.Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<std::uint32_t>(bytes.size()));
    // Built with an explicit length, so no search for the terminator is needed.
    return std::string(coder.GetEncodedText(), coder.GetEncodedLength());
}

bool CBase64Coder::DecodeText(const std::string& text, std::string& bytes) {
    CBase64Coder coder;
    const bool ok = coder.Decode(text.data(), static_cast<std::uint32_t>(text.size()));
    // Assigned whether or not decoding succeeded, so the caller's earlier content is always
    // replaced.
    bytes.assign(reinterpret_cast<const char*>(coder.GetDecodedData()), coder.GetDecodedLength());
    return ok;
}

} // namespace plat
