/*
 * Builds, in one pass over a frame, a table of where the value of each known key lies, so that a
 * later lookup needs only a bit test and two offsets. The constructor does all the work: it turns
 * the text, 64 bytes at a time, into bit masks of ":" and ";", tells the key from the characters
 * before a ":" and passes the value's bounds to Note, which keeps the first occurrence. The index
 * holds only a view, so the text must outlive it.
 */
#include "shared/protocol/FrameKeyIndex.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The ":" and the ";" of 64 bytes of `p` from `at` (fewer at the end: the rest counts as neither),
// one bit each.
[[gnu::always_inline]] inline void Marks(const char* p, std::size_t size, std::size_t at, uint64_t& colons,
                                         uint64_t& semicolons) {
    const char* bytes = p + at;
    char last[64];
    // Reading 64 bytes here would run past the text; the zero-filled copy matches neither mark, so
    // no bit points beyond the end. `at` must be below `size`.
    if (at + 64 > size) {
        std::memset(last, 0, sizeof last);
        std::memcpy(last, p + at, size - at);
        bytes = last;
    }
    colons = semicolons = 0;
#if defined(__SSE2__)
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i semicolon = _mm_set1_epi8(';');
    for (int k = 0; k < 4; ++k) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
        // Widened to 64 bits before the shift: the last two blocks move by 32 and 48, too far for
        // a 32-bit value.
        colons |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, colon)))}
                  << (16 * k);
        semicolons |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolon)))}
                      << (16 * k);
    }
#else
    for (int i = 0; i < 64; ++i) {
        colons |= uint64_t{bytes[i] == ':'} << i;
        semicolons |= uint64_t{bytes[i] == ';'} << i;
    }
#endif
}
} // namespace

void FrameKeyIndex::Note(int key, std::size_t from, std::size_t end) {
    const uint64_t bit = uint64_t{1} << key;
    if (m_seen & bit)
        return; // the first occurrence counts
    m_seen |= bit;
    // Seen but without a value: Value then gives an empty text and never reads the two offsets,
    // which stay unset.
    if (end == std::string_view::npos)
        return;
    m_valued |= bit;
    m_from[static_cast<std::size_t>(key)] = static_cast<uint32_t>(from);
    m_to[static_cast<std::size_t>(key)] = static_cast<uint32_t>(end);
}

FrameKeyIndex::FrameKeyIndex(std::string_view text) : m_text(text) {
    const char* const p = text.data();
    const std::size_t size = text.size();
    // Sixty-four bytes at a time, as a mask of their ":" and one of their ";": only the ":" are
    // looked at, and a value ends at the next ";" of the same or the next sixty-four bytes (a
    // longer one is looked for further).
    uint64_t colons = 0, semicolons = 0, nextColons = 0, nextSemicolons = 0;
    bool haveNext = false;
    for (std::size_t c = 0; c < size; c += 64) {
        if (haveNext) {
            colons = nextColons;
            semicolons = nextSemicolons;
            haveNext = false;
        } else {
            Marks(p, size, c, colons, semicolons);
        }
        // Clearing the lowest set bit takes the ":" from left to right, so the first Note for a
        // key is its first occurrence.
        for (; colons != 0; colons &= colons - 1) {
            const int bit = std::countr_zero(colons);
            const std::size_t at = c + static_cast<std::size_t>(bit);
            // Only a ";" past this ":" can end the value: for a ":" at bit 3 the mask keeps bits 4
            // to 63. At bit 63 nothing is left, and a shift by 64 would be undefined.
            const uint64_t after = bit == 63 ? 0 : semicolons & (~uint64_t{0} << (bit + 1));
            std::size_t end = std::string_view::npos;
            if (after != 0) {
                end = c + static_cast<std::size_t>(std::countr_zero(after));
            } else if (c + 64 < size) {
                // One look-ahead serves the remaining ":" of this block and then the next turn of
                // the outer loop.
                if (!haveNext) {
                    Marks(p, size, c + 64, nextColons, nextSemicolons);
                    haveNext = true;
                }
                if (nextSemicolons != 0) {
                    end = c + 64 + static_cast<std::size_t>(std::countr_zero(nextSemicolons));
                } else if (c + 128 < size) {
                    const void* found = std::memchr(p + c + 128, ';', size - c - 128);
                    if (found)
                        end = static_cast<std::size_t>(static_cast<const char*>(found) - p);
                }
            }
            // The key whose ":" this is: the two or three characters before it tell.
            const std::size_t from = at + 1;
            // In ";A01:5;" the ":" is at 4, so n is 1, the 'A' is at 1 and the value runs from 5
            // up to 6.
            if (at >= 3 && IsDigit(p[at - 2]) && IsDigit(p[at - 1])) {
                const int n = (p[at - 2] - '0') * 10 + (p[at - 1] - '0');
                switch (p[at - 3]) {
                case 'A':
                    if (n < AnalogKeys)
                        Note(Analog(n), from, end);
                    break;
                case 'P':
                    if (n < PulseKeys)
                        Note(Pulse(n), from, end);
                    break;
                case 'K':
                    if (n == 1)
                        Note(Digital, from, end);
                    break;
                case 'O':
                    if (n == 1)
                        Note(Relays, from, end);
                    break;
                // A ":" inside a value, as in " 10:20:30", has a space or another ":" here and
                // names no key.
                default:
                    break;
                }
            } else if (at >= 2 && p[at - 2] == 'T' && p[at - 1] == 'M') {
                // ";TM:" counts for both time keys, "TM:" after another character only for
                // BatchTime, so the two may point to different places.
                Note(BatchTime, from, end);
                if (at >= 3 && p[at - 3] == ';')
                    Note(LiveTime, from, end);
            } else if (at >= 2 && p[at - 2] == ';' && (p[at - 1] == 'T' || p[at - 1] == 'D')) {
                Note(p[at - 1] == 'T' ? SampleCount : Interval, from, end);
            }
        }
    }
}
