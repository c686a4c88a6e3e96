/*
 * Turns readings, ranges and pane sizes into pixel positions, polygons and text anchors, drawing
 * nothing and keeping no state between calls. A geometry function first sizes a dial or tube from
 * the pane; its result then goes into the functions that place a value or needle on it. Screen y
 * grows downward, so heights are subtracted from a centre or bottom edge. Fractional positions
 * pass through RoundPixel or TruncPixel, which keep them finite and within int.
 */
#include "client/charts/PaneGeometry.h"

#include "platform/gdi/Dc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Far outside any pane, yet far inside int, so that painting never meets an undefined value.
constexpr double kPixelLimit = 1e6;

// NaN needs its own test because clamp lets it through. Clamping comes before lround so that the
// result always fits an int.
int RoundPixel(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -kPixelLimit, kPixelLimit)));
}

} // namespace

// The first match wins, so the bands must be sorted by ascending upTo.
bool AdjustmentsForArea(std::span<const AreaBand> bands, int above, int area, int& first, int& second) {
    if (area <= 5000)
        return false;
    for (const AreaBand& band : bands) {
        if (area <= band.upTo) {
            first = band.first;
            second = band.second;
            return true;
        }
    }
    first = second = above;
    return true;
}

// The clamp must precede the cast: converting a double that does not fit an int is undefined in
// C++.
int TruncPixel(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -kPixelLimit, kPixelLimit));
}

// The offset is rounded, not truncated, so opposite angles land symmetrically about the centre.
// Centre (100, 100), radius 50 and 90 degrees give (100, 50).
QPoint PointAtAngle(const QPoint& centre, double radius, double degrees) {
    const double rad = degrees * kPi / 180.0;
    return QPoint(centre.x() + RoundPixel(radius * std::cos(rad)),
                  centre.y() - RoundPixel(radius * std::sin(rad)));
}

// NaN fails both comparisons, so it stays as it is and the result is false.
bool ClampValue(double& value, double low, double high) {
    if (value < low) {
        value = low;
        return true;
    }
    if (value > high) {
        value = high;
        return true;
    }
    return false;
}

// The high limit is tested first, so a value that meets both limits is High. NaN meets neither and
// is Normal.
ValueBand BandOf(double value, double highLimit, double lowLimit) {
    if (value >= highLimit)
        return ValueBand::High;
    if (value <= lowLimit)
        return ValueBand::Low;
    return ValueBand::Normal;
}

HalfDial HalfDialGeometry(int width, int height, double minimum, double maximum, double highLimit,
                          double lowLimit) {
    HalfDial dial;
    dial.centre = QPoint(width / 2, height - 40);
    // A 200 x 200 pane gives min(100, 130) - 10 = 90. A small pane can bring this to zero or
    // below.
    dial.radius = std::min(width / 2, height - 70) - 10;
    // This is value units per degree, so HalfDialAngle divides by it: a range of 0 to 90 gives
    // 0.5, and the value 45 lies at 180 - 90 = 90 degrees. It must be set before the two limit
    // angles are computed.
    dial.degreesPerUnit = (maximum - minimum) / 180;
    dial.highAngle = HalfDialAngle(dial, highLimit, minimum);
    dial.lowAngle = HalfDialAngle(dial, lowLimit, minimum);
    return dial;
}

double HalfDialAngle(const HalfDial& dial, double value, double minimum) {
    // An empty range has no scale, so every value lies at the minimum's end.
    if (dial.degreesPerUnit == 0)
        return 180;
    return 180 - (value - minimum) / dial.degreesPerUnit;
}

std::array<QPoint, 4> HalfDialNeedle(const QPoint& centre, int length, double angle) {
    return {PointAtAngle(centre, length / 30.0, angle + 90), PointAtAngle(centre, length, angle),
            PointAtAngle(centre, length / 30.0, angle + 270),
            PointAtAngle(centre, length / 35.0, angle + 180)};
}

// The flags keep the text on the inner side of the arc: at 0 it ends at the point, at 180 (the
// default case) it starts there, and at 90 it hangs below.
unsigned HalfDialLabelAlign(int angle) {
    switch (angle) {
    case 0:
        return plat::TA_RIGHT | plat::TA_BOTTOM;
    case 30:
    case 60:
        return plat::TA_RIGHT | plat::TA_TOP;
    case 90:
        return plat::TA_CENTER | plat::TA_TOP;
    case 120:
    case 150:
        return plat::TA_LEFT | plat::TA_TOP;
    default:
        return plat::TA_LEFT | plat::TA_BOTTOM;
    }
}

