// Writes a rectangle of the program's own window to a BMP file (the snapshot commands).
// The pixels come from the owner's top-level window itself: neither the whole screen nor the
// user's clipboard is touched.
#pragma once

#include "platform/gdi/Rect.h"

#include <QImage>

#include <cstdint>
#include <string>

class QWidget;

class CScreenCapture {
public:
    struct BmpInfo {
        std::uint32_t size = 40;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint16_t planes = 1;
        std::uint16_t bitCount = 0;
        std::uint32_t compression = 0;
        std::uint32_t sizeImage = 0;
        std::uint32_t colourEntries = 0; // colour table entries (biClrUsed)
    };

    // Rectangle in screen pixels. False on failure with ErrorText set; an empty rectangle
    // writes nothing.
    bool CaptureToFile(const plat::Rect& rect, const std::string& path);
    const std::string& ErrorText() const { return m_errorText; }

    // Bits per pixel rounded up to 1, 4, 8, 16, 24 or 32.
    static int RoundBitCount(int bits);
    static BmpInfo MakeBmpInfo(int width, int height, int planes, int bitsPerPlane);
    // The whole BMP file of a 32-bit image, bottom row first.
    static std::string BmpFileBytes(const QImage& image);

    QWidget* m_owner = nullptr;
    plat::Rect m_rect;
    std::string m_path;
    std::string m_errorText;
};
