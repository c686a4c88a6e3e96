/*
 * Paints the gauge from back to front: alarm background, framed white bar, three colour bands,
 * scale, rail and marker. The alarm limits and the marker position go through BarY with the same
 * minimum and maximum, so bands and marker agree in height. The element fonts are made at the
 * start and deleted at the end, so text has to be drawn between those two calls.
 */
#include "client/hmi/CGraduate.h"

#include "client/hmi/ElementText.h"

void CGraduate::Draw(plat::Dc& dc) {
    CreateElementFonts();
    DrawAlarmBackground(dc, m_clientRect);
    dc.SetBkMode(plat::TRANSPARENT);
    const BarLayout& b = m_bar;
    const plat::Brush white(plat::RGB(255, 255, 255));

    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_frameColor));
    dc.SelectBrush(white);
    dc.Rectangle(b.left, b.top, b.right, b.bottom);

    const int yHigh = PixelOf(BarY(b, m_highLimit, m_minLimit, m_maxLimit));
    const int yLow = PixelOf(BarY(b, m_lowLimit, m_minLimit, m_maxLimit));
    // Rectangle leaves out its bottom edge, so the normal band needs yLow + 1 to take in row yLow;
    // drawn last, it wins that row from the low band.
    const struct {
        plat::Rect rect;
        plat::COLORREF colour;
    } bands[] = {{plat::Rect(b.left, b.top, b.right, yHigh), m_highAlarmColor},
                 {plat::Rect(b.left, yLow, b.right, b.bottom), m_lowAlarmColor},
                 {plat::Rect(b.left, yHigh, b.right, yLow + 1), m_normalColor}};
    for (const auto& band : bands) {
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, band.colour));
        dc.SelectBrush(plat::Brush(band.colour));
        dc.Rectangle(band.rect);
    }

    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_textColor));
    dc.SelectBrush(white);
    dc.SelectFont(m_smallFont);
    dc.SetTextColor(m_textColor);
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    for (int i = 0; i <= 6; ++i) {
        // With top 20 and bottom 140, i = 1 lies at y = 120: its bar runs from 119 to 121 and its
        // label starts at 115.
        const double y = b.bottom - i * (b.bottom - b.top) / 6.0;
        dc.Rectangle(b.left, PixelOf(y - 1), b.right, PixelOf(y + 1));
        dc.TextOut(b.left - 10, PixelOf(y - 5), ScaleLabel(i, 6));
    }
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    dc.Rectangle(b.right + 10, b.top - 5, b.right + 15, b.bottom + 5);

    double position = 0;
    bool hollow = false;
    if (PointerPosition(position, hollow)) {
        const int y = PixelOf(BarY(b, position, m_minLimit, m_maxLimit));
        // The marker widens to the right and ends where the rail begins. A bar 50 wide with
        // heightUnit 6 gives steps at left + 15 and left + 20 and half heights of 3 and 4.
        const int q = (b.right - b.left) / 5;
        const int xa = b.left + 10 + q / 2, xb = b.left + 10 + q;
        const int h = b.heightUnit / 2, g = 2 * b.heightUnit / 3;
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_frameColor));
        dc.SelectBrush(hollow ? plat::Brush::Hollow() : plat::Brush(plat::RGB(94, 0, 94)));
        dc.Polygon({{b.left + 10, y - h},
                    {xa, y - h},
                    {xb, y - g},
                    {b.right + 10, y - g},
                    {b.right + 10, y + g},
                    {xb, y + g},
                    {xa, y + h},
                    {b.left + 10, y + h}});
    }
    DeleteElementFonts();
}
