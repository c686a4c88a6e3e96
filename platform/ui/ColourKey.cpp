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
    const QImage source = out.copy();
    const int w = out.width();
    const int h = out.height();
    key &= 0xFFFFFFu;
    const auto index = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
    auto src = [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(source.constScanLine(y))[x] | 0xFF000000u;
    };
    // Distance (in pixel steps, diagonals counted as one) to the nearest key pixel, up to the
    // width an antialiased edge takes; 0 on the key itself.
    constexpr int kBand = 3;
    std::vector<int> distance(static_cast<std::size_t>(w) * h, kBand + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((src(x, y) & 0xFFFFFFu) == key)
                distance[index(x, y)] = 0;
    for (int d = 1; d <= kBand; ++d)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (distance[index(x, y)] <= d)
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h && distance[index(nx, ny)] == d - 1)
                            distance[index(x, y)] = d;
                    }
            }
    // The colour each pixel has without the key mixed in; the edge is cleaned from its inner side
    // outwards, so a pixel is explained by neighbours that are clean already.
    std::vector<QRgb> clean(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            clean[index(x, y)] = src(x, y);
    for (int d = kBand; d >= 1; --d)
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                if (distance[index(x, y)] != d)
                    continue;
                // Which neighbour colour, mixed with the key, gives this pixel? Of those that do,
                // the one farthest from the key.
                const QRgb pixel = src(x, y);
                Fit best;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h ||
                            distance[index(nx, ny)] == 0)
                            continue;
                        const Fit fit = FitBlend(pixel, clean[index(nx, ny)], key);
                        if (fit.residual < 1e18 && (best.residual >= 1e18 || fit.coverage < best.coverage))
                            best = fit;
                    }
                // The farther from the key, the less of it a blend holds: a strong key colour
                // there belongs to the picture.
                const double least = 0.3 * (d - 1);
                if (best.residual >= 1e18 || best.coverage >= 0.98 || best.coverage < least)
                    continue;
                clean[index(x, y)] = best.colour;
                const int alpha = static_cast<int>(best.coverage * 255.0 + 0.5);
                line[x] = qRgba(qRed(best.colour), qGreen(best.colour), qBlue(best.colour), alpha);
            }
        }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (distance[index(x, y)] == 0)
                line[x] = 0;
            else if (qAlpha(line[x]) == 255)
                line[x] |= 0xFF000000u;
    }
    return out;
}

} // namespace plat
