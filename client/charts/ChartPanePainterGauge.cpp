// The gauge styles: half dials 104 and 105, gradient bar 106, tube 107, thermometer 111, polar
// chart 112, dial 113, compass 114 and zoned bar 115. They show the newest reading.
#include "client/charts/ChartPanePainter.h"
#include "client/charts/ChartWindow.h"
#include "client/charts/PaneGeometry.h"
#include "client/records/FormatValue.h"
#include "client/records/TextNumbers.h"
#include "client/records/ViewState.h"
#include "client/widgets/CreateCalibriFont.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

using plat::RGB;

namespace {

constexpr plat::COLORREF White = RGB(255, 255, 255);
constexpr plat::COLORREF Black = RGB(0, 0, 0);
constexpr plat::COLORREF DialInk = RGB(62, 62, 62);

// The newest reading as the thermometer and the dials take it: 0 without one, the minimum
// for a failed reading.
double GaugeValue(const TimeData* newest, double minimum) {
    if (!newest || newest->m_value.empty())
        return 0;
    if (newest->m_value == "data error")
        return minimum;
    return TextToDouble(newest->m_value);
}

// True when the current live profile has the split style "1" or is zoomed; the thermometer's
// marker then takes the large font. The profile number is clamped first because it indexes both
// tables.
bool OnePaneShown() {
    const auto p = static_cast<std::size_t>(std::clamp(CurrentLiveProfile, 0, ChartProfileCount - 1));
    return SplitStyleTable[p] == "1" || LiveZoomFlags[p] == 1;
}

std::vector<QPoint> Points(const auto& array) {
    return std::vector<QPoint>(array.begin(), array.end());
}

} // namespace

// Angles fall from 180 at the left end, the minimum, to 0 at the right end, the maximum, so a
// higher value has a smaller angle. Style 105 fills three pie sectors and style 104 draws bands of
// thin arcs; scale, caption and needle are common to both.
void ChartPanePainter::DrawHalfDial() {
    const bool sectors = m_s.m_chartStyle == 105;
    const HalfDial dial = HalfDialGeometry(m_w, m_h, m_min, m_max, m_s.m_highLimit, m_s.m_lowLimit);
    const QPoint c = dial.centre;
    const int r = dial.radius;
    if (r >= 1) {
        // Limits outside the range keep their sector inside the half dial.
        double high = dial.highAngle, low = dial.lowAngle;
        ClampValue(high, 0, 180);
        ClampValue(low, 0, 180);
        // The parts follow each other from the maximum's end, angle 0, to the minimum's end, angle
        // 180, and share their borders, so together they cover the half circle when the high limit
        // lies above the low one.
        const struct {
            double from, to;
            plat::COLORREF colour;
        } parts[] = {{0, high, m_s.m_highAlarmColour},
                     {high, low, m_s.m_lineColour},
                     {low, 180, m_s.m_lowAlarmColour}};
        if (sectors) {
            UsePen(plat::PS_SOLID, 1, White);
            m_dc.MoveTo(c.x() - r, c.y());
            m_dc.LineTo(c.x() + r, c.y());
        }
        for (const auto& part : parts) {
            if (part.to <= part.from)
                continue; // an empty sector, not a full disc
            if (sectors) {
                UsePen(plat::PS_SOLID, 2, part.colour);
                UseBrush(part.colour);
                // Pie and Arc run counterclockwise from the first point to the second, so the
                // smaller angle comes first. Swapped points would draw the rest of the circle
                // instead.
                const QPoint a = PointAtAngle(c, r, part.from), b = PointAtAngle(c, r, part.to);
                m_dc.Pie(c.x() - r, c.y() - r, c.x() + r, c.y() + r, a.x(), a.y(), b.x(), b.y());
            } else {
                UsePen(plat::PS_SOLID, 2, part.colour);
                // Arcs two pixels wide, one pixel apart, merge into a solid band. A radius of 70
                // gives nine arcs, from radius 69 down to 61; below a radius of 14 there are none.
                for (int i = 1; i <= r / 7 - 1; ++i) {
                    const int ri = r - i;
                    const QPoint a = PointAtAngle(c, ri, part.from), b = PointAtAngle(c, ri, part.to);
                    m_dc.Arc(c.x() - ri, c.y() - ri, c.x() + ri, c.y() + ri, a.x(), a.y(), b.x(), b.y());
                }
            }
        }
        UsePen(plat::PS_SOLID, 2, White);
        m_dc.Arc(c.x() - r, c.y() - r, c.x() + r, c.y() + r, c.x() + r, c.y(), c.x() - r, c.y());
        m_dc.SelectFont(m_f2);
        m_dc.SetTextColor(White);
        for (int v = 0; v <= 180; v += 10) {
            // v counts degrees up from the minimum's end, so the factor in the label serves as
            // range units per degree: with a range of 0 to 90 it has to be 0.5 for the label at v
            // = 60, angle 120, to read 30. Ticks at multiples of 30 degrees are longer and
            // labelled.
            const int angle = 180 - v;
            const bool labelled = angle % 30 == 0;
            const QPoint outer = PointAtAngle(c, r, angle);
            const QPoint inner = PointAtAngle(c, labelled ? r - r / 7 : r - r / 16, angle);
            m_dc.MoveTo(outer);
            m_dc.LineTo(inner);
            if (labelled)
                Text(inner.x(), inner.y(), FormatValue(m_min + v * dial.degreesPerUnit),
                     HalfDialLabelAlign(angle));
        }
        DrawLimitLegend(true);
    }
    const int length = r >= 1 ? r * 7 / 8 : 0;
    const TimeData* newest = Newest();
    double angle = 180;
    plat::COLORREF fill = Black, outline = White;
    bool hollow = false;
    // Without a point the needle rests hollow and black at the minimum's end. A point with an
    // empty value ends the paint here, with no needle, caption or centre square.
    if (!newest) {
        hollow = true;
        outline = Black;
    } else if (newest->m_value.empty()) {
        return;
    } else {
        m_dc.SelectFont(m_f1);
        DrawTimeCaption(c.x(), c.y() + 10, *newest);
        DrawNewestValueBox();
        angle = HalfDialAngle(dial, TextToDouble(newest->m_value), m_min);
        // The colour is chosen before the angle is clamped and against the unclamped limit angles.
        // With a high limit above the range its angle is negative, so a value at the maximum,
        // angle 0, keeps its normal colour; the clamped limit would turn it into an alarm. Style
        // 105 keeps the black fill.
        if (!sectors)
            fill = angle <= dial.highAngle  ? m_s.m_highAlarmColour
                   : angle >= dial.lowAngle ? m_s.m_lowAlarmColour
                                            : m_s.m_lineColour;
        // ClampValue reports whether it had to move the angle, so a reading outside the range
        // shows as a hollow needle lying at the end of the scale.
        hollow = ClampValue(angle, 0, 180);
    }
    UsePen(plat::PS_SOLID, 1, outline);
    if (hollow)
        UseHollowBrush();
    else
        UseBrush(fill);
    m_dc.Polygon(Points(HalfDialNeedle(c, length, angle)));
    UseHollowBrush();
    UsePen(plat::PS_SOLID, 1, White);
    m_dc.Rectangle(c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3);
}

