// The geometry of the analog elements as pure functions of the client rectangle, the limits and
// the reading, so each element's drawing is its geometry plus GDI calls. Every division by the
// scale's span (maximum - minimum) goes through ScaleFraction: a span that is not above zero
// (a hand-edited element file) places every value at the scale's minimum.
#pragma once

#include "platform/gdi/Rect.h"

#include <QPoint>

#include <array>
#include <vector>

inline constexpr double ElementPi = 3.1415926;

// Where v lies along min..max: 0 at min, 1 at max; not limited. 0 when max <= min.
double ScaleFraction(double v, double min, double max);
// length x (v - min) / (max - min), in that order; 0 when max <= min.
double ScaledLength(double length, double v, double min, double max);
// v held to lo..hi (the upper end first, as the elements test it).
double HoldTo(double v, double lo, double hi);

// A point at `angle` degrees counter-clockwise from the positive x axis (y pointing up) and
// `distance` from the centre, in screen pixels, cut toward zero.
QPoint PolarPoint(int cx, int cy, double angleDegrees, double distance);
// The same rounded to the nearest pixel, halves away from zero.
QPoint PolarPointRounded(int cx, int cy, double angleDegrees, double distance);

// ---- vertical gauges (CTemperature, CGraduate, CGraduateEx)
struct BarLayout {
    int left, top, right, bottom; // the bar: middle to three quarters of the width
    int heightUnit, widthUnit;    // a thirtieth of the height and of the width
};
BarLayout VerticalBarLayout(const plat::Rect& client);
// The y of a value on the bar: the maximum at the top, the minimum at the bottom.
double BarY(const BarLayout& bar, double v, double min, double max);

// The drawn thermometer (CTemperatureEx).
struct ThermometerLayout {
    int u, r, cx; // unit (H / 15), tube half width, tube centre
    int tubeTop, tubeBottom;
    double bulbY;       // bulb centre; its radius is u
    double scaleBottom; // y of the minimum
    double scaleSpan;   // scaleBottom - y of the maximum
    int scaleX;         // the ticks start here (right side of the tube)
};
ThermometerLayout ThermometerOf(int width, int height);

// ---- charts (CArea, CBarchart, CCurve)
struct ChartPlot {
    plat::Rect plot; // (30, 10, width - 10, height - 25)
    double xStep;    // plot width / 40
    double yStep;    // plot height / 6
};
ChartPlot ChartPlotOf(int width, int height);
struct ChartPosition {
    QPoint at;
    bool clipped; // outside the scale or "data error": drawn at the nearer end, dashed
};
// The i-th point (0 the newest, at the plot's right edge) of a reading.
ChartPosition ChartPointAt(const ChartPlot& plot, int i, double value, bool dataError, double min,
                           double max);
// The y of a limit line (not held to the plot).
int ChartLimitY(const ChartPlot& plot, double limit, double min, double max);

// ---- dials (CMeter, CWindDirection)
struct DialLayout {
    int r, cx, cy; // radius; centre a tenth of the radius below the middle
    int t;         // a fifteenth of the radius: the bezel's width
    int u;         // hub unit
};
DialLayout DialOf(const plat::Rect& client, int hubDivisor);
// The meter's zone band: how many of its 150 stations are low, normal and high; always within
// 0..150 together, whatever the limits.
struct MeterZones {
    int low, normal, high;
};
MeterZones MeterZonesOf(double min, double max, double low, double high);
// The needle of the meter: 225 at the minimum to -45 at the maximum, held to that range.
double MeterNeedleAngle(double value, double min, double max);
// The four corners of a needle quadrilateral: first side point, tip, second side point, tail.
std::array<QPoint, 4> MeterNeedle(const DialLayout& dial, double angleDegrees);
std::array<QPoint, 4> CompassNeedle(const DialLayout& dial, double bearingDegrees);

// ---- half-disc gauges (CPie, CRainbowFan)
struct HalfDiscLayout {
    int radius; // not above zero: the element is too small for a scale
    int cx, cy;
};
HalfDiscLayout HalfDiscOf(const plat::Rect& client);
// The angle of a value: 180 at the minimum, 0 at the maximum (not limited).
double HalfDiscAngle(double value, double min, double max);
struct HalfDiscNeedle {
    double angle;
    bool hollow; // held to an end of the scale, or no reading
    std::array<QPoint, 4> corners;
    int hubRadius;
};
HalfDiscNeedle HalfDiscNeedleOf(const HalfDiscLayout& disc, double angle);

// ---- wind element
struct WindRose {
    int cx, cy;
    int diameter;
    std::array<int, 4> rings; // half, three eighths, a quarter and an eighth of the diameter
};
WindRose WindRoseOf(const plat::Rect& client);
struct WindSector {
    int radius;           // 0: no sector
    QPoint first, second; // the edge points at direction - 7.5 and + 7.5 degrees
};
// Speed and direction already held to their ranges.
WindSector WindSectorOf(const WindRose& rose, double speed, double direction, double min, double max);
