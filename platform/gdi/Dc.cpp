/*
 * Carries out GDI-style drawing calls on a QPainter while keeping GDI's pixel rules, such as right
 * and bottom edges that lie outside the shape. Selected pens, brushes, fonts, colours and modes
 * are only stored, and drawing calls set up the painter from them just before painting; the clip
 * is the exception and lives in the painter. Straight lines with a cosmetic pen are plotted pixel
 * by pixel through CosmeticSegment, while curves and wide lines use Qt's own pen through
 * ApplyQtPen. MoveTo, LineTo and the path code share the current position and the dash phase, so
 * the order of these calls shows in the result. TextOut and DrawText work out baselines and meet
 * in DrawOneLine.
 */
#include "platform/gdi/Dc.h"

#include "platform/ui/ColourKey.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plat {

namespace {

constexpr double kPi = 3.14159265358979323846;

// GDI's cosmetic pen patterns, in pixels on / off.
const std::vector<int>& DashPattern(int style) {
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return solid;
    }
}

// Tells whether the pixel at this phase is drawn. Even entries are on and odd ones off, and the
// phase wraps at the pattern's total: with {18, 6}, phases 0 to 17 are on, 18 to 23 off, and 24 is
// on again. An empty pattern is solid, and returning early for it also avoids a division by zero.
bool PatternOn(const std::vector<int>& pattern, int phase) {
    if (pattern.empty())
        return true;
    int total = 0;
    for (int v : pattern)
        total += v;
    int pos = phase % total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i])
            return i % 2 == 0;
        pos -= pattern[i];
    }
    return true;
}

// Removes the mnemonic marks of menu-style text: "&File" becomes "File" and "A&&B" becomes "A&B".
// A lone mark at the end is dropped. The underline itself is not drawn.
QString StripPrefix(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Used wherever no font is selected; measuring and drawing both take it, so their widths agree.
QFont DefaultFont() {
    QFont f = QGuiApplication::font();
    f.setPixelSize(13);
    return f;
}

} // namespace