void ChartPanePainter::DrawBarScale(const plat::Rect& bar) {
    m_dc.SelectFont(m_f2);
    m_dc.SetTextColor(m_pane.m_titleText);
    for (int k = 0; k <= 6; ++k) {
        // Multiplying before dividing keeps the rounding from adding up: at a height of 200 the
        // steps lie 33, 66, 100, 133, 166 and 200 pixels above the bottom, so the last one meets
        // the top exactly. The lowest label is raised further than the others.
        const int y = bar.bottom - k * bar.Height() / 6;
        Text(bar.left - 10, k == 0 ? bar.bottom - 10 : y - 5, FormatValue(m_min + k * (m_max - m_min) / 6),
             plat::TA_RIGHT | plat::TA_TOP);
        m_dc.FillSolidRect(plat::Rect(bar.left, y, bar.right, y + 2), White);
    }
}

bool ChartPanePainter::BarPointerValue(double& value, plat::COLORREF fill) {
    const TimeData* newest = Newest();
    if (!newest)
        return false;
    // DrawTimeCaption uses whatever font is selected, so the small one has to be chosen before it;
    // the value box then selects its own.
    m_dc.SelectFont(m_f1);
    DrawTimeCaption(m_w / 2, m_h - 26, *newest);
    DrawNewestValueBox();
    // A point with an empty value has had its caption drawn by now; just the pointer is dropped,
    // and `value` stays as the caller set it.
    if (newest->m_value.empty())
        return false;
    value = TextToDouble(newest->m_value);
    const bool out = ClampValue(value, m_min, m_max);
    UsePen(plat::PS_SOLID, 1, m_pane.m_panelBorder);
    // ValueColourFill has its top byte set, which RGB never produces, so it cannot be mistaken for
    // a real fill colour.
    if (out)
        UseHollowBrush();
    else
        UseBrush(fill == ValueColourFill ? ColourOf(value) : fill);
    return true;
}

