// A GDI brush: a solid colour, or the hollow brush that fills nothing.
#pragma once

#include "platform/gdi/Colour.h"

namespace plat {

class Brush {
public:
    Brush() = default;
    explicit Brush(COLORREF colour) : m_colour(colour), m_hollow(false) {}
    static Brush Hollow() {
        Brush b;
        b.m_hollow = true;
        return b;
    }
    void CreateSolidBrush(COLORREF colour) { *this = Brush(colour); }

    COLORREF Colour() const { return m_colour; }
    bool IsHollow() const { return m_hollow; }

private:
    COLORREF m_colour = RGB(255, 255, 255);
    bool m_hollow = false;
};

} // namespace plat
