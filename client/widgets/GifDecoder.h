// GIF87a/GIF89a reading for the animated picture: a block walker that checks every length
// against the data, and an LZW decoder for one frame. A truncated or lying file yields fewer
// frames or none; nothing is ever read past the end of the data.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GifFrameInfo {
    std::size_t start = 0;      // first byte of the frame's blocks
    std::size_t end = 0;        // one past its image descriptor or plain text block
    std::size_t descriptor = 0; // offset of that block
    bool plainText = false;
    int left = 0, top = 0, width = 0, height = 0;
    bool hasControl = false; // a graphic control extension precedes it
    int delay = 0;           // hundredths of a second
    int disposal = 0;
    bool transparent = false;
    int transparentIndex = 0;
};

class GifDecoder {
public:
    // Largest frame or screen decoded, in pixels; a larger one is taken as a lying header.
    static constexpr std::size_t kMaxPixels = 4096u * 4096u;

    // Reads the header and counts the frames. False when the data does not begin with "GIF"
    // or is shorter than its header and global colour table.
    bool Parse(const std::string& data);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::size_t GlobalTableBytes() const { return m_globalTableBytes; }
    std::size_t FirstBlock() const { return m_firstBlock; }
    const std::vector<GifFrameInfo>& Frames() const { return m_frames; }

    // The frame's pixels at its own size (ARGB32, transparent index clear); a null image when
    // it holds no image or its data does not decode.
    QImage DecodeFrame(std::size_t index) const;

    // Length of the block at `pos`, 0 when it is not recognised or passes the end.
    static std::size_t BlockLength(const std::string& data, std::size_t pos);
    // Decodes LZW data sub-blocks starting at the code size byte; false on any fault or when
    // fewer than `pixels` indices come out.
    static bool DecodeLzw(const std::string& data, std::size_t pos, std::size_t pixels,
                          std::vector<std::uint8_t>& out);

private:
    static std::size_t SubBlocksLength(const std::string& data, std::size_t pos);

    std::string m_data;
    int m_width = 0;
    int m_height = 0;
    std::size_t m_globalTableBytes = 0;
    std::size_t m_firstBlock = 0;
    std::vector<GifFrameInfo> m_frames;
};