void ChartPanePainter::DrawGradientBar() {
    const plat::Rect g = m_pane.m_gaugeRect;
    const int gh = g.Height();
    UsePen(plat::PS_SOLID, 1, m_pane.m_panelBorder);
    UseHollowBrush();
    // The frame lies one pixel outside the gauge, so the gradients filled afterwards do not paint
    // over it.
    m_dc.Rectangle(g.left - 1, g.top - 1, g.right + 1, g.bottom + 1);
    // Height in pixels of the point midway between the limits, where the two gradients meet in the
    // line colour. With a range of 0 to 100, limits 20 and 60 and a height of 200 it is 80, so the
    // upper gradient takes 120 pixels. The clamp keeps both rectangles from turning inside out
    // when limits lie outside the range. The division relies on Paint, which sends an empty range
    // to DrawFlatRange.
    const int middle = std::clamp(
        TruncPixel(((m_s.m_lowLimit + m_s.m_highLimit) / 2 - m_min) * gh / (m_max - m_min)), 0, gh);
    m_pane.FillGradientRect(m_dc, m_s.m_highAlarmColour, m_s.m_lineColour,
                            plat::Rect(g.left, g.top, g.right, g.bottom - middle));
    m_pane.FillGradientRect(m_dc, m_s.m_lineColour, m_s.m_lowAlarmColour,
                            plat::Rect(g.left, g.bottom - middle, g.right, g.bottom));
    DrawBarScale(g);
    const std::pair<double, plat::COLORREF> limits[] = {{m_s.m_lowLimit, m_s.m_lowAlarmColour},
                                                        {m_s.m_highLimit, m_s.m_highAlarmColour}};
    // The limit lines go on after the scale, so a limit that falls on a scale step covers the
    // white line there.
    for (const auto& [limit, colour] : limits) {
        const int y = ScaleY(g.bottom, gh, limit, m_min, m_max);
        UsePen(plat::PS_SOLID, 1, colour);
        UseBrush(colour);
        m_dc.Polygon(Points(BarMarker(g, y, m_w, m_h, false)));
        m_dc.FillSolidRect(plat::Rect(g.left, y, g.right, y + 2), colour);
    }
    DrawLimitLegend(true);
    double value = 0;
    if (BarPointerValue(value))
        m_dc.Polygon(Points(BarMarker(g, ScaleY(g.bottom, gh, value, m_min, m_max), m_w, m_h, true)));
}

void ChartPanePainter::DrawTube() {
    // The tube takes the eighth of fifteen equal strips of the pane's width: at a width of 600 it
    // runs from 280 to 320.
    const plat::Rect tube(7 * m_w / 15, 28, 8 * m_w / 15, m_h - 28);
    const int corner =
        LiveZoomFlags[static_cast<std::size_t>(std::clamp(CurrentLiveProfile, 0, 9))] == 1 ? 60 : 20;
    UsePen(plat::PS_SOLID, 1, RGB(108, 108, 108));
    UseBrush(RGB(108, 108, 108));
    m_dc.RoundRect(tube, corner, corner);
    // The wall is two sevenths of the tube's width, and the same inset is used at top and bottom.
    // A tube 40 wide has walls of 11 and an inner part 18 wide.
    const int t = tube.Width() * 2 / 7;
    const plat::Rect inner(tube.left + t, tube.top + t, tube.right - t, tube.bottom - t);
    UsePen(plat::PS_SOLID, 1, RGB(243, 240, 233));
    UseBrush(RGB(243, 240, 233));
    m_dc.RoundRect(inner, 4, 4);
    m_pane.m_geometry.m_outerTube = tube;
    m_pane.m_geometry.m_innerTube = inner;
    m_dc.SelectFont(m_f2);
    m_dc.SetTextColor(m_pane.m_titleText);
    for (int i = 0; i <= 5; ++i)
        Text(tube.left - 10, inner.bottom - i * (inner.Height() / 5),
             FormatValue(m_min + i * (m_max - m_min) / 5), plat::TA_RIGHT | plat::TA_BASELINE);
    DrawLimitLegend(true);
    const TimeData* newest = Newest();
    // Scale and legend are already drawn; without a usable reading the tube stays empty and has no
    // caption.
    if (!newest || newest->m_value.empty())
        return;
    double value = TextToDouble(newest->m_value);
    // The result of the clamp is not used: a reading beyond the range fills the column to that
    // end, in solid colour. DrawNewestValueBox below still shows the reading's own text.
    ClampValue(value, m_min, m_max);
    // The column keeps two sevenths of the inner width free on either side: 5 pixels each for an
    // inner width of 18, which leaves 8 for the column.
    const int margin = inner.Width() * 2 / 7;
    const plat::COLORREF colour = ColourOf(value);
    UsePen(plat::PS_SOLID, 1, colour);
    UseBrush(colour);
    m_dc.Rectangle(inner.left + margin, ScaleY(inner.bottom, inner.Height(), value, m_min, m_max),
                   inner.right - margin, inner.bottom - 1);
    m_dc.SelectFont(m_f1);
    DrawTimeCaption(m_w / 2, m_h - 26, *newest);
    DrawNewestValueBox();
}

