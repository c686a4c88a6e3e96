/*
 * Builds a 256-entry colour ramp, then fills an RGB32 image row by row with one ramp colour each.
 */
#include "client/charts/GradientBitmap.h"

#include <algorithm>
#include <array>
#include <cmath>

QImage CreateGradientBitmap(plat::COLORREF topColour, plat::COLORREF bottomColour, int width, int height) {
    if (width <= 0 || height <= 0)
        return QImage();
    std::array<QRgb, 256> ramp;
    // n = 0 gives the bottom colour exactly and n = 255 the top one.
    auto mix = [](int bottom, int top, int n) {
        return static_cast<int>(std::lround(bottom + (top - bottom) * n / 255.0));
    };
    for (int n = 0; n < 256; ++n)
        ramp[static_cast<std::size_t>(n)] =
            qRgb(mix(plat::GetRValue(bottomColour), plat::GetRValue(topColour), n),
                 mix(plat::GetGValue(bottomColour), plat::GetGValue(topColour), n),
                 mix(plat::GetBValue(bottomColour), plat::GetBValue(topColour), n));
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;                  // no memory for it: nothing is drawn
    for (int r = 0; r < height; ++r) { // r counts rows from the bottom
        // At height 256 the entry equals r. At height 1024 the top row gives 255.75, which rounds
        // to 256, one past the ramp, hence the cap.
        const long entry = std::min(255L, std::lround(256.0 * r / height));
        const QRgb colour = ramp[static_cast<std::size_t>(entry)];
        // scanLine counts from the top, so the row is flipped.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(height - 1 - r));
        std::fill(line, line + width, colour);
    }
    return image;
}
