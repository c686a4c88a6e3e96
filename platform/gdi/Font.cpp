/*
 * Turns GDI font parameters into a QFont sized in pixels. The face name is mapped to an installed
 * family first, then the height is resolved, and last the width, since stretch depends on the
 * final pixel size. The escapement is only stored for callers to read and does not alter the
 * QFont.
 */
#include "platform/gdi/Font.h"

#include <QFontMetricsF>

#include <cmath>
#include <strings.h>

namespace plat {

namespace {

// GDI's default font height when a caller passes 0.
constexpr int kDefaultPixelSize = 13;

} // namespace

QString Font::MapFamily(const std::string& face) {
    if (strcasecmp(face.c_str(), "Calibri") == 0)
        return QStringLiteral("Carlito");
    return QString::fromUtf8(face.c_str());
}

bool Font::Create(int height, int width, int weight, const std::string& face, bool italic, bool underline,
                  bool strikeOut, int escapement) {
    // Released before the face check, so a failed call leaves no trace of the earlier font.
    Release();
    if (face.empty())
        return false;
    QFont font(MapFamily(face));
    font.setStyleHint(QFont::SansSerif);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    int w = weight <= 0 ? FW_NORMAL : std::min(weight, 1000);
    font.setWeight(static_cast<QFont::Weight>(w));

    int pixels = kDefaultPixelSize;
    if (height < 0) {
        pixels = -height;
    } else if (height > 0) {
        // Cell height = ascent + descent; find the em size that gives it.
        QFont probe(font);
        // Measured at 100 pixels, so the ratio scales directly: with a cell of 125, height 20
        // gives 20 * 100 / 125 = 16 pixels.
        probe.setPixelSize(100);
        QFontMetricsF fm(probe);
        double cell = fm.ascent() + fm.descent();
        pixels = cell > 0 ? static_cast<int>(std::lround(height * 100.0 / cell)) : height;
        if (pixels < 1)
            pixels = 1;
        font.setPixelSize(pixels);
        // Real metrics need not scale linearly, so shrink until the cell exceeds the height by at
        // most half a pixel.
        while (pixels > 1 && QFontMetricsF(font).ascent() + QFontMetricsF(font).descent() > height + 0.5) {
            --pixels;
            font.setPixelSize(pixels);
        }
    }
    font.setPixelSize(pixels);
    if (width > 0) {
        double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0) {
            // Stretch is a percentage: natural width 8 and requested width 6 give 75.
            int stretch = static_cast<int>(std::lround(width * 100.0 / natural));
            font.setStretch(std::clamp(stretch, 1, 4000));
        }
    }
    m_font = font;
    m_null = false;
    m_height = height;
    m_width = width;
    m_weight = w;
    m_escapement = escapement;
    m_face = face;
    return true;
}

} // namespace plat