void ChartPanePainter::DrawThermometer() {
    // The lock is held until the method returns, early return included, and so covers the
    // geometry, value and colour written into the pane along the way.
    std::lock_guard lock(m_pane.m_lock);
    const Thermometer t = ThermometerGeometry(m_w, m_h);
    GaugeGeometry& geo = m_pane.m_geometry;
    geo.m_tube = t.tube;
    geo.m_bulbCentre = t.bulbCentre;
    geo.m_bulbRadius = t.bulbRadius;
    geo.m_scaleTop = t.scaleTop;
    geo.m_scaleBottom = t.scaleBottom;
    const plat::COLORREF tubeColour = m_pane.m_thermometerTube;
    const int u = t.unit, cx = m_w / 2;
    UsePen(plat::PS_SOLID, 1, tubeColour);
    UseBrush(tubeColour);
    m_dc.Rectangle(t.tube);
    m_dc.MoveTo(t.tube.left, t.tube.top);
    m_dc.LineTo(t.tube.left, t.tube.bottom);
    m_dc.MoveTo(t.tube.right, t.tube.top);
    m_dc.LineTo(t.tube.right, t.tube.bottom);
    m_dc.Ellipse(t.bulbCentre.x() - u, t.bulbCentre.y() - u, t.bulbCentre.x() + u, t.bulbCentre.y() + u);
    const int cap = u / 2;
    // Drawn counterclockwise from the right end to the left, this is the upper half of a disc,
    // which rounds off the top of the tube.
    m_dc.Pie(cx - cap, t.tube.top - cap, cx + cap, t.tube.top + cap, cx + cap, t.tube.top, cx - cap,
             t.tube.top);

    const int x0 = t.tube.right + 2;
    // Maps step i of 20 to a height: 0 is the bottom of the scale and 20 its top. Steps beyond 20
    // continue above the top, which the labels below use.
    auto scaleY = [&](int i) { return t.scaleBottom - (t.scaleBottom - t.scaleTop) * i / 20; };
    m_dc.SelectFont(m_f2);
    m_dc.SetTextColor(m_pane.m_titleText);
    UsePen(plat::PS_SOLID, 1, tubeColour);
    for (int i = 0; i <= 20; ++i) {
        const int y = scaleY(i);
        // m_thermometerMinor is a divisor here and must not be 0. With 5, the ticks 0, 5, 10, 15
        // and 20 are long and labelled.
        const bool major = i % m_pane.m_thermometerMinor == 0;
        m_dc.MoveTo(x0, y);
        m_dc.LineTo(x0 + (major ? m_w / 20 : m_w / 30), y);
        // The label's top edge is set one step above its tick, so the text stands beside the tick
        // instead of hanging below it. With the scale from 300 up to 100, the tick for i = 5 is at
        // 250 and its label starts at 240.
        if (major)
            Text(x0 + m_w / 20 + 1, scaleY(i + 1), FormatValue(m_min + i * (m_max - m_min) / 20),
                 plat::TA_LEFT | plat::TA_TOP);
    }
    DrawLimitLegend(true);

    const TimeData* newest = Newest();
    // The stored value is brought up to date even without a reading, before the return below: the
    // 0 that stands for none is clamped too, so a range of 10 to 50 stores 10.
    double value = GaugeValue(newest, m_min);
    ClampValue(value, m_min, m_max);
    geo.m_thermometerValue = value;
    if (!newest || newest->m_value.empty())
        return;
    // GaugeValue has turned "data error" into the minimum, so the failure must be recognised from
    // the text again. The mercury then stands at the minimum while the marker reads "error".
    const bool failed = newest->m_value == "data error";
    const plat::COLORREF colour = ColourOf(value);
    m_pane.m_thermometerValueColour = colour;
    const int y = ThermometerLevel(t, value, m_min, m_max);
    UsePen(plat::PS_SOLID, 1, colour);
    UseBrush(colour);
    m_dc.Rectangle(t.tube.left + 1, y, t.tube.right, t.tube.bottom);
    // The bulb's filling is one pixel smaller all round than the bulb, which leaves a rim in the
    // tube's colour.
    m_dc.Ellipse(t.bulbCentre.x() - u + 1, t.bulbCentre.y() - u + 1, t.bulbCentre.x() + u - 1,
                 t.bulbCentre.y() + u - 1);
    m_dc.SelectFont(m_f1);
    DrawTimeCaption(m_w / 2, m_h - 26, *newest);

    // The marker: a box with a tip pointing at the mercury's top.
    m_dc.SelectFont(OnePaneShown() ? m_f4 : m_f2);
    const std::string text = failed ? "error" : FormatValue(value);
    // Base size of the marker, which grows with the pane: 20 at a height of 600. The pane's two
    // scale factors stretch it further.
    const int m = (m_h - 40) / 28;
    // GetTextExtent measures with the selected font, so the marker's font has to be selected
    // before this call.
    const ThermometerMarker marker =
        ThermometerMarkerGeometry(t, y, m, TruncPixel(m * m_pane.m_scaleFactor1),
                                  TruncPixel(m * m_pane.m_scaleFactor2), m_dc.GetTextExtent(text));
    const plat::Rect& box = marker.box;
    const int b = box.bottom - box.top;
    UsePen(plat::PS_SOLID, 1, White);
    UseBrush(RGB(0, 0, 100));
    m_dc.RoundRect(box.left, box.top, box.right, box.bottom, 5, 5);
    // The tip's base lies on the box's right edge and spans half the box's height, centred on the
    // mercury's level.
    m_dc.Polygon({marker.tip, QPoint(box.right, y - b / 4), QPoint(box.right, y + b / 4)});
    UsePen(plat::PS_SOLID, 1, RGB(205, 205, 205));
    UseBrush(RGB(205, 205, 205));
    m_dc.RoundRect(marker.inner, 3, 3);
    m_dc.SetTextColor(m_pane.m_thermometerText);
    Text(marker.inner.right - 5, marker.inner.top - 2, text, plat::TA_RIGHT | plat::TA_TOP);

    // `value` is clamped by now, so for a reading beyond the range the box and the marker show the
    // end of the range, unlike the tube's box, which shows the stored text.
    DrawValueBox(newest->m_value == "Error" ? "---" : failed ? "data error" : FormatValue(value));
}

