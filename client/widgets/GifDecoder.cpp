/*
 * Splits a GIF into frames and decodes each one on request. Parse keeps the data and walks it
 * block by block, with BlockLength giving the size of each block, and records offsets and settings
 * in m_frames. DecodeFrame later reads the stored data through those offsets, so Parse must come
 * first; it picks the colour table, has DecodeLzw produce the palette indices and places them row
 * by row. A length of 0 means an unknown or truncated block and ends the walk. Placing a frame on
 * the canvas and applying its delay or disposal is left to the caller.
 */
#include "client/widgets/GifDecoder.h"

namespace {

// The cast keeps bytes from 0x80 up from turning negative. Nothing here checks the position;
// callers do that first.
unsigned Byte(const std::string& d, std::size_t pos) {
    return static_cast<unsigned char>(d[pos]);
}
int Word(const std::string& d, std::size_t pos) {
    return static_cast<int>(Byte(d, pos) | (Byte(d, pos + 1) << 8));
}
// Bit 7 says whether a table is present, and the low three bits n give 2^(n+1) entries of 3 bytes:
// 0xF7 gives 256 entries, 768 bytes.
std::size_t TableBytes(unsigned packed) {
    return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0;
}

} // namespace

// The length includes the closing zero byte, so 02 AA BB 00 gives 4. Valid data gives at least 1,
// which leaves 0 free to mean that the data ran out.
std::size_t GifDecoder::SubBlocksLength(const std::string& data, std::size_t pos) {
    std::size_t len = 0;
    for (;;) {
        if (pos >= data.size() || data.size() - pos <= len)
            return 0;
        std::size_t n = Byte(data, pos + len);
        len += 1 + n;
        if (n == 0)
            return len;
    }
}

std::size_t GifDecoder::BlockLength(const std::string& data, std::size_t pos) {
    if (pos >= data.size())
        return 0;
    const std::size_t avail = data.size() - pos;
    std::size_t len = 0;
    const unsigned b0 = Byte(data, pos);
    if (b0 == 0x3B) {
        len = 1;
    } else if (b0 == 0x21) {
        if (avail < 2)
            return 0;
        std::size_t fixed = 0;
        // The fixed part is the introducer, the label and any first block of set size; a graphic
        // control extension is 8 bytes with its terminator and has no further sub-blocks to walk.
        switch (Byte(data, pos + 1)) {
        case 0xFF:
            fixed = 14;
            break;
        case 0xFE:
            fixed = 2;
            break;
        case 0xF9:
            fixed = 8;
            break;
        case 0x01:
            fixed = 15;
            break;
        default:
            return 0;
        }
        if (fixed == 8) {
            len = 8;
        } else {
            if (avail < fixed)
                return 0;
            std::size_t sub = SubBlocksLength(data, pos + fixed);
            if (sub == 0)
                return 0;
            len = fixed + sub;
        }
    } else if (b0 == 0x2C) {
        if (avail < 11)
            return 0;
        // Ten bytes of image descriptor and the LZW minimum code size make 11; a local colour
        // table lies between them.
        std::size_t fixed = 11 + TableBytes(Byte(data, pos + 9));
        if (avail < fixed)
            return 0;
        std::size_t sub = SubBlocksLength(data, pos + fixed);
        if (sub == 0)
            return 0;
        len = fixed + sub;
    } else {
        return 0;
    }
    return len <= avail ? len : 0;
}

