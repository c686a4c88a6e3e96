// A small GIF89a writer for the picture generator and the tests: indexed frames, LZW coding,
// optional interlacing, graphic control extensions and the looping extension.
#pragma once

#include <QImage>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gifenc {

// One picture of the animation and how it is shown. For an interlaced frame Encode slices the
// indices by width and height, so they must cover the full size.
struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices; // width * height colour indices, row by row
    int delay = 0;                     // hundredths of a second
    int disposal = 0;
    int transparentIndex = -1; // -1: none
    bool interlaced = false;
    // When false, delay, disposal and transparentIndex are not written at all.
    bool control = true; // write a graphic control extension
};

// GIF stores numbers low byte first: 300 (0x012C) becomes 2C 01. Higher bits are dropped.
inline void Put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Packs LZW codes into data sub-blocks, after the code size byte.
inline std::string Lzw(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    // Sends the code of the longest run already in the table, then enters that run plus the next
    // index as a new code. Indices must be below 1 << minCodeSize, since higher values are the
    // clear, end and table codes.
    std::string out;
    out.push_back(static_cast<char>(minCodeSize));
    std::string bytes;
    std::uint32_t bitBuffer = 0;
    int bitCount = 0;
    const int clear = 1 << minCodeSize;
    const int eoi = clear + 1;
    int codeSize = minCodeSize + 1;
    int next = eoi + 1;
    std::map<std::pair<int, int>, int> table;
    // Fills bytes from the low bit up. At most 7 bits wait between calls, so a 12-bit code fits
    // the buffer.
    auto put = [&](int code) {
        bitBuffer |= static_cast<std::uint32_t>(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            bytes.push_back(static_cast<char>(bitBuffer & 0xFF));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    put(clear);
    int prefix = -1;
    for (std::uint8_t k : indices) {
        if (prefix < 0) {
            prefix = k;
            continue;
        }
        auto it = table.find({prefix, k});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        put(prefix);
        if (next < 4096) {
            table[{prefix, k}] = next++;
            // The reader's table lags one entry behind, so the width grows after the first entry
            // that needs it. With minCodeSize 2, entries 6 and 7 keep 3 bits and entry 8 brings 4.
            if (next > (1 << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            // Codes cannot pass 12 bits, so a full table is dropped. The clear code must go out at
            // the old width, before codeSize is reset.
            put(clear);
            table.clear();
            codeSize = minCodeSize + 1;
            next = eoi + 1;
        }
        prefix = k;
    }
    if (prefix >= 0)
        put(prefix);
    put(eoi);
    if (bitCount > 0)
        bytes.push_back(static_cast<char>(bitBuffer & 0xFF));
    // A sub-block's length is one byte: 600 bytes go out as 255, 255 and 90. The zero after the
    // loop ends the chain.
    for (size_t i = 0; i < bytes.size(); i += 255) {
        size_t n = std::min<size_t>(255, bytes.size() - i);
        out.push_back(static_cast<char>(n));
        out.append(bytes, i, n);
    }
    out.push_back('\0');
    return out;
}

// palette: up to 256 colours; the table written is padded to a power of two.
inline std::string Encode(int width, int height, const std::vector<QRgb>& palette,
                          const std::vector<Frame>& frames, bool loop = true) {
    // The smallest power of two that holds the palette, at least 2 entries: 5 colours give bits =
    // 3 and a table of 8.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size()))
        ++bits;
    std::string out = "GIF89a";
    Put16(out, width);
    Put16(out, height);
    // The top bit announces a global colour table, and the low three bits hold its size as bits -
    // 1. For 256 colours the byte is 0xF7.
    out.push_back(static_cast<char>(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.push_back('\0'); // background index
    out.push_back('\0'); // aspect
    for (int i = 0; i < (1 << bits); ++i) {
        QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
        out.push_back(static_cast<char>(qRed(c)));
        out.push_back(static_cast<char>(qGreen(c)));
        out.push_back(static_cast<char>(qBlue(c)));
    }
    if (loop && frames.size() > 1) {
        // The length is given because the text contains zero bytes, at which a plain string
        // conversion would stop. A loop count of 0 means endless.
        out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    }
    for (const Frame& f : frames) {
        if (f.control) {
            out += "\x21\xF9\x04";
            out.push_back(static_cast<char>((f.disposal << 2) | (f.transparentIndex >= 0 ? 1 : 0)));
            Put16(out, f.delay);
            out.push_back(static_cast<char>(f.transparentIndex >= 0 ? f.transparentIndex : 0));
            out.push_back('\0');
        }
        out.push_back('\x2C');
        Put16(out, f.left);
        Put16(out, f.top);
        Put16(out, f.width);
        Put16(out, f.height);
        out.push_back(static_cast<char>(f.interlaced ? 0x40 : 0));
        std::vector<std::uint8_t> ordered = f.indices;
        if (f.interlaced) {
            ordered.clear();
            // Rows go out in four passes; a height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3,
            // 5, 7, 9.
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass])
                    ordered.insert(ordered.end(), f.indices.begin() + y * f.width,
                                   f.indices.begin() + (y + 1) * f.width);
        }
        // GIF needs a code size of at least 2, even for two colours.
        out += Lzw(ordered, std::max(2, bits));
    }
    out.push_back('\x3B');
    return out;
}

// A fixed palette for drawn pictures: a 6 x 6 x 6 colour cube and 39 greys; index 255 is kept
// for transparency.
inline std::vector<QRgb> DrawingPalette() {
    std::vector<QRgb> p;
    // The loop order puts a cube colour at r * 36 + g * 6 + b, so the greys start at 216.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 39; ++i)
        p.push_back(qRgb(i * 255 / 38, i * 255 / 38, i * 255 / 38));
    p.push_back(qRgb(255, 0, 255));
    return p;
}

// Maps an image onto the palette by nearest colour; pixels with alpha below 128 get `clearIndex`.
inline std::vector<std::uint8_t> Quantise(const QImage& source, const std::vector<QRgb>& palette,
                                          int clearIndex) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<size_t>(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = image.pixel(x, y);
            if (qAlpha(c) < 128 && clearIndex >= 0) {
                out.push_back(static_cast<std::uint8_t>(clearIndex));
                continue;
            }
            int best = 0;
            long bestD = -1;
            for (size_t i = 0; i < palette.size(); ++i) {
                if (static_cast<int>(i) == clearIndex)
                    continue;
                long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                     db = qBlue(c) - qBlue(palette[i]);
                long d = dr * dr + dg * dg + db * db;
                // The strict comparison keeps the first of equal matches: with DrawingPalette,
                // black maps to cube entry 0, not to grey 216.
                if (bestD < 0 || d < bestD) {
                    bestD = d;
                    best = static_cast<int>(i);
                }
            }
            out.push_back(static_cast<std::uint8_t>(best));
        }
    return out;
}

} // namespace gifenc
