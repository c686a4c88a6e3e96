// A GDI pen: style, width and colour. Width 0 or 1 is the one-pixel cosmetic pen; dash and dot
// styles apply to it only (wider pens draw solid, as GDI's do).
#pragma once

#include "platform/gdi/Colour.h"

namespace plat {

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;

class Pen {
public:
    Pen() = default;
    Pen(int style, int width, COLORREF colour) : m_style(style), m_width(width), m_colour(colour) {}
    void CreatePen(int style, int width, COLORREF colour) { *this = Pen(style, width, colour); }

    int Style() const { return m_style; }
    int Width() const { return m_width < 1 ? 1 : m_width; }
    COLORREF Colour() const { return m_colour; }
    bool IsNull() const { return m_style == PS_NULL; }
    bool IsCosmetic() const { return m_width <= 1; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_colour = RGB(0, 0, 0);
};

} // namespace plat