// Draws the newest point as a wedge on a round grid: the first value sets its length, with the
// minimum at the centre and the maximum at the outer ring, and the second value sets its
// direction.
void ChartPanePainter::DrawPolar() {
    const plat::Rect band = m_pane.m_marginBand;
    const QPoint c((band.left + band.right) / 2, (band.top + band.bottom) / 2);
    const int s = std::min(band.Width(), band.Height());
    GaugeGeometry& geo = m_pane.m_geometry;
    geo.m_polarCentre = c;
    // Rings at quarters of the full radius, outermost first, and stored in that order: with s =
    // 400 they are 200, 150, 100 and 50.
    const int rings[4] = {s / 2, 3 * s / 8, s / 4, s / 8};
    UseHollowBrush();
    UsePen(plat::PS_SOLID, 2, m_s.m_backColour);
    for (int i = 0; i < 4; ++i) {
        geo.m_ringRadius[i] = rings[i];
        m_dc.Ellipse(c.x() - rings[i], c.y() - rings[i], c.x() + rings[i], c.y() + rings[i]);
    }
    // The high limit is placed on the same radial scale as the wedge: with a range of 0 to 50, a
    // limit of 30 and s = 400 its radius is 120.
    const int high = TruncPixel((m_s.m_highLimit - m_min) / (m_max - m_min) * s / 2);
    UsePen(plat::PS_DASH, 1, m_s.m_highAlarmColour);
    m_dc.Ellipse(c.x() - high, c.y() - high, c.x() + high, c.y() + high);
    UsePen(plat::PS_SOLID, 1, m_s.m_lowAlarmColour);
    // This circle has a fixed radius, a sixteenth of s, and does not follow the low limit; the
    // legend leaves that limit out as well.
    m_dc.Ellipse(c.x() - s / 16, c.y() - s / 16, c.x() + s / 16, c.y() + s / 16);
    DrawLimitLegend(false);
    UsePen(plat::PS_SOLID, 1, m_pane.m_titleText);
    m_dc.MoveTo(c.x(), c.y() - s / 2);
    m_dc.LineTo(c.x(), c.y() + s / 2);
    m_dc.MoveTo(c.x() - s / 2, c.y());
    m_dc.LineTo(c.x() + s / 2, c.y());

    const TimeData* newest = Newest();
    auto usable = [](const std::string& text) { return !text.empty() && text != "NULL"; };
    // The wedge needs both values; if either is absent, the grid and the legend stand alone.
    if (!newest || !usable(newest->m_value) || !usable(newest->m_secondValue))
        return;
    double value = TextToDouble(newest->m_value);
    ClampValue(value, m_min, m_max);
    double direction = TextToDouble(newest->m_secondValue);
    // With a direction range of 0 to 360, 400 becomes 359, while 360 itself is kept and points the
    // same way as 0.
    if (direction > m_s.m_maxRangeEx)
        direction = m_s.m_maxRangeEx - 1;
    else if (direction < m_s.m_minRangeEx)
        direction = m_s.m_minRangeEx;
    const double r = (value - m_min) / (m_max - m_min) * s / 2;
    // PointAtAngle counts counterclockwise from the right, so the direction has to be mirrored: 0
    // gives 90, straight up, 90 gives 0, to the right, and 180 gives -90, straight down.
    const double screen = 90 - direction; // clockwise from straight up
    // The wedge is 15 degrees wide, centred on the direction, with the smaller angle first because
    // Pie runs counterclockwise.
    const QPoint a = PointAtAngle(c, r, screen - 7.5), b = PointAtAngle(c, r, screen + 7.5);
    const plat::COLORREF colour = value >= m_s.m_highLimit ? m_s.m_highAlarmColour : m_s.m_lineColour;
    const int ri = TruncPixel(r);
    UsePen(plat::PS_SOLID, 1, colour);
    UseBrush(colour);
    // A value at the minimum has radius 0 and so no wedge, but its caption and boxes are still
    // drawn.
    if (ri > 0)
        m_dc.Pie(c.x() - ri, c.y() - ri, c.x() + ri, c.y() + ri, a.x(), a.y(), b.x(), b.y());
    m_dc.SelectFont(m_f1);
    DrawTimeCaption(m_w / 2, m_h - 26, *newest);
    if (newest->m_value != "Error") {
        DrawValueBox(newest->m_value);
        m_dc.SelectFont(m_f4);
        // DrawValueBox ends in TRANSPARENT mode, so the second box needs OPAQUE again; its
        // background colour and white text carry over from that call.
        m_dc.SetBkMode(plat::OPAQUE);
        Text(m_w - 15, m_h - 35, newest->m_secondValue, plat::TA_RIGHT | plat::TA_BOTTOM);
    } else {
        DrawValueBox("-----");
        m_dc.SelectFont(m_f4);
        m_dc.SetBkMode(plat::OPAQUE);
        Text(15, 35, "-----", plat::TA_LEFT | plat::TA_TOP);
    }
    m_dc.SetBkMode(plat::TRANSPARENT);
}

