// The geometry of the pane styles as pure functions: positions on dials and bars, needle and
// marker polygons, label anchors. Angles are degrees counter-clockwise from the right on
// screen unless said otherwise; conversions to pixels truncate toward zero.
#pragma once

#include "platform/gdi/Rect.h"

#include <QPoint>
#include <QSize>

#include <array>
#include <span>
#include <string>
#include <vector>

// Font-size adjustments by drawing area: the first band whose upper bound holds the area
// gives both, an area above every band gives `above` for both, and an area of 5000 or less is
// too small to size (false, the adjustments keep their values).
struct AreaBand {
    int upTo;
    int first;
    int second;
};
bool AdjustmentsForArea(std::span<const AreaBand> bands, int above, int area, int& first, int& second);

// Truncates toward zero into a drawable range; NaN gives 0, so no value can make a coordinate
// undefined.
int TruncPixel(double value);

// The point at `radius` and `degrees` from the centre.
QPoint PointAtAngle(const QPoint& centre, double radius, double degrees);

// Clamps into [low, high]; true when the value had to be clamped.
bool ClampValue(double& value, double low, double high);

// The colour choice of a reading: the high colour at or above the high limit, else the low
// colour at or below the low limit, else the line colour.
enum class ValueBand { High, Low, Normal };
ValueBand BandOf(double value, double highLimit, double lowLimit);

// Half dial of styles 104 and 105.
struct HalfDial {
    QPoint centre;
    int radius = 0;            // below 1: no dial, scale or legend
    double degreesPerUnit = 0; // (maximum - minimum) / 180
    double highAngle = 0;      // where the high limit lies (the maximum at 0, minimum at 180)
    double lowAngle = 0;
};
HalfDial HalfDialGeometry(int width, int height, double minimum, double maximum, double highLimit,
                          double lowLimit);
// The angle of a value on the half dial, not clamped.
double HalfDialAngle(const HalfDial& dial, double value, double minimum);
// Tip first at `angle`: side, tip, side, tail, for a needle of length `length`.
std::array<QPoint, 4> HalfDialNeedle(const QPoint& centre, int length, double angle);
// The text alignment (TA_ flags) of the half dial's scale label at a labelled angle.
unsigned HalfDialLabelAlign(int angle);

// The 270-degree dial (113) and the compass (114).
struct Dial {
    double startAngle = 0;
    double endAngle = 0;
    double sweep = 0;
    int major = 0;
    int minor = 0;
    int radius = 0;
    int hubRadius = 0;
    QPoint centre;
};
Dial DialGeometry(int style, const plat::Rect& marginBand);
// The needle angle of a value: style 113 on its scale, clamped to it; style 114 a compass
// bearing (clockwise from straight up).
double DialNeedleAngle(const Dial& dial, int style, double value, double minimum, double maximum);
// Side point, tip, side point, tail.
std::array<QPoint, 4> DialNeedle(const Dial& dial, int style, double angle);
// Where and how the 113 scale label at `angle` stands, from the tick's inner end.
struct LabelAnchor {
    QPoint at;
    unsigned align = 0;
};
LabelAnchor DialLabelAnchor(double angle, const QPoint& tickEnd, int radius);

// Thermometer (111) in the inner band.
struct Thermometer {
    int unit = 0;
    plat::Rect tube;
    QPoint bulbCentre;
    int bulbRadius = 0;
    int scaleTop = 0;
    int scaleBottom = 0;
};
Thermometer ThermometerGeometry(int width, int height);
// The mercury's top for a value already clamped to the range.
int ThermometerLevel(const Thermometer& t, double value, double minimum, double maximum);

// The thermometer's value marker at the mercury's top y: a box `height` x `width` whose tip
// points at the tube, an inner box inset by a sixth of its height, and where a text of
// `text` size falls, right-aligned 5 pixels inside the inner box. A box too small for its
// text (a small pane) grows until the text lies within it.
struct ThermometerMarker {
    QPoint tip;
    plat::Rect box;
    plat::Rect inner;
    plat::Rect text;
};
ThermometerMarker ThermometerMarkerGeometry(const Thermometer& t, int y, int unit, int height, int width,
                                            const QSize& text);

// The trend's value-axis labels: grid line k and the top of its text, from the bottom up. A
// label whose text band would meet a limit label's (tops `limitTops`, every text
// `textHeight` high) is left out, so the limit's label stands there alone.
struct AxisLabel {
    int k = 0;
    int top = 0;
};
std::vector<AxisLabel> TrendAxisLabels(const plat::Rect& plot, int gridCount, std::span<const int> limitTops,
                                       int textHeight);
// The height of a limit's line and the top of its label on the trend's plot.
int TrendLimitY(const plat::Rect& plot, double limit, double minimum, double maximum);

// The limit and pointer pentagon of style 106 at height y: tip at the bar's right edge.
std::array<QPoint, 5> BarMarker(const plat::Rect& gauge, int y, int width, int height, bool pointer);
// The pointer of style 115 at height y.
std::array<QPoint, 8> ZonedBarPointer(const plat::Rect& bar, int y, int height);
// The height on a vertical scale from `bottom` over `span` pixels.
int ScaleY(int bottom, int span, double value, double minimum, double maximum);