Dial DialGeometry(int style, const plat::Rect& band) {
    Dial dial;
    const int side = std::min(band.Width(), band.Height());
    const QPoint centre((band.left + band.right) / 2, (band.top + band.bottom) / 2);
    if (style == 114) {
        dial.startAngle = 90;
        dial.endAngle = 90;
        dial.major = 4;
        dial.minor = 4;
        dial.radius = side * 9 / 20;
        dial.centre = centre;
        dial.hubRadius = dial.radius / 16;
    } else {
        dial.startAngle = 225;
        dial.endAngle = 315;
        dial.major = 6;
        dial.minor = 5;
        dial.radius = side * 18 / 40;
        dial.centre = QPoint(centre.x(), centre.y() + band.Height() / 18);
        dial.hubRadius = dial.radius / 20;
    }
    // Style 114 gives 90 + 360 - 90 = 360, a full circle; the other gives 225 + 360 - 315 = 270.
    dial.sweep = dial.startAngle + 360 - dial.endAngle;
    return dial;
}

double DialNeedleAngle(const Dial& dial, int style, double value, double minimum, double maximum) {
    if (style == 114)
        return 90 - value;
    // Angles fall as values rise: on a range of 0 to 100, 50 gives 225 - 135 = 90, straight up.
    // Equal limits would divide by zero, so the needle then rests at the start.
    double angle = maximum == minimum
                       ? dial.startAngle
                       : dial.startAngle - dial.sweep * (value - minimum) / (maximum - minimum);
    // The end angle is taken a turn lower, 315 - 360 = -45, so that the allowed interval runs
    // unbroken from -45 to 225.
    ClampValue(angle, dial.endAngle - 360, dial.startAngle);
    return angle;
}

std::array<QPoint, 4> DialNeedle(const Dial& dial, int style, double angle) {
    const double side = dial.hubRadius * 1.25;
    const double tip = style == 114 ? dial.radius * 85 / 100.0 : dial.radius * 95 / 100.0;
    return {PointAtAngle(dial.centre, side, angle + 90), PointAtAngle(dial.centre, tip, angle),
            PointAtAngle(dial.centre, side, angle - 90),
            PointAtAngle(dial.centre, dial.radius / 6.0, angle + 180)};
}

// The tests run from the largest angle down and each relies on the earlier ones having failed, so
// their order matters. The bounds are exclusive: 135 falls to the "above 100" case and 45 to
// "above 10". Angles right of the bottom must come as negatives, such as -45 rather than 315.
LabelAnchor DialLabelAnchor(double a, const QPoint& p, int radius) {
    const int g = radius / 6;
    const int x = p.x(), y = p.y();
    using namespace plat;
    if (a > 190)
        return {{x, y + g / 2}, TA_LEFT | TA_BOTTOM};
    if (a > 170)
        return {{x, y + g / 3}, TA_LEFT | TA_BASELINE};
    if (a > 135)
        return {{x, y + g / 2}, TA_LEFT | TA_BASELINE};
    if (a > 100)
        return {{x - g / 4, y - g / 8}, TA_LEFT | TA_TOP};
    if (a > 80)
        return {{x, y}, TA_CENTER | TA_TOP};
    if (a > 45)
        return {{x + g / 3, y + g}, TA_RIGHT | TA_BOTTOM};
    if (a > 10)
        return {{x, y + g / 2}, TA_RIGHT | TA_BASELINE};
    if (a > -10)
        return {{x, y + g / 3}, TA_RIGHT | TA_BASELINE};
    return {{x, y + g / 2}, TA_RIGHT | TA_BOTTOM};
}

// For a 200 x 340 pane, band is 300 and unit 20, so the tube spans x 90 to 110 and y 40 to 280,
// and the scale runs from 260 up to 60.
Thermometer ThermometerGeometry(int width, int height) {
    Thermometer t;
    const int band = height - 40;
    t.unit = band / 15;
    t.tube = plat::Rect(width / 2 - t.unit / 2, 20 + t.unit, width / 2 + t.unit / 2, 20 + 13 * band / 15);
    // With the tube half a unit to each side and a bulb radius of one unit, sqrt(3)/2 units is the
    // drop at which the bulb's circle passes through the tube's bottom corners.
    t.bulbCentre = QPoint(width / 2, t.tube.bottom + TruncPixel(t.unit * std::sqrt(3.0) / 2));
    t.bulbRadius = t.unit;
    t.scaleBottom = t.tube.bottom - t.unit;
    t.scaleTop = t.tube.top + t.unit;
    return t;
}

int ThermometerLevel(const Thermometer& t, double value, double minimum, double maximum) {
    return ScaleY(t.scaleBottom, t.scaleBottom - t.scaleTop, value, minimum, maximum);
}

