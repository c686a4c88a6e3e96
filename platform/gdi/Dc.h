// A device context over QPainter with GDI's rules: rectangles and ellipses exclude their right
// and bottom edges, LineTo leaves out its last pixel, arcs and pies run counter-clockwise from
// the first radial point to the second, text is drawn with GDI's alignment flags and an opaque
// or transparent background. Off-screen bitmaps are QImages.
#pragma once

#include "platform/gdi/Brush.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rect.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <memory>
#include <string>
#include <vector>

namespace plat {

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// TextOut alignment.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;

// DrawText formats.
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// An off-screen bitmap as CreateCompatibleBitmap makes it: black, no alpha.
QImage CreateCompatibleBitmap(int width, int height);

class Dc {
public:
    // Paints on the device (a QImage, a widget inside its paint event) with a painter of its own.
    explicit Dc(QPaintDevice* device);
    // Paints through a painter the caller owns (a paintEvent's painter).
    explicit Dc(QPainter& painter);
    ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    QPainter& Painter() { return *m_painter; }
    bool IsValid() const { return m_painter && m_painter->isActive(); }

    // ---- objects and state; each Select returns what was selected before
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Font SelectFont(const Font& font);
    const Pen& CurrentPen() const { return m_pen; }
    const Brush& CurrentBrush() const { return m_brush; }
    const Font& CurrentFont() const { return m_font; }
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);
    unsigned SetTextAlign(unsigned align);
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF GetBkColor() const { return m_bkColour; }
    int GetBkMode() const { return m_bkMode; }

    void IntersectClipRect(const Rect& rect);
    // The clip region becomes the polygon, filled by the alternate (even-odd) rule, as a region
    // made with CreatePolygonRgn and selected with SelectClipRgn.
    void SelectClipPolygon(const std::vector<QPoint>& points);
    void ResetClip();

    // ---- filled areas
    void FillRect(const Rect& rect, const Brush& brush);
    void FillSolidRect(const Rect& rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
        FillSolidRect(Rect(x, y, x + cx, y + cy), colour);
    }
    // One-pixel border in the brush's colour, inside the rectangle.
    void FrameRect(const Rect& rect, const Brush& brush);
    // Top row exactly `top`; row y gets top + (bottom - top) * (y - rect.top) / height, so the
    // last row comes within one step of `bottom`, as GDI's vertical gradient does.
    void GradientFillV(const Rect& rect, COLORREF top, COLORREF bottom);

    // ---- shapes: outlined with the pen, filled with the brush
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const Rect& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    void Ellipse(int l, int t, int r, int b);
    void Ellipse(const Rect& rect) { Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    // Corners rounded by an ellipse of ellipseWidth x ellipseHeight, as GDI's RoundRect.
    void RoundRect(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight);
    void RoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight) {
        RoundRect(rect.left, rect.top, rect.right, rect.bottom, ellipseWidth, ellipseHeight);
    }
    void Polygon(const std::vector<QPoint>& points);
    void Polygon(const QPoint* points, int count);
    // Counter-clockwise from the direction of (x1, y1) to that of (x2, y2), seen from the
    // centre of the bounding rectangle; the same direction twice gives the whole ellipse.
    void Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2);

    // ---- lines
    QPoint MoveTo(int x, int y);
    QPoint MoveTo(const QPoint& p) { return MoveTo(p.x(), p.y()); }
    void LineTo(int x, int y);
    void LineTo(const QPoint& p) { LineTo(p.x(), p.y()); }
    QPoint CurrentPosition() const { return m_pos; }
    void Polyline(const std::vector<QPoint>& points);
    // Cubic Bezier curves with the pen: the first point, then three points (two control
    // points and an end point) per curve; a count that is not 3n + 1 draws nothing.
    void PolyBezier(const std::vector<QPoint>& points);
    void SetPixel(int x, int y, COLORREF colour);
    // Only on a Dc over a QImage; other devices answer 0xFFFFFFFF (CLR_INVALID).
    COLORREF GetPixel(int x, int y) const;

    // ---- text (UTF-8)
    void TextOut(int x, int y, const std::string& text);
    // Returns the height of the text; with DT_VCENTER or DT_BOTTOM the offset from rect.top to
    // the bottom of the text. DT_CALCRECT measures only and sets rect.right and rect.bottom.
    int DrawText(const std::string& text, Rect& rect, unsigned format);
    int DrawText(const std::string& text, const Rect& rect, unsigned format) {
        Rect r = rect;
        return DrawText(text, r, format);
    }
    QSize GetTextExtent(const std::string& text) const;

    // ---- blits (source pixels copied as they are; no alpha blending)
    void BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy);
    void StretchBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy, int sw, int sh);
    // Pixels of the key colour are left out.
    void TransparentBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy, int sw, int sh,
                        COLORREF key);

private:
    void Init();
    void ApplyQtPen(bool forOutline);
    void ApplyQtBrush();
    // One-pixel pen lines with GDI's end rule and dash patterns; the pattern runs on across
    // consecutive segments.
    void CosmeticSegment(QPoint from, QPoint to, std::vector<QPoint>& out);
    void CosmeticPath(const std::vector<QPoint>& points, bool closed);
    void DrawOneLine(const QString& line, int x, int baseline, int width, const QFontMetrics& fm);
    int ArcAngle16(double cx, double cy, double rx, double ry, int x, int y) const;
    void ArcOrPie(int l, int t, int r, int b, int x1, int y1, int x2, int y2, bool pie);

    std::unique_ptr<QPainter> m_own;
    QPainter* m_painter = nullptr;
    QImage* m_image = nullptr;
    Pen m_pen;
    Brush m_brush;
    Font m_font;
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_bkColour = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    unsigned m_textAlign = TA_LEFT | TA_TOP;
    QPoint m_pos;
    int m_dashPhase = 0;
};

} // namespace plat