// False means a bad header or a global table that does not fit. After that the result is true even
// with no frames, and frames found before a damaged block are kept.
bool GifDecoder::Parse(const std::string& data) {
    m_data = data;
    m_frames.clear();
    m_width = m_height = 0;
    m_globalTableBytes = 0;
    m_firstBlock = 0;
    if (data.size() < 13 || data.compare(0, 3, "GIF") != 0)
        return false;
    m_width = Word(data, 6);
    m_height = Word(data, 8);
    m_globalTableBytes = TableBytes(Byte(data, 10));
    m_firstBlock = 13 + m_globalTableBytes;
    if (m_firstBlock > data.size())
        return false;

    std::size_t pos = m_firstBlock;
    for (;;) {
        GifFrameInfo frame;
        frame.start = pos;
        bool complete = false;
        for (;;) {
            std::size_t len = BlockLength(data, pos);
            // The length is tested first, because at the end of the data there is no byte to read.
            if (len == 0 || Byte(data, pos) == 0x3B)
                break;
            const unsigned b0 = Byte(data, pos);
            const unsigned label = b0 == 0x21 ? Byte(data, pos + 1) : 0;
            if (b0 == 0x21 && label == 0xF9) {
                // A control block applies to the graphic that follows it, hence the fresh frame on
                // each outer pass. A packed value of 0x09 gives disposal 2 with transparency on.
                const unsigned packed = Byte(data, pos + 3);
                frame.hasControl = true;
                frame.delay = Word(data, pos + 4);
                frame.disposal = static_cast<int>((packed >> 2) & 7);
                frame.transparent = packed & 1;
                frame.transparentIndex = static_cast<int>(Byte(data, pos + 6));
            } else if (b0 == 0x2C || label == 0x01) {
                frame.descriptor = pos;
                frame.plainText = b0 != 0x2C;
                if (!frame.plainText) {
                    frame.left = Word(data, pos + 1);
                    frame.top = Word(data, pos + 3);
                    frame.width = Word(data, pos + 5);
                    frame.height = Word(data, pos + 7);
                }
                frame.end = pos + len;
                complete = true;
            }
            pos += len;
            if (complete)
                break;
        }
        // Extensions with no graphic after them make no frame.
        if (!complete)
            break;
        m_frames.push_back(frame);
    }
    return true;
}

// Succeeds only when exactly the requested number of pixels comes out; a stream that stops early
// fails, and surplus output is cut off.
bool GifDecoder::DecodeLzw(const std::string& data, std::size_t pos, std::size_t pixels,
                           std::vector<std::uint8_t>& out) {
    out.clear();
    if (pos >= data.size())
        return false;
    const int minCode = static_cast<int>(Byte(data, pos));
    if (minCode < 1 || minCode > 8)
        return false;
    // Gather the sub-blocks; the walker has checked them, but this is checked on its own.
    std::vector<std::uint8_t> bytes;
    std::size_t p = pos + 1;
    for (;;) {
        if (p >= data.size())
            return false;
        std::size_t n = Byte(data, p++);
        if (n == 0)
            break;
        if (data.size() - p < n)
            return false;
        bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(p),
                     data.begin() + static_cast<std::ptrdiff_t>(p + n));
        p += n;
    }

    // With a minimum code size of 2, the literals are 0 to 3, clear is 4, end is 5, the first free
    // code is 6 and codes start at 3 bits.
    const int clear = 1 << minCode;
    const int eoi = clear + 1;
    constexpr int kMaxCodes = 4096;
    std::vector<std::uint16_t> prefix(kMaxCodes);
    std::vector<std::uint8_t> suffix(kMaxCodes);
    std::vector<std::uint8_t> first(kMaxCodes);
    std::vector<std::uint8_t> stack;
    stack.reserve(kMaxCodes);
    for (int i = 0; i < clear; ++i) {
        suffix[i] = static_cast<std::uint8_t>(i);
        first[i] = static_cast<std::uint8_t>(i);
    }
    int codeSize = minCode + 1;
    int next = eoi + 1;
    int prev = -1;
    std::size_t bitPos = 0;
    const std::size_t totalBits = bytes.size() * 8;
    out.reserve(pixels);

    // Prefix links lead from a string's last byte to its first, so the bytes are stacked and
    // written in reverse. Each prefix is lower than its own code, so the walk ends.
    auto EmitString = [&](int code) {
        stack.clear();
        while (code > eoi) {
            stack.push_back(suffix[code]);
            code = prefix[code];
        }
        stack.push_back(static_cast<std::uint8_t>(code));
        for (auto it = stack.rbegin(); it != stack.rend() && out.size() < pixels; ++it)
            out.push_back(*it);
    };

    while (out.size() < pixels) {
        if (totalBits - bitPos < static_cast<std::size_t>(codeSize))
            break;
        int code = 0;
        // Codes are packed from the lowest bit up and may cross byte boundaries.
        for (int i = 0; i < codeSize; ++i, ++bitPos)
            code |= ((bytes[bitPos >> 3] >> (bitPos & 7)) & 1) << i;
        if (code == clear) {
            codeSize = minCode + 1;
            next = eoi + 1;
            prev = -1;
            continue;
        }
        if (code == eoi)
            break;
        // The first code after a clear must be a literal, since there is no previous string to
        // extend; it adds no table entry.
        if (prev < 0) {
            if (code >= clear)
                return false;
            EmitString(code);
            prev = code;
            continue;
        }
        std::uint8_t firstOfNew;
        if (code < next) {
            firstOfNew = first[code];
            EmitString(code);
        } else if (code == next && next < kMaxCodes) {
            // The code may name the entry about to be defined. After clear and 1, code 6 stands
            // for 1 1, so its output must wait until the entry is stored below.
            firstOfNew = first[prev];
        } else {
            return false;
        }
        if (next < kMaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(prev);
            suffix[next] = firstOfNew;
            first[next] = first[prev];
            ++next;
            if (code == next - 1)
                EmitString(code); // the code just defined: prev's string plus its own first byte
            // The width grows as soon as the next code would not fit: with 3-bit codes, once entry
            // 7 is stored. It stops at 12 bits, and a full table stays in use until a clear.
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        prev = code;
    }
    return out.size() == pixels;
}

