/*
 * Turns client rectangles, scale limits and readings into pixel positions for gauges, charts,
 * dials and the wind rose, without drawing or keeping state. A caller first builds a layout from
 * the rectangle, then passes it with a reading to the function that places the bar, point, needle
 * or sector. Many sizes are whole-number divisions, so a small rectangle can give units of zero.
 * On a scale with no usable span the shared helpers return zero, which lands on the minimum end.
 */
#include "client/hmi/ElementGeometry.h"

#include "client/hmi/ElementText.h"

#include <algorithm>
#include <cmath>

double ScaleFraction(double v, double min, double max) {
    const double span = max - min;
    // Written as a negated comparison so that a NaN span is refused along with zero and negative
    // ones.
    if (!(span > 0) || !std::isfinite(span))
        return 0.0;
    const double f = (v - min) / span;
    return std::isfinite(f) ? f : 0.0;
}

double ScaledLength(double length, double v, double min, double max) {
    const double span = max - min;
    if (!(span > 0) || !std::isfinite(span))
        return 0.0;
    // Multiplying before dividing can differ in the last bit from scaling a fraction, and where
    // the result is cut to whole pixels that can move a line by one.
    const double s = length * (v - min) / span;
    return std::isfinite(s) ? s : 0.0;
}

// A NaN fails both tests and comes back unchanged.
double HoldTo(double v, double lo, double hi) {
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return v;
}

QPoint PolarPoint(int cx, int cy, double angleDegrees, double distance) {
    const double a = angleDegrees * ElementPi / 180.0;
    return QPoint(cx + PixelOf(distance * std::cos(a)), cy - PixelOf(distance * std::sin(a)));
}

QPoint PolarPointRounded(int cx, int cy, double angleDegrees, double distance) {
    const double a = angleDegrees * ElementPi / 180.0;
    return QPoint(RoundedPixelOf(cx + distance * std::cos(a)), RoundedPixelOf(cy - distance * std::sin(a)));
}

BarLayout VerticalBarLayout(const plat::Rect& c) {
    const int w = c.Width(), h = c.Height();
    return BarLayout{c.left + w / 2, c.top + 5, c.left + 3 * w / 4, c.bottom - 15, h / 30, w / 30};
}

double BarY(const BarLayout& bar, double v, double min, double max) {
    return bar.bottom - ScaledLength(bar.bottom - bar.top, v, min, max);
}

ThermometerLayout ThermometerOf(int width, int height) {
    ThermometerLayout t{};
    t.u = height / 15;
    t.r = t.u / 2;
    t.cx = width / 2;
    t.tubeTop = t.u;
    t.tubeBottom = 13 * height / 15;
    // The bulb has radius u and the tube half width u / 2, so a centre u * sqrt(3) / 2 lower puts
    // the tube's bottom corners on the circle; for u = 14 that is about 12.12 pixels.
    t.bulbY = t.tubeBottom + t.u * std::sqrt(3.0) / 2.0;
    t.scaleBottom = t.tubeBottom - height / 15;
    // For a height of 210 the scale runs from 168 up to 210 / 9 = 23, a span of 145.
    t.scaleSpan = t.scaleBottom - height / 9;
    t.scaleX = t.cx + t.r;
    return t;
}

ChartPlot ChartPlotOf(int width, int height) {
    ChartPlot p{};
    p.plot = plat::Rect(30, 10, width - 10, height - 25);
    p.xStep = p.plot.Width() / 40.0;
    p.yStep = p.plot.Height() / 6.0;
    return p;
}

ChartPosition ChartPointAt(const ChartPlot& p, int i, double value, bool dataError, double min, double max) {
    const double range = max - min;
    double v = value - min;
    bool clipped = false;
    // Both ends are inclusive, so a reading exactly at min or max also counts as clipped.
    if (v <= 0) {
        v = 0;
        clipped = true;
    } else if (v >= range) {
        v = range;
        clipped = true;
    }
    // Tested last so that an error overrides the value and puts the point on the bottom line.
    if (dataError) {
        v = 0;
        clipped = true;
    }
    const int x = PixelOf(p.plot.right - i * p.xStep);
    // ScaledLength takes min off again, hence min + v. On 0 to 100 with a plot from y 10 to 115, a
    // reading of 50 gives 115 - 52.5 = 62.5, cut to 62.
    const int y = PixelOf(p.plot.bottom - ScaledLength(p.plot.Height(), min + v, min, max));
    return ChartPosition{QPoint(x, y), clipped};
}

int ChartLimitY(const ChartPlot& p, double limit, double min, double max) {
    return PixelOf(p.plot.bottom - ScaledLength(p.plot.Height(), limit, min, max));
}

DialLayout DialOf(const plat::Rect& c, int hubDivisor) {
    DialLayout d{};
    d.r = std::min(c.Width(), c.Height()) / 2;
    d.cx = (c.left + c.right) / 2;
    d.cy = (c.top + c.bottom) / 2 + d.r / 10;
    d.t = d.r / 15;
    // Whole-number division, so hubDivisor must not be zero.
    d.u = d.r / hubDivisor;
    return d;
}

MeterZones MeterZonesOf(double min, double max, double low, double high) {
    // With no span the whole band is the normal zone.
    if (!(max - min > 0))
        return MeterZones{0, 150, 0};
    const int lowCount = std::clamp(PixelOf(ScaledLength(150, low, min, max)), 0, 150);
    // The low zone is counted first and the high zone gets at most what is left. On 0 to 100,
    // limits 20 and 80 give 30, 90, 30; crossed limits 70 and 40 give 105, 0, 45.
    const int highCount = std::clamp(PixelOf(150 * (max - high) / (max - min)), 0, 150 - lowCount);
    return MeterZones{lowCount, 150 - lowCount - highCount, highCount};
}

