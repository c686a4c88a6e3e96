/*
 * Copies part of the owner's top-level window into an image and writes it as an uncompressed
 * 32-bit BMP. CaptureToFile checks the request, grabs the pixels and stores the file; BmpFileBytes
 * lays out the bytes, taking its sizes from MakeBmpInfo. A failure leaves its reason in
 * m_errorText, which each new capture clears first.
 */
#include "client/widgets/CScreenCapture.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <fstream>

namespace {

// BMP fields are little-endian; writing byte by byte gives that order on any host, so 0x4D42 comes
// out as the letters BM.
void Put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

int CScreenCapture::RoundBitCount(int bits) {
    if (bits <= 1)
        return 1;
    if (bits <= 4)
        return 4;
    if (bits <= 8)
        return 8;
    if (bits <= 16)
        return 16;
    if (bits <= 24)
        return 24;
    return 32;
}

CScreenCapture::BmpInfo CScreenCapture::MakeBmpInfo(int width, int height, int planes, int bitsPerPlane) {
    BmpInfo info;
    info.width = width;
    info.height = height;
    info.planes = static_cast<std::uint16_t>(planes);
    int bits = RoundBitCount(planes * bitsPerPlane);
    info.bitCount = static_cast<std::uint16_t>(bits);
    info.colourEntries = bits < 24 ? (1u << bits) : 0;
    // Each row is padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes a row.
    info.sizeImage = static_cast<std::uint32_t>(((bits * width + 31) / 32) * 4 * height);
    return info;
}

std::string CScreenCapture::BmpFileBytes(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const BmpInfo info = MakeBmpInfo(image.width(), image.height(), 1, 32);
    // The pixels follow the 14-byte file header, the 40-byte info header and the colour table; at
    // 32 bits there is no table, so the offset is 54.
    const std::uint32_t offset = 14 + info.size + 4 * info.colourEntries;
    std::string out;
    out.reserve(offset + info.sizeImage);
    Put16(out, 0x4D42);
    Put32(out, offset + info.sizeImage);
    Put32(out, 0);
    Put32(out, offset);
    // the 40-byte header, zero where nothing is set
    Put32(out, info.size);
    Put32(out, static_cast<std::uint32_t>(info.width));
    Put32(out, static_cast<std::uint32_t>(info.height));
    Put16(out, info.planes);
    Put16(out, info.bitCount);
    Put32(out, info.compression);
    Put32(out, info.sizeImage);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, info.colourEntries);
    Put32(out, 0);
    // A positive height in the header means the bottom row is stored first. Four bytes a pixel
    // need no row padding.
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.push_back(static_cast<char>(qBlue(line[x])));
            out.push_back(static_cast<char>(qGreen(line[x])));
            out.push_back(static_cast<char>(qRed(line[x])));
            out.push_back('\0');
        }
    }
    return out;
}

bool CScreenCapture::CaptureToFile(const plat::Rect& rect, const std::string& path) {
    m_rect = rect;
    m_path = path;
    m_errorText.clear();
    QWidget* top = m_owner ? m_owner->window() : nullptr;
    if (rect.IsEmpty() || !top) {
        // Nothing captured, so there is no picture to write.
        m_errorText = "Get clip board data error.";
        return false;
    }
    const QSize size(rect.Width(), rect.Height());
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        m_errorText = "Create Bmp info Error.";
        return false;
    }
    image.fill(Qt::black);
    // Only the part that lies on the window has pixels of ours; the rest stays black.
    const QRect wanted(top->mapFromGlobal(QPoint(rect.left, rect.top)), size);
    // Grabbing is limited to the window. If the rectangle starts 10 pixels left of it, the grab is
    // drawn at x 10 and the first 10 columns stay black.
    const QRect onWindow = wanted.intersected(top->rect());
    if (!onWindow.isEmpty()) {
        QPixmap grabbed = top->grab(onWindow);
        if (grabbed.isNull()) {
            m_errorText = "Create Bmp info Error.";
            return false;
        }
        QPainter p(&image);
        // The target size is given explicitly, so a grab made at a higher device pixel ratio is
        // scaled to the requested size.
        p.drawPixmap(QRect(onWindow.topLeft() - wanted.topLeft(), onWindow.size()), grabbed);
    }
    const std::string bytes = BmpFileBytes(image);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered data, so a write that fails only then is still caught by the test
    // below.
    if (file)
        file.close();
    if (!file) {
        m_errorText = "Write bmp file Error.";
        return false;
    }
    return true;
}