ThermometerMarker ThermometerMarkerGeometry(const Thermometer& t, int y, int unit, int height, int width,
                                            const QSize& text) {
    ThermometerMarker m;
    m.tip = QPoint(t.tube.left - 12, y);
    const int right = m.tip.x() - 2 * unit / 3;
    auto place = [&](int b, int c) {
        m.box = plat::Rect(right - c, y - b / 2, right, y + b / 2);
        m.inner = plat::Rect(right - c + b / 6, y - b / 2 + b / 6, right - b / 6, y + b / 2 - b / 6);
        // The text stands 2 pixels above the inner box: its font's leading lies there.
        m.text = plat::Rect(m.inner.right - 5 - text.width(), m.inner.top - 2, m.inner.right - 5,
                            m.inner.top - 2 + text.height());
    };
    int b = std::max(height, 0), c = std::max(width, 0);
    place(b, c);
    // Height grows before width because the inset b / 6 depends on b, while widening leaves the
    // vertical fit alone. A text 15 high needs b = 16; one 30 wide then needs c = 2 + 2 + 5 + 30 =
    // 39.
    while (m.text.top < m.box.top || m.text.bottom > m.box.bottom) // the height sets the inset
        place(++b, c);
    while (m.text.left < m.inner.left)
        place(b, ++c);
    return m;
}

std::vector<AxisLabel> TrendAxisLabels(const plat::Rect& plot, int gridCount, std::span<const int> limitTops,
                                       int textHeight) {
    std::vector<AxisLabel> labels;
    if (gridCount <= 0)
        return labels;
    const double step = plot.Height() / static_cast<double>(gridCount);
    for (int k = 0; k <= gridCount; ++k) {
        // Closer grid lines get fewer labels: 500 pixels over 20 lines is a step of 25 and labels
        // every second line, while 400 pixels is a step of 20 and labels every third.
        if (k != 0 && (step > 20 ? k % 2 != 0 : k % 3 != 0))
            continue;
        // The bottom label is raised by half a step; the others start 5 pixels above their grid
        // line.
        const int top = k == 0 ? TruncPixel(plot.bottom - step / 2) : TruncPixel(plot.bottom - k * step - 5);
        const bool meetsLimit = std::any_of(limitTops.begin(), limitTops.end(), [&](int limitTop) {
            // Both comparisons are strict, so bands that merely touch do not count as meeting.
            return top < limitTop + textHeight && limitTop < top + textHeight;
        });
        if (!meetsLimit)
            labels.push_back({k, top});
    }
    return labels;
}

// On a plot from y 30 to 430, a limit of 75 in 0 to 100 gives 430 - 300 = 130. A limit outside the
// range falls outside the plot. Equal range ends yield infinity or NaN, which TruncPixel turns
// into a finite pixel.
int TrendLimitY(const plat::Rect& plot, double limit, double minimum, double maximum) {
    return TruncPixel(plot.bottom - (limit - minimum) / (maximum - minimum) * plot.Height());
}

// The pointer's body is twice as long as a limit's. For a 400 x 400 pane, a is 5 and b is 20 or
// 40. Below a height of 80, integer division makes a zero and the marker flat.
std::array<QPoint, 5> BarMarker(const plat::Rect& gauge, int y, int width, int height, bool pointer) {
    const int a = (height / 40) / 2;
    const int b = (pointer ? 2 : 1) * (width / 20);
    const int c = gauge.right + a;
    return {QPoint(c, y - a), QPoint(gauge.right, y), QPoint(c, y + a), QPoint(c + b, y + a),
            QPoint(c + b, y - a)};
}

// The points run along the top edge from left to right and back along the bottom. At height 480
// the half-thickness is e = 6 up to f, then widens to c = 8 at g.
std::array<QPoint, 8> ZonedBarPointer(const plat::Rect& bar, int y, int height) {
    const int d = bar.left + 10;
    const int f = d + (bar.Width() / 5) / 2;
    const int g = d + bar.Width() / 5;
    const int a = bar.right + 10;
    const int e = (height / 40) / 2;
    const int c = (height / 40) * 2 / 3;
    return {QPoint(d, y - e), QPoint(f, y - e), QPoint(g, y - c), QPoint(a, y - c),
            QPoint(a, y + c), QPoint(g, y + c), QPoint(f, y + e), QPoint(d, y + e)};
}

// The value is not clamped here, so one outside the range lands beyond the scale. With bottom 260
// and span 200, 25 in 0 to 100 gives 210.
int ScaleY(int bottom, int span, double value, double minimum, double maximum) {
    if (maximum == minimum)
        return bottom;
    return TruncPixel(bottom - (value - minimum) * span / (maximum - minimum));
}