double MeterNeedleAngle(double value, double min, double max) {
    // Half scale gives 225 - 135 = 90, straight up.
    return HoldTo(225.0 - ScaledLength(270.0, value, min, max), -45.0, 225.0);
}

std::array<QPoint, 4> MeterNeedle(const DialLayout& d, double angleDegrees) {
    const double a = angleDegrees * ElementPi / 180.0;
    const double w = 1.25 * d.u;
    // The offset is at right angles to the needle and is used with both signs, which keeps the
    // side points symmetric about the hub.
    const int sx = PixelOf(w * std::sin(a)), sy = PixelOf(w * std::cos(a));
    return {QPoint(d.cx - sx, d.cy - sy), PolarPointRounded(d.cx, d.cy, angleDegrees, 0.95 * d.r),
            QPoint(d.cx + sx, d.cy + sy), PolarPointRounded(d.cx, d.cy, angleDegrees + 180.0, d.r / 6)};
}

std::array<QPoint, 4> CompassNeedle(const DialLayout& d, double bearing) {
    // Bearings run clockwise from the top, while these angles start at the right with y growing
    // downward. Taking off 90 degrees makes bearing 0 point up and 90 point right.
    const double c = (bearing - 90.0) / 180.0 * ElementPi;
    const double w = 1.25 * d.u;
    const int sx = PixelOf(w * std::sin(c)), sy = PixelOf(w * std::cos(c));
    const QPoint tip(RoundedPixelOf(d.cx + 0.85 * d.r * std::cos(c)),
                     RoundedPixelOf(d.cy + 0.85 * d.r * std::sin(c)));
    const QPoint tail(RoundedPixelOf(d.cx - (d.r / 6) * std::cos(c)),
                      RoundedPixelOf(d.cy - (d.r / 6) * std::sin(c)));
    return {QPoint(d.cx + sx, d.cy - sy), tip, QPoint(d.cx - sx, d.cy + sy), tail};
}

HalfDiscLayout HalfDiscOf(const plat::Rect& c) {
    HalfDiscLayout h{};
    // A 150 by 140 rectangle gives min(75, 115) - 3 = 72.
    h.radius = std::min(c.Width() / 2, c.Height() - 25) - 3;
    h.cx = c.left + c.Width() / 2;
    h.cy = c.bottom - 25;
    return h;
}

double HalfDiscAngle(double value, double min, double max) {
    const double span = max - min;
    if (!(span > 0) || !std::isfinite(span))
        return 180.0;
    const double unitsPerDegree = span / 180.0;
    // Left unlimited because HalfDiscNeedleOf detects an overshoot from it. On 0 to 100 a value of
    // 25 gives 180 - 45 = 135.
    const double angle = 180.0 - (value - min) / unitsPerDegree;
    return std::isfinite(angle) ? angle : 180.0;
}

HalfDiscNeedle HalfDiscNeedleOf(const HalfDiscLayout& disc, double angle) {
    HalfDiscNeedle n{};
    n.hollow = false;
    // The ends differ: exactly 180, which is the minimum or HalfDiscAngle's fallback, is hollow,
    // but exactly 0 at the maximum is not.
    if (angle >= 180.0) {
        angle = 180.0;
        n.hollow = true;
    } else if (angle < 0.0) {
        angle = 0.0;
        n.hollow = true;
    }
    n.angle = angle;
    const int length = 7 * disc.radius / 8;
    const int side = length / 25, tail = length / 20;
    n.corners = {
        PolarPoint(disc.cx, disc.cy, angle + 90.0, side), PolarPoint(disc.cx, disc.cy, angle, length),
        PolarPoint(disc.cx, disc.cy, angle + 270.0, side), PolarPoint(disc.cx, disc.cy, angle + 180.0, tail)};
    // A disc radius of 72 gives length 63, side 2 and hub radius 0; a length below 50 makes it
    // negative.
    n.hubRadius = side - 2;
    return n;
}

WindRose WindRoseOf(const plat::Rect& c) {
    WindRose w{};
    w.cx = (c.left + c.right) / 2;
    w.cy = (c.top + c.bottom) / 2;
    w.diameter = std::min(c.Width(), c.Height());
    // Multiplying before dividing by 8 keeps the rings close to even: a diameter of 140 gives 70,
    // 52, 35 and 17. The first is the outermost, which WindSectorOf uses as full speed.
    for (int k = 0; k < 4; ++k)
        w.rings[static_cast<std::size_t>(k)] = w.diameter * (4 - k) / 8;
    return w;
}

WindSector WindSectorOf(const WindRose& rose, double speed, double direction, double min, double max) {
    WindSector s{};
    // Cut to a whole pixel before the edge points are computed, so both use the same radius. Speed
    // 15 on 0 to 60 with an outer ring of 70 gives 17.5, so 17.
    s.radius = PixelOf(ScaleFraction(speed, min, max) * rose.rings[0]);
    const double a1 = (direction - 7.5 - 90.0) / 180.0 * ElementPi;
    const double a2 = (direction + 7.5 - 90.0) / 180.0 * ElementPi;
    s.first = QPoint(rose.cx + PixelOf(s.radius * std::cos(a1)), rose.cy + PixelOf(s.radius * std::sin(a1)));
    s.second = QPoint(rose.cx + PixelOf(s.radius * std::cos(a2)), rose.cy + PixelOf(s.radius * std::sin(a2)));
    return s;
}
