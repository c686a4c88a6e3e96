// A GDI rectangle: left and top inside, right and bottom just outside.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <limits>
#include <utility>

namespace plat {

// Holds four edges, with right and bottom exclusive, so width is simply right minus left. Edges
// may be inverted: the rectangle then counts as empty and contains no point until Normalize swaps
// them. Offset, Inflate and the size methods compute in 64 bits and pass the result through Held,
// which clamps it to the int range.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    // Edges come from files people edit: a span wider than an int can hold is held to the int's
    // range instead of overflowing.
    constexpr int Width() const { return Span(left, right); }
    constexpr int Height() const { return Span(top, bottom); }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Contains(const QPoint& p) const { return Contains(p.x(), p.y()); }
    // Each edge is clamped by itself, so a rectangle pushed against the int limit loses size
    // instead of wrapping round.
    void Offset(int dx, int dy) {
        left = Held(std::int64_t{left} + dx);
        right = Held(std::int64_t{right} + dx);
        top = Held(std::int64_t{top} + dy);
        bottom = Held(std::int64_t{bottom} + dy);
    }
    // Negative amounts shrink the rectangle and may invert it; nothing here normalizes the result.
    void Inflate(int dx, int dy) {
        left = Held(std::int64_t{left} - dx);
        right = Held(std::int64_t{right} + dx);
        top = Held(std::int64_t{top} - dy);
        bottom = Held(std::int64_t{bottom} + dy);
    }
    void Normalize() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    // Adds the width to x because QRect::right() is the last column inside: x 10 with width 30
    // gives right 40, not 39.
    static Rect FromQRect(const QRect& r) {
        return Rect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
    }
    constexpr bool operator==(const Rect&) const = default;

    static constexpr int Held(std::int64_t v) {
        return v > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
               : v < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                     : static_cast<int>(v);
    }
    // Widens before subtracting: from -2000000000 to 2000000000 is 4000000000, which Held brings
    // down to 2147483647.
    static constexpr int Span(int from, int to) { return Held(std::int64_t{to} - from); }
};

} // namespace plat