// Draws from the back to the front: face, rim, coloured band, ticks, labels, needle and hub, each
// covering part of what lies beneath. The scale runs clockwise, its angle falling from startAngle.
// Style 114 has compass letters in place of the band, the value labels and the limit legend.
void ChartPanePainter::DrawDial() {
    const int style = m_s.m_chartStyle;
    const bool compass = style == 114;
    const Dial dial = DialGeometry(style, m_pane.m_marginBand);
    const QPoint c = dial.centre;
    const int r = dial.radius;
    GaugeGeometry& geo = m_pane.m_geometry;
    // The layout is copied into the pane, where it outlasts this painter. The two angles lose
    // their fractions there, while the drawing below goes on with the exact ones.
    geo.m_dialCentre = c;
    geo.m_dialRadius = r;
    geo.m_hubRadius = dial.hubRadius;
    geo.m_scaleStart = PointAtAngle(c, r, dial.startAngle);
    geo.m_scaleEnd = PointAtAngle(c, r, dial.endAngle);
    m_pane.m_dialStartAngle = static_cast<int>(dial.startAngle);
    m_pane.m_dialEndAngle = static_cast<int>(dial.endAngle);
    m_pane.m_dialMajor = dial.major;
    m_pane.m_dialMinor = dial.minor;
    const QPoint start = geo.m_scaleStart, end = geo.m_scaleEnd;

    // Face.
    UsePen(plat::PS_SOLID, 1, White);
    UseBrush(White);
    const int face = compass ? r : r - r / 11;
    if (compass) {
        m_dc.Ellipse(c.x() - face, c.y() - face, c.x() + face, c.y() + face);
    } else {
        // Pie runs counterclockwise and the scale clockwise, so the scale's end comes first; the
        // rim's Arc below takes its points in the same order.
        const QPoint a = PointAtAngle(c, face, dial.endAngle), b = PointAtAngle(c, face, dial.startAngle);
        m_dc.Pie(c.x() - face, c.y() - face, c.x() + face, c.y() + face, a.x(), a.y(), b.x(), b.y());
        // Fills the triangle between the centre and the two ends of the scale, in the part that
        // the pie leaves open.
        m_dc.Polygon({c, start, end});
    }
    UsePen(plat::PS_SOLID, 1, RGB(72, 72, 72));
    UseBrush(RGB(72, 72, 72));
    // A bar that joins the two ends of the scale, r / 18 to either side of the radius: from 170 to
    // 190 when r is 180.
    m_dc.Polygon({PointAtAngle(c, r - r / 18, dial.startAngle), PointAtAngle(c, r + r / 18, dial.startAngle),
                  PointAtAngle(c, r + r / 18, dial.endAngle), PointAtAngle(c, r - r / 18, dial.endAngle)});

    // Rim: rings from dark and wide to light and narrow.
    const int n = r / 15;
    UseHollowBrush();
    // The wide dark ring goes first so that the narrower, lighter ones stay visible on top. With r
    // = 150, n is 10: the width falls from 20 to 2 and the grey rises from 72 to 237. When r is
    // below 15, n is 0 and the loop, with its division by n, does not run.
    for (int k = n; k >= 1; --k) {
        const int grey = 255 - k * 183 / n;
        UsePen(plat::PS_SOLID, 2 * k, RGB(grey, grey, grey));
        m_dc.Arc(c.x() - r, c.y() - r, c.x() + r, c.y() + r, end.x(), end.y(), start.x(), start.y());
    }
    const double range = m_max - m_min;
    if (!compass) {
        // The coloured band: low, normal and high steps along the scale.
        int x = TruncPixel((m_s.m_lowLimit - m_min) / range * 150);
        int wHigh = TruncPixel((m_max - m_s.m_highLimit) / range * 150);
        // x is clamped first because it limits wHigh: the high zone can take just the steps that
        // the low zone leaves, so the two never overlap. With a range of 0 to 100 and limits 25
        // and 75 both are 37, so steps 0 to 36 are low and 113 to 149 high.
        x = std::clamp(x, 0, 150);
        wHigh = std::clamp(wHigh, 0, 150 - x);
        const double step = dial.sweep / 150;
        for (int j = 0; j < 150; ++j) {
            const plat::COLORREF colour = j < x              ? m_s.m_lowAlarmColour
                                          : j >= 150 - wHigh ? m_s.m_highAlarmColour
                                                             : m_s.m_lineColour;
            const double a0 = dial.startAngle - j * step, a1 = a0 - step;
            UsePen(plat::PS_SOLID, 1, colour);
            UseBrush(colour);
            // One step of the band, between nine tenths of the radius and the rim's inner part:
            // from 135 to 140 when r is 150.
            m_dc.Polygon({PointAtAngle(c, 9 * r / 10.0, a0), PointAtAngle(c, r - n, a0),
                          PointAtAngle(c, r - n, a1), PointAtAngle(c, 9 * r / 10.0, a1)});
        }
    }
    const int ticks = dial.major * dial.minor;
    const double tickStep = dial.sweep / ticks;
    // Ticks start inside the rim and run inwards. With r = 150 and n = 10 they start at 130; major
    // ones end at 120 and minor ones halfway, at 125.
    const double majorEnd = 8 * r / 10.0, tickStart = r - 2 * n;
    for (int j = 0; j <= ticks; ++j) {
        const bool major = j % dial.minor == 0;
        // On the compass the major positions get no tick.
        if (compass && major)
            continue;
        const double a = dial.startAngle - j * tickStep;
        UsePen(plat::PS_SOLID, major ? 2 : 1, DialInk);
        m_dc.MoveTo(PointAtAngle(c, tickStart, a));
        m_dc.LineTo(PointAtAngle(c, major ? majorEnd : (tickStart + majorEnd) / 2, a));
    }
    m_dc.SetTextColor(DialInk);
    const int g = r / 6;
    if (!compass) {
        m_dc.SelectFont(m_f2);
        for (int k = 0; k <= dial.major; ++k) {
            // tickStep times minor is one major division, so each label falls on the angle of its
            // major tick.
            const double a = dial.startAngle - k * tickStep * dial.minor;
            const LabelAnchor anchor = DialLabelAnchor(a, PointAtAngle(c, majorEnd, a), r);
            Text(anchor.at.x(), anchor.at.y(), FormatValue(m_min + range * k / dial.major), anchor.align);
        }
        DrawLimitLegend(true);
    } else {
        plat::Font letters;
        CreateCalibriFont(letters, r / 6, 0, plat::FW_NORMAL);
        m_dc.SelectFont(letters);
        m_dc.SetTextColor(DialInk);
        // Going clockwise from the right, each quarter turn takes 90 off the angle, so S is at
        // -90, straight down, and N at -270, straight up. The offsets below shift the letters by
        // fractions of their size.
        const QPoint e = PointAtAngle(c, majorEnd, 0), s = PointAtAngle(c, majorEnd, -90);
        const QPoint w = PointAtAngle(c, majorEnd, -180), north = PointAtAngle(c, majorEnd, -270);
        Text(e.x() + 6, e.y() + g / 2, "E", plat::TA_LEFT | plat::TA_BASELINE);
        Text(s.x(), s.y() - g / 3, "S", plat::TA_LEFT | plat::TA_TOP);
        Text(w.x(), w.y() + g / 2, "W", plat::TA_RIGHT | plat::TA_BASELINE);
        Text(north.x() - g / 4, north.y() + g / 4, "N", plat::TA_LEFT | plat::TA_BOTTOM);
        // The local font is destroyed at the end of this block, so another one must be selected
        // before that.
        m_dc.SelectFont(m_f2);
    }

    // Needle: the value 0 without a reading.
    const TimeData* newest = Newest();
    const double value = GaugeValue(newest, m_min);
    const double angle = DialNeedleAngle(dial, style, value, m_min, m_max);
    const std::array<QPoint, 4> needle = DialNeedle(dial, style, angle);
    UsePen(plat::PS_SOLID, 1, m_pane.m_needleFill);
    UseBrush(m_pane.m_needleFill);
    m_dc.Polygon(Points(needle));
    // Both edge lines run from corner 1 to corner 3, one by way of corner 0 and the other by way
    // of corner 2. The heavier line changes sides once the needle passes straight up, angle 90.
    const bool firstWide = angle > 90;
    UsePen(plat::PS_SOLID, firstWide ? 2 : 1, m_pane.m_needleEdge1);
    m_dc.Polyline({needle[1], needle[0], needle[3]});
    UsePen(plat::PS_SOLID, firstWide ? 1 : 2, m_pane.m_needleEdge2);
    m_dc.Polyline({needle[1], needle[2], needle[3]});

    if (newest && !newest->m_value.empty()) {
        m_dc.SelectFont(compass ? m_f2 : m_f1);
        DrawTimeCaption(m_w / 2, m_h - 26, *newest);
        // The text is tested again because GaugeValue has turned "data error" into the minimum,
        // which would otherwise be shown as if it had been measured.
        DrawValueBox(newest->m_value == "Error"        ? "-----"
                     : newest->m_value == "data error" ? "data error"
                                                       : FormatValue(value));
    }

    // Hub: black at its rim to white in its middle.
    const int hub = dial.hubRadius;
    if (hub > 0) {
        // Discs shrink from three quarters of the hub's radius to a dot, each lighter one on top
        // of the last. For a hub of 40, k runs from 30, grey 0, to 0, grey 255. The check above
        // keeps the division by hub away from 0.
        for (int k = 3 * hub / 4; k >= 0; --k) {
            const int grey = std::clamp(255 - k * 255 * 4 / (3 * hub), 0, 255);
            UsePen(plat::PS_SOLID, 1, RGB(grey, grey, grey));
            UseBrush(RGB(grey, grey, grey));
            m_dc.Ellipse(c.x() - k, c.y() - k, c.x() + k + 1, c.y() + k + 1);
        }
    }
}

