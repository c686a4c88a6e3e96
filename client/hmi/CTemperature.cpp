/*
 * Draws a vertical tube gauge from back to front: background, frame, colour scale, marks with
 * labels, limit flags and last the pointer, which therefore covers a flag at the same height.
 * Positions come from the m_bar layout, and BarY turns a value into a height on it. The fonts
 * exist only between the create and delete calls in Draw, so text has to be drawn between them.
 */
#include "client/hmi/CTemperature.h"

#include "client/charts/GradientBitmap.h"
#include "client/hmi/ElementText.h"

#include <algorithm>

// The tip touches the tube's right edge at `y`, and `length` counts from the base of the tip. With
// right 100, heightUnit 8 and length 25, h is 4, the tip spans 100 to 104 and the flag ends at
// 129.
void CTemperature::DrawFlag(plat::Dc& dc, int y, double length, const plat::Brush& brush) const {
    const int right = m_bar.right;
    const int h = m_bar.heightUnit / 2;
    const int end = PixelOf(right + h + length);
    dc.SelectBrush(brush);
    dc.Polygon({{right + h, y - h}, {right, y}, {right + h, y + h}, {end, y + h}, {end, y - h}});
}

void CTemperature::Draw(plat::Dc& dc) {
    CreateElementFonts();
    DrawAlarmBackground(dc, m_clientRect);
    dc.SetBkMode(plat::TRANSPARENT);
    const BarLayout& b = m_bar;
    const plat::Pen frame(plat::PS_SOLID, 1, m_frameColor);

    dc.SelectPen(frame);
    dc.SelectBrush(plat::Brush(plat::RGB(255, 255, 255)));
    dc.Rectangle(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);

    // The tube: normal up to high alarm above the high limit, low alarm up to normal below it.
    const int yHigh = std::clamp(PixelOf(BarY(b, m_highLimit, m_minLimit, m_maxLimit)), b.top, b.bottom);
    // yHigh is held inside the tube, so neither of the two gradient parts can get a negative
    // height when the high limit lies off the scale.
    const int w = b.right - b.left;
    dc.BitBlt(b.left, b.top, w, yHigh - b.top,
              CreateGradientBitmap(m_highAlarmColor, m_normalColor, w, yHigh - b.top), 0, 0);
    dc.BitBlt(b.left, yHigh, w, b.bottom - yHigh,
              CreateGradientBitmap(m_normalColor, m_lowAlarmColor, w, b.bottom - yHigh), 0, 0);
    dc.SetTextColor(m_textColor);

    dc.SelectFont(m_smallFont);
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    dc.SelectPen(plat::Pen());
    dc.SelectBrush(plat::Brush(plat::RGB(255, 255, 255)));
    // Six steps give seven marks: a tube from 60 to 300 has them 40 apart. The lowest label is
    // raised by 10 instead of 5, which keeps it further above the tube's bottom.
    for (int i = 0; i <= 6; ++i) {
        const double y = b.bottom - i * (b.bottom - b.top) / 6.0;
        dc.Rectangle(b.left, PixelOf(y - 1), b.right, PixelOf(y + 1));
        dc.TextOut(b.left - 10, PixelOf(i == 0 ? y - 10 : y - 5), ScaleLabel(i, 6));
    }
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);

    dc.SelectPen(frame);
    const double flagLength = 2.5 * b.widthUnit;
    for (const auto& [limit, colour] :
         {std::pair{m_lowLimit, m_lowAlarmColor}, std::pair{m_highLimit, m_highAlarmColor}}) {
        const int y = PixelOf(BarY(b, limit, m_minLimit, m_maxLimit));
        DrawFlag(dc, y, flagLength, plat::Brush(colour));
        dc.Rectangle(b.left, y - 1, b.right, y + 2);
    }

    double position = 0;
    bool hollow = false;
    // Fills both variables; on false there is no pointer to draw.
    if (PointerPosition(position, hollow)) {
        const int y = PixelOf(BarY(b, position, m_minLimit, m_maxLimit));
        DrawFlag(dc, y, 5.0 * b.widthUnit,
                 hollow ? plat::Brush::Hollow() : plat::Brush(ValueColour(position)));
    }
    DeleteElementFonts();
}
