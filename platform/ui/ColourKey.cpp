#include "platform/ui/ColourKey.h"

#include <algorithm>
#include <vector>

namespace plat {

namespace {

struct Fit {
    double coverage = 1.0; // share of the neighbour's colour in the pixel
    double residual = 1e18;
    QRgb colour = 0;
};

// How well `pixel` is `coverage` of `colour` over the key: least squares along key -> colour.
Fit FitBlend(QRgb pixel, QRgb colour, QRgb key) {
    const double d[3] = {double(qRed(colour)) - qRed(key), double(qGreen(colour)) - qGreen(key),
                         double(qBlue(colour)) - qBlue(key)};
    const double p[3] = {double(qRed(pixel)) - qRed(key), double(qGreen(pixel)) - qGreen(key),
                         double(qBlue(pixel)) - qBlue(key)};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    Fit fit;
    if (dd < 1.0)
        return fit;
    fit.coverage = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / dd;
    double r = 0;
    for (int c = 0; c < 3; ++c) {
        const double e = p[c] - fit.coverage * d[c];
        r += e * e;
    }
    fit.residual = r;
    fit.colour = colour;
    // Only a neighbour at least as far from the key as the pixel explains it as a blend.
    if (fit.coverage <= 0.0 || fit.coverage > 1.0 || r > std::max(64.0, 0.02 * dd))
        fit.residual = 1e18;
    return fit;
}

} // namespace

QImage KeyOut(const QImage& image, QRgb key) {
    if (image.isNull())
        return {};
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const int w = out.width();
    const int h = out.height();
    key &= 0xFFFFFFu;
    std::vector<char> keyed(static_cast<std::size_t>(w) * h, 0);
    const QImage source = out.copy();
    auto src = [&](int x, int y) { return reinterpret_cast<const QRgb*>(source.constScanLine(y))[x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            keyed[static_cast<std::size_t>(y) * w + x] = (src(x, y) & 0xFFFFFFu) == key;
    auto isKey = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && keyed[static_cast<std::size_t>(y) * w + x];
    };
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (isKey(x, y)) {
                line[x] = 0;
                continue;
            }
            const QRgb pixel = src(x, y) | 0xFF000000u;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = isKey(x + dx, y + dy);
            if (!edge) {
                line[x] = pixel;
                continue;
            }
            // Which neighbour colour, mixed with the key, gives this pixel? Of those that do, the
            // one farthest from the key: a neighbour that is itself a blend explains it too.
            Fit best;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h || isKey(nx, ny))
                        continue;
                    const Fit fit = FitBlend(pixel, src(nx, ny), key);
                    if (fit.residual < 1e18 && (best.residual >= 1e18 || fit.coverage < best.coverage))
                        best = fit;
                }
            if (best.residual >= 1e18 || best.coverage >= 0.98) {
                line[x] = pixel;
                continue;
            }
            const int alpha = static_cast<int>(best.coverage * 255.0 + 0.5);
            line[x] = qRgba(qRed(best.colour), qGreen(best.colour), qBlue(best.colour), alpha);
        }
    }
    return out;
}

} // namespace plat