void ChartPanePainter::DrawZonedBar() {
    const plat::Rect g = m_pane.m_gaugeRect;
    // The bar ends 5 pixels above the gauge's bottom because the white strip beside it reaches 5
    // pixels past either end.
    const plat::Rect bar(g.left, g.top, g.right, g.bottom - 5);
    m_pane.m_geometry.m_bar = bar;
    const int bh = bar.Height();
    // Limits outside the range keep their zone inside the bar.
    const int yHigh = std::clamp(ScaleY(bar.bottom, bh, m_s.m_highLimit, m_min, m_max), bar.top, bar.bottom);
    const int yLow = std::clamp(ScaleY(bar.bottom, bh, m_s.m_lowLimit, m_min, m_max), bar.top, bar.bottom);
    m_dc.FillSolidRect(plat::Rect(bar.left, bar.top, bar.right, yHigh), m_s.m_highAlarmColour);
    m_dc.FillSolidRect(plat::Rect(bar.left, yLow, bar.right, bar.bottom), m_s.m_lowAlarmColour);
    // Heights grow downwards, so yHigh is above yLow. The middle zone is filled last and reaches
    // one row into the low zone, which leaves no gap between them.
    m_dc.FillSolidRect(plat::Rect(bar.left, yHigh, bar.right, yLow + 1), m_s.m_lineColour);
    UsePen(plat::PS_SOLID, 1, m_pane.m_panelBorder);
    UseHollowBrush();
    m_dc.Rectangle(bar);
    DrawBarScale(bar);
    m_dc.FillSolidRect(plat::Rect(bar.right + 10, bar.top - 5, bar.right + 15, bar.bottom + 5), White);
    DrawLimitLegend(true);
    double value = 0;
    // The pointer has a fixed fill instead of the value's colour; a reading beyond the range
    // leaves it hollow at that end of the bar.
    if (BarPointerValue(value, RGB(94, 0, 94)))
        m_dc.Polygon(Points(ZonedBarPointer(bar, ScaleY(bar.bottom, bh, value, m_min, m_max), m_h)));
}