// Negative sizes are clamped to 0, which gives a null image. The fill matters because a new QImage
// holds uninitialised pixels.
QImage CreateCompatibleBitmap(int width, int height) {
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

Dc::Dc(QPaintDevice* device) {
    m_own = std::make_unique<QPainter>(device);
    m_painter = m_own.get();
    // Only an image device can be read back, so m_image stays unset for others and GetPixel then
    // reports failure. The type check is what makes the cast valid.
    if (device && device->devType() == QInternal::Image)
        m_image = static_cast<QImage*>(device);
    Init();
}

// Borrows a painter that the caller keeps. Its state is saved here and restored in the destructor,
// so the painter must still be active when this object goes away.
Dc::Dc(QPainter& painter) : m_painter(&painter) {
    if (painter.device() && painter.device()->devType() == QInternal::Image)
        m_image = static_cast<QImage*>(painter.device());
    m_painter->save();
    Init();
}

// Only a borrowed painter needs the restore; an owned one is destroyed with m_own, which ends its
// painting.
Dc::~Dc() {
    if (!m_own && m_painter)
        m_painter->restore();
}

void Dc::Init() {
    if (!IsValid())
        return;
    // Without smoothing, edges stay on whole pixels in pure colours, and stretched images take
    // existing pixel values instead of blends.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Returns the previous pen so that the caller can put it back, as the other Select and Set calls
// do. The dash phase restarts because it counts along the old pen's pattern.
Pen Dc::SelectPen(const Pen& pen) {
    Pen old = m_pen;
    m_pen = pen;
    m_dashPhase = 0;
    return old;
}

Brush Dc::SelectBrush(const Brush& brush) {
    Brush old = m_brush;
    m_brush = brush;
    return old;
}

Font Dc::SelectFont(const Font& font) {
    Font old = m_font;
    m_font = font;
    return old;
}

COLORREF Dc::SetTextColor(COLORREF colour) {
    return std::exchange(m_textColour, colour);
}
COLORREF Dc::SetBkColor(COLORREF colour) {
    return std::exchange(m_bkColour, colour);
}
int Dc::SetBkMode(int mode) {
    return std::exchange(m_bkMode, mode);
}
unsigned Dc::SetTextAlign(unsigned align) {
    return std::exchange(m_textAlign, align);
}

// Narrows the clip, never widens it. With no clip active there is nothing to intersect, so the
// rectangle becomes the clip.
void Dc::IntersectClipRect(const Rect& rect) {
    if (IsValid())
        m_painter->setClipRect(rect.ToQRect(),
                               m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Replaces the current clip, including an earlier IntersectClipRect. To combine the two, select
// the polygon first and intersect afterwards.
void Dc::SelectClipPolygon(const std::vector<QPoint>& points) {
    if (!IsValid())
        return;
    m_painter->setClipRegion(QRegion(QPolygon(QList<QPoint>(points.begin(), points.end())), Qt::OddEvenFill),
                             Qt::ReplaceClip);
}

// On a borrowed painter this also switches off the clip it arrived with, until the destructor's
// restore brings it back.
void Dc::ResetClip() {
    if (IsValid())
        m_painter->setClipping(false);
}

// Turns the selected pen into a Qt pen for shapes that Qt draws itself. Cosmetic straight lines
// don't come through here; CosmeticPath and LineTo plot those.
void Dc::ApplyQtPen(bool forOutline) {
    (void)forOutline;
    if (m_pen.IsNull()) {
        m_painter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(m_pen.Colour()));
    if (m_pen.IsCosmetic()) {
        // Qt measures dash lengths in pen widths, so a width of 1 makes the pattern's numbers
        // pixels. The flat cap below keeps each dash from growing into its gap.
        pen.setWidth(1);
        pen.setCosmetic(true);
        const auto& pattern = DashPattern(m_pen.Style());
        if (!pattern.empty()) {
            QList<qreal> dashes;
            for (int v : pattern)
                dashes.append(v);
            pen.setDashPattern(dashes);
        }
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setWidth(m_pen.Width());
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    m_painter->setPen(pen);
}

void Dc::ApplyQtBrush() {
    if (m_brush.IsHollow())
        m_painter->setBrush(Qt::NoBrush);
    else
        m_painter->setBrush(ToQColor(m_brush.Colour()));
}

// ---- filled areas

void Dc::FillRect(const Rect& rect, const Brush& brush) {
    if (!IsValid() || brush.IsHollow() || rect.IsEmpty())
        return;
    m_painter->fillRect(rect.ToQRect(), ToQColor(brush.Colour()));
}

void Dc::FillSolidRect(const Rect& rect, COLORREF colour) {
    if (!IsValid() || rect.IsEmpty())
        return;
    m_painter->fillRect(rect.ToQRect(), ToQColor(colour));
}

// Draws a frame one pixel thick with the brush colour, inside the rectangle. Right and bottom are
// exclusive, hence the minus 1 on those two sides.
void Dc::FrameRect(const Rect& rect, const Brush& brush) {
    if (!IsValid() || brush.IsHollow() || rect.IsEmpty())
        return;
    QColor c = ToQColor(brush.Colour());
    int w = rect.Width(), h = rect.Height();
    m_painter->fillRect(QRect(rect.left, rect.top, w, 1), c);
    m_painter->fillRect(QRect(rect.left, rect.bottom - 1, w, 1), c);
    m_painter->fillRect(QRect(rect.left, rect.top, 1, h), c);
    m_painter->fillRect(QRect(rect.right - 1, rect.top, 1, h), c);
}

void Dc::GradientFillV(const Rect& rect, COLORREF top, COLORREF bottom) {
    if (!IsValid() || rect.IsEmpty())
        return;
    const int h = rect.Height();
    for (int y = 0; y < h; ++y) {
        // Multiplies before dividing so that small colour differences survive integer arithmetic.
        // From 0 to 100 over 4 rows this gives 0, 25, 50, 75: the first row is exactly the top
        // colour and the last stops short of the bottom one.
        auto mix = [&](int a, int b) { return a + (b - a) * y / h; };
        QColor c(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                 mix(GetBValue(top), GetBValue(bottom)));
        m_painter->fillRect(QRect(rect.left, rect.top + y, rect.Width(), 1), c);
    }
}

// ---- shapes

void Dc::Rectangle(int l, int t, int r, int b) {
    if (!IsValid())
        return;
    Rect rc(l, t, r, b);
    rc.Normalize();
    const int w = rc.Width(), h = rc.Height();
    if (w <= 0 || h <= 0)
        return;
    if (m_pen.IsNull()) {
        // GDI: without a pen the filled area is one pixel smaller on the right and bottom.
        if (!m_brush.IsHollow() && w > 1 && h > 1)
            m_painter->fillRect(QRect(rc.left, rc.top, w - 1, h - 1), ToQColor(m_brush.Colour()));
        return;
    }
    const int pw = m_pen.Width();
    const QColor pc = ToQColor(m_pen.Colour());
    // The two borders meet or overlap, so no interior is left: with a pen width of 2, a width of 4
    // or less is all pen colour.
    if (w <= 2 * pw || h <= 2 * pw) {
        m_painter->fillRect(rc.ToQRect(), pc);
        return;
    }
    if (!m_brush.IsHollow())
        m_painter->fillRect(QRect(rc.left + pw, rc.top + pw, w - 2 * pw, h - 2 * pw),
                            ToQColor(m_brush.Colour()));
    if (m_pen.IsCosmetic()) {
        // The corners are the outermost pixels inside the exclusive right and bottom edges. Going
        // round as one closed path lets the dash pattern run on through the corners.
        CosmeticPath({{rc.left, rc.top},
                      {rc.right - 1, rc.top},
                      {rc.right - 1, rc.bottom - 1},
                      {rc.left, rc.bottom - 1}},
                     true);
    } else {
        m_painter->fillRect(QRect(rc.left, rc.top, w, pw), pc);
        m_painter->fillRect(QRect(rc.left, rc.bottom - pw, w, pw), pc);
        m_painter->fillRect(QRect(rc.left, rc.top, pw, h), pc);
        m_painter->fillRect(QRect(rc.right - pw, rc.top, pw, h), pc);
    }
}

void Dc::Ellipse(int l, int t, int r, int b) {
    if (!IsValid())
        return;
    Rect rc(l, t, r, b);
    rc.Normalize();
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    ApplyQtPen(true);
    ApplyQtBrush();
    // Qt's outline falls one pixel beyond the box's size, so the box is made one smaller: for 0 to
    // 10 it is 9 wide and a one-pixel outline touches columns 0 and 9.
    m_painter->drawEllipse(QRectF(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1));
}

void Dc::RoundRect(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight) {
    if (!IsValid())
        return;
    Rect rc(l, t, r, b);
    rc.Normalize();
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    // The corner ellipse cannot be larger than the rectangle, as in GDI.
    const double rx = std::min(std::abs(ellipseWidth), rc.Width()) / 2.0;
    const double ry = std::min(std::abs(ellipseHeight), rc.Height()) / 2.0;
    ApplyQtPen(true);
    ApplyQtBrush();
    m_painter->drawRoundedRect(QRectF(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1), rx, ry);
}

void Dc::Polygon(const std::vector<QPoint>& points) {
    Polygon(points.data(), static_cast<int>(points.size()));
}

// Fills and outlines in two passes, because a cosmetic outline is plotted as points and cannot
// share Qt's call. Two points have no area and give only a line; fewer draw nothing.
void Dc::Polygon(const QPoint* points, int count) {
    if (!IsValid() || count < 2)
        return;
    if (!m_brush.IsHollow()) {
        // Without this, the fill would also draw an outline with whatever pen the painter last
        // had.
        m_painter->setPen(Qt::NoPen);
        ApplyQtBrush();
        m_painter->drawPolygon(points, count, Qt::OddEvenFill);
    }
    if (m_pen.IsNull())
        return;
    if (m_pen.IsCosmetic()) {
        CosmeticPath(std::vector<QPoint>(points, points + count), true);
    } else {
        ApplyQtPen(true);
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawPolygon(points, count);
    }
}

// Returns sixteenths of a degree from 0 to 5759, counter-clockwise from the right. With rx 20 and
// ry 10, a point 10 right and 10 up lies in the 45 degree direction, but atan2(200, 100) gives the
// parameter 63.43 degrees, returned as 1015.
int Dc::ArcAngle16(double cx, double cy, double rx, double ry, int x, int y) const {
    // Qt's arc angles are parametric on the ellipse; the GDI points give a direction from the
    // centre, so convert the direction to the parameter of the point it crosses.
    double dx = x - cx;
    double dyUp = cy - y;
    // A point on the centre has no direction, so it counts as angle 0.
    if (dx == 0 && dyUp == 0)
        return 0;
    double angle = std::atan2(dyUp * rx, dx * ry) * 180.0 / kPi;
    int a16 = static_cast<int>(std::lround(angle * 16.0));
    // atan2 gives negative angles below the centre, and C++ keeps the sign in a remainder. Adding
    // a full turn and reducing again maps -1440 to 4320.
    return ((a16 % 5760) + 5760) % 5760;
}

// Runs counter-clockwise from the direction of the first point to that of the second. The points
// need not lie on the ellipse, since only their direction from the centre counts.
void Dc::ArcOrPie(int l, int t, int r, int b, int x1, int y1, int x2, int y2, bool pie) {
    if (!IsValid())
        return;
    Rect rc(l, t, r, b);
    rc.Normalize();
    if (rc.Width() <= 1 || rc.Height() <= 1)
        return;
    QRectF box(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1);
    double cx = box.center().x(), cy = box.center().y();
    double rx = box.width() / 2.0, ry = box.height() / 2.0;
    int start = ArcAngle16(cx, cy, rx, ry, x1, y1);
    int end = ArcAngle16(cx, cy, rx, ry, x2, y2);
    // Wraps across the zero angle: start 5400 and end 360 differ by -5040, which becomes 720, or
    // 45 degrees. Equal directions come out as 0 and are then taken as the whole ellipse.
    int span = ((end - start) % 5760 + 5760) % 5760;
    if (span == 0)
        span = 5760;
    ApplyQtPen(true);
    if (pie) {
        ApplyQtBrush();
        m_painter->drawPie(box, start, span);
    } else {
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawArc(box, start, span);
    }
}

void Dc::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    ArcOrPie(l, t, r, b, x1, y1, x2, y2, false);
}
void Dc::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    ArcOrPie(l, t, r, b, x1, y1, x2, y2, true);
}

// ---- lines

void Dc::CosmeticSegment(QPoint from, QPoint to, std::vector<QPoint>& out) {
    const auto& pattern = DashPattern(m_pen.Style());
    int dx = std::abs(to.x() - from.x()), dy = std::abs(to.y() - from.y());
    int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
    int steps = std::max(dx, dy);
    int x = from.x(), y = from.y();
    int err = dx - dy;
    for (int i = 0; i < steps; ++i) { // the end point itself is left out
        if (PatternOn(pattern, m_dashPhase))
            out.emplace_back(x, y);
        // Advances for gap pixels too, and is kept in the object so that the next segment carries
        // on mid-dash.
        ++m_dashPhase;
        int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

// Starts the pattern afresh at the first point and carries it along the whole path. An open path
// leaves its last point undrawn; in a closed one the final segment ends on the first pixel, which
// is already plotted.
void Dc::CosmeticPath(const std::vector<QPoint>& points, bool closed) {
    if (points.size() < 2)
        return;
    std::vector<QPoint> out;
    m_dashPhase = 0;
    for (size_t i = 1; i < points.size(); ++i)
        CosmeticSegment(points[i - 1], points[i], out);
    if (closed)
        CosmeticSegment(points.back(), points.front(), out);
    if (out.empty())
        return;
    QPen pen(ToQColor(m_pen.Colour()));
    pen.setWidth(1);
    pen.setCosmetic(true);
    m_painter->setPen(pen);
    m_painter->drawPoints(out.data(), static_cast<int>(out.size()));
}

// Draws nothing and returns the previous position. Restarting the phase here, and not in LineTo,
// makes a run of LineTo calls one continuous dashed line.
QPoint Dc::MoveTo(int x, int y) {
    QPoint old = m_pos;
    m_pos = QPoint(x, y);
    m_dashPhase = 0;
    return old;
}

void Dc::LineTo(int x, int y) {
    QPoint to(x, y);
    if (IsValid() && !m_pen.IsNull()) {
        if (m_pen.IsCosmetic()) {
            std::vector<QPoint> out;
            CosmeticSegment(m_pos, to, out);
            if (!out.empty()) {
                QPen pen(ToQColor(m_pen.Colour()));
                pen.setWidth(1);
                pen.setCosmetic(true);
                m_painter->setPen(pen);
                m_painter->drawPoints(out.data(), static_cast<int>(out.size()));
            }
        } else {
            ApplyQtPen(false);
            // Unlike the cosmetic branch, Qt's line includes its end point, with a round cap
            // there.
            m_painter->drawLine(m_pos, to);
        }
    }
    // The position moves even when nothing could be drawn, so later lines still start in the right
    // place.
    m_pos = to;
}

// Neither reads nor moves the current position. A cosmetic pen does leave the dash phase where the
// path ended, so a following LineTo continues from that phase unless MoveTo comes first.
void Dc::Polyline(const std::vector<QPoint>& points) {
    if (!IsValid() || points.size() < 2 || m_pen.IsNull())
        return;
    if (m_pen.IsCosmetic()) {
        CosmeticPath(points, false);
    } else {
        ApplyQtPen(false);
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawPolyline(points.data(), static_cast<int>(points.size()));
    }
}

void Dc::PolyBezier(const std::vector<QPoint>& points) {
    // One start point plus three for each curve: 4, 7 or 10 points are accepted, while 5 or 6 draw
    // nothing. Each curve begins at the end point of the one before it.
    if (!IsValid() || points.size() < 4 || (points.size() - 1) % 3 != 0 || m_pen.IsNull())
        return;
    // Through the pixel centres, so that the curve starts and ends on its end points' pixels.
    const QPointF half(0.5, 0.5);
    QPainterPath path(points[0] + half);
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i] + half, points[i + 1] + half, points[i + 2] + half);
    ApplyQtPen(false);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPath(path);
}

void Dc::SetPixel(int x, int y, COLORREF colour) {
    // A one-pixel fill leaves the painter's pen untouched.
    if (IsValid())
        m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(colour));
}

COLORREF Dc::GetPixel(int x, int y) const {
    // The failure value cannot be mistaken for a colour, because FromQRgb leaves the top byte at
    // 0.
    if (!m_image || !m_image->valid(x, y))
        return 0xFFFFFFFFu;
    return FromQRgb(m_image->pixel(x, y));
}

// ---- text

QSize Dc::GetTextExtent(const std::string& text) const {
    QFont font = m_font.IsNull() ? DefaultFont() : m_font.ToQFont();
    QFontMetrics fm(font, m_painter ? m_painter->device() : nullptr);
    return QSize(fm.horizontalAdvance(QString::fromUtf8(text.c_str())), fm.ascent() + fm.descent());
}

// Expects the caller to have set the painter's font to the one that fm measures. In opaque mode
// the background box spans the full line height, so short letters still cover what was beneath
// them.
void Dc::DrawOneLine(const QString& line, int x, int baseline, int width, const QFontMetrics& fm) {
    if (m_bkMode == OPAQUE && width > 0)
        m_painter->fillRect(QRect(x, baseline - fm.ascent(), width, fm.ascent() + fm.descent()),
                            ToQColor(m_bkColour));
    m_painter->setPen(ToQColor(m_textColour));
    m_painter->drawText(QPoint(x, baseline), line);
}

void Dc::TextOut(int x, int y, const std::string& text) {
    if (!IsValid() || text.empty())
        return;
    QFont font = m_font.IsNull() ? DefaultFont() : m_font.ToQFont();
    m_painter->setFont(font);
    QFontMetrics fm(font, m_painter->device());
    QString qs = QString::fromUtf8(text.c_str());
    int width = fm.horizontalAdvance(qs);
    int dx = 0;
    // In GDI the centre flag contains the right flag's bit, so it must be compared whole and
    // before it; otherwise centred text would be set to the right. The baseline and bottom flags
    // below overlap in the same way.
    if ((m_textAlign & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (m_textAlign & TA_RIGHT)
        dx = -width;
    // Offset from y to the baseline. With ascent 10, descent 3 and y 100, top alignment puts the
    // baseline at 110, bottom at 97 and baseline alignment at 100.
    int dy;
    if ((m_textAlign & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if (m_textAlign & TA_BOTTOM)
        dy = -fm.descent();
    else
        dy = fm.ascent();
    if (m_font.Escapement() != 0) {
        m_painter->save();
        // Moving the origin first makes the text turn about its reference point. Escapement is in
        // tenths of a degree counter-clockwise, while Qt turns clockwise, hence the sign: 900
        // becomes -90 and the text reads upwards.
        m_painter->translate(x, y);
        m_painter->rotate(-m_font.Escapement() / 10.0);
        DrawOneLine(qs, dx, dy, width, fm);
        m_painter->restore();
    } else {
        DrawOneLine(qs, x + dx, y + dy, width, fm);
    }
}

// Splits the text into lines, then either measures or draws them. Measuring changes rect and
// paints nothing; drawing leaves rect as it was. The result is a height in pixels.
int Dc::DrawText(const std::string& text, Rect& rect, unsigned format) {
    // Only the pointer is tested here, since measuring needs no active painter; the full check
    // comes before drawing.
    if (!m_painter)
        return 0;
    QFont font = m_font.IsNull() ? DefaultFont() : m_font.ToQFont();
    QFontMetrics fm(font, m_painter->device());
    QString qs = QString::fromUtf8(text.c_str());
    if (!(format & DT_NOPREFIX))
        qs = StripPrefix(qs);
    const bool single = format & DT_SINGLELINE;
    QStringList lines;
    if (single) {
        qs.remove(QLatin1Char('\r'));
        qs.remove(QLatin1Char('\n'));
        lines << qs;
    } else {
        qs.remove(QLatin1Char('\r'));
        const QStringList paragraphs = qs.split(QLatin1Char('\n'));
        for (const QString& para : paragraphs) {
            if (!(format & DT_WORDBREAK)) {
                lines << para;
                continue;
            }
            // Breaks only at blanks; a word wider than the rectangle keeps a line of its own.
            const QStringList words = para.split(QLatin1Char(' '));
            QString current;
            bool any = false;
            for (const QString& word : words) {
                // Measures the line as it would be with the next word. With words 30 wide, blanks
                // 5 and a rectangle of 70, two words make 65 and fit; a third would make 100, so
                // it starts a new line.
                QString trial = any ? current + QLatin1Char(' ') + word : word;
                if (any && fm.horizontalAdvance(trial) > rect.Width()) {
                    lines << current;
                    current = word;
                } else {
                    current = trial;
                }
                any = true;
            }
            // Adds the unfinished last line. An empty paragraph arrives as one empty word, so a
            // blank line keeps its height.
            lines << current;
        }
    }
    const int lineH = fm.ascent() + fm.descent();
    const int total = lineH * static_cast<int>(lines.size());
    // Right and bottom are set to fit the widest line and the sum of line heights, while left and
    // top stay fixed.
    if (format & DT_CALCRECT) {
        int maxW = 0;
        for (const QString& line : lines)
            maxW = std::max(maxW, fm.horizontalAdvance(line));
        rect.right = rect.left + maxW;
        rect.bottom = rect.top + total;
        return total;
    }
    if (!IsValid())
        return 0;
    int y = rect.top;
    bool offsetResult = false;
    // Vertical placement counts only for single-line text, and bottom wins over centre. The result
    // then runs from the rectangle's top to the text's bottom: with top 10, bottom 50 and line
    // height 16, centring gives y 22 and returns 28.
    if (single && (format & DT_BOTTOM)) {
        y = rect.bottom - lineH;
        offsetResult = true;
    } else if (single && (format & DT_VCENTER)) {
        y = rect.top + (rect.Height() - lineH) / 2;
        offsetResult = true;
    }
    // Confines the clip and font set below to this call.
    m_painter->save();
    if (!(format & DT_NOCLIP))
        m_painter->setClipRect(rect.ToQRect(),
                               m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painter->setFont(font);
    int lineTop = y;
    for (const QString& line : lines) {
        int w = fm.horizontalAdvance(line);
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (rect.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - w;
        DrawOneLine(line, x, lineTop + fm.ascent(), w, fm);
        lineTop += lineH;
    }
    m_painter->restore();
    return offsetResult ? y + lineH - rect.top : total;
}

// ---- blits

void Dc::BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy) {
    if (!IsValid() || w <= 0 || h <= 0 || src.isNull())
        return;
    // Parts of the source rectangle outside the image come out black. Dropping alpha makes the
    // pixels overwrite the target instead of blending with it.
    QImage part = src.copy(sx, sy, w, h).convertToFormat(QImage::Format_RGB32);
    m_painter->drawImage(QPoint(x, y), part);
}

void Dc::StretchBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy, int sw, int sh) {
    if (!IsValid() || w == 0 || h == 0 || sw <= 0 || sh <= 0 || src.isNull())
        return;
    QImage part = src.copy(sx, sy, sw, sh).convertToFormat(QImage::Format_RGB32);
    if (w < 0 || h < 0) {
        // A negative target size mirrors the picture and extends it left or up from the given
        // point: x 100 with w -40 is drawn flipped at 60, 40 wide. Negative source sizes are
        // refused above.
        part = part.mirrored(w < 0, h < 0);
        if (w < 0) {
            x += w;
            w = -w;
        }
        if (h < 0) {
            y += h;
            h = -h;
        }
    }
    m_painter->drawImage(QRect(x, y, w, h), part);
}

// Does not mirror: unlike StretchBlt, it draws nothing for a negative target size.
void Dc::TransparentBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy, int sw, int sh,
                        COLORREF key) {
    if (!IsValid() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || src.isNull())
        return;
    // Keyed out before it is stretched, edges unmixed from the key (ColourKey.h).
    const QImage part =
        KeyOut(src.copy(sx, sy, sw, sh), qRgb(GetRValue(key), GetGValue(key), GetBValue(key)));
    m_painter->drawImage(QRect(x, y, w, h), part);
}

} // namespace plat