QImage GifDecoder::DecodeFrame(std::size_t index) const {
    if (index >= m_frames.size())
        return QImage();
    const GifFrameInfo& f = m_frames[index];
    if (f.plainText || f.width <= 0 || f.height <= 0)
        return QImage();
    const std::size_t pixels = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height);
    // Checked before the output buffers are allocated, as the dimensions come straight from the
    // file.
    if (pixels > kMaxPixels)
        return QImage();
    const unsigned packed = Byte(m_data, f.descriptor + 9);
    const std::size_t localBytes = TableBytes(packed);
    std::size_t tablePos = 0, tableBytes = 0;
    // A local table takes precedence over the global one.
    if (localBytes) {
        tablePos = f.descriptor + 10;
        tableBytes = localBytes;
    } else if (m_globalTableBytes) {
        tablePos = 13;
        tableBytes = m_globalTableBytes;
    } else {
        return QImage(); // no colours to show it with
    }
    std::vector<std::uint8_t> indices;
    if (!DecodeLzw(m_data, f.descriptor + 10 + localBytes, pixels, indices))
        return QImage();

    // All 256 entries exist and default to black, so an index beyond a short table still finds a
    // colour.
    std::vector<QRgb> colours(256, qRgb(0, 0, 0));
    for (std::size_t i = 0; i < tableBytes / 3 && i < 256; ++i)
        colours[i] = qRgb(static_cast<int>(Byte(m_data, tablePos + 3 * i)),
                          static_cast<int>(Byte(m_data, tablePos + 3 * i + 1)),
                          static_cast<int>(Byte(m_data, tablePos + 3 * i + 2)));
    // This follows the table fill, so the transparent index ends up with zero alpha whatever its
    // table colour.
    if (f.transparent)
        colours[static_cast<std::size_t>(f.transparentIndex)] = 0;

    QImage image(f.width, f.height, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    // Interlaced rows come in four passes.
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(f.height));
    // For height 10 the stored order is rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9; each row
    // appears once, so the indices are used up exactly.
    if (packed & 0x40) {
        static const int startRow[4] = {0, 4, 2, 1};
        static const int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = startRow[pass]; y < f.height; y += step[pass])
                rows.push_back(y);
    } else {
        for (int y = 0; y < f.height; ++y)
            rows.push_back(y);
    }
    std::size_t k = 0;
    for (int y : rows) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < f.width; ++x)
            line[x] = colours[indices[k++]];
    }
    return image;
}
