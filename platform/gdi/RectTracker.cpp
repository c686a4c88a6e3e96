/*
 * Places, tests and draws the handles of a frame and moves its edges with the mouse. Hit testing
 * and drawing share HandleRect, so what is drawn is what can be grabbed. BeginTrack records the
 * hit part, the start point and the rectangle; TrackTo then derives each new rectangle from that
 * record.
 */
#include "platform/gdi/RectTracker.h"

namespace plat {

// The handle must be 0 to 7, as it indexes the table unchecked. For (10, 10, 110, 60) and size 7,
// handle 2 is (110, 60, 117, 67) outside or (103, 53, 110, 60) inside.
Rect RectTracker::HandleRect(int handle) const {
    Rect r = m_rect;
    r.Normalize();
    const int s = m_nHandleSize;
    const bool outside = m_nStyle & resizeOutside;
    // The handle's left/top corner for each edge position.
    auto xAt = [&](int which) { // 0 left, 1 centre, 2 right
        if (which == 0)
            return outside ? r.left - s : r.left;
        if (which == 2)
            return outside ? r.right : r.right - s;
        return r.left + (r.Width() - s) / 2;
    };
    auto yAt = [&](int which) {
        if (which == 0)
            return outside ? r.top - s : r.top;
        if (which == 2)
            return outside ? r.bottom : r.bottom - s;
        return r.top + (r.Height() - s) / 2;
    };
    // Column and row for each handle, in the order of the Hit values: four corners clockwise from
    // top left, then top, right, bottom, left. Reordering either one breaks the other.
    static const int pos[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
    int x = xAt(pos[handle][0]);
    int y = yAt(pos[handle][1]);
    return Rect(x, y, x + s, y + s);
}

int RectTracker::HitTest(const QPoint& point) const {
    if (m_nStyle & (resizeInside | resizeOutside)) {
        // The first match wins, so corners take precedence over edge handles where a small
        // rectangle makes them overlap.
        for (int h = 0; h < 8; ++h)
            if (HandleRect(h).Contains(point))
                return h;
    }
    Rect r = m_rect;
    r.Normalize();
    return r.Contains(point) ? hitMiddle : hitNothing;
}

void RectTracker::Draw(Dc& dc) const {
    Rect r = m_rect;
    r.Normalize();
    if (m_nStyle & (solidLine | dottedLine)) {
        // Dotted wins when both line styles are set.
        Pen old = dc.SelectPen(Pen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0)));
        Brush oldBrush = dc.SelectBrush(Brush::Hollow());
        dc.Rectangle(r);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(old);
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        for (int h = 0; h < 8; ++h)
            dc.FillSolidRect(HandleRect(h), RGB(0, 0, 0));
    }
}

int RectTracker::BeginTrack(const QPoint& point) {
    m_trackHit = HitTest(point);
    m_trackStart = point;
    m_trackOrigin = m_rect;
    return m_trackHit;
}

bool RectTracker::TrackTo(const QPoint& point) {
    if (m_trackHit == hitNothing)
        return false;
    // Measured from the start point, not the last one, so adjustments made by AdjustRect do not
    // build up over a drag.
    const int dx = point.x() - m_trackStart.x();
    const int dy = point.y() - m_trackStart.y();
    Rect r = m_trackOrigin;
    switch (m_trackHit) {
    case hitMiddle:
        r.Offset(dx, dy);
        break;
    case hitTopLeft:
        r.left += dx;
        r.top += dy;
        break;
    case hitTopRight:
        r.right += dx;
        r.top += dy;
        break;
    case hitBottomRight:
        r.right += dx;
        r.bottom += dy;
        break;
    case hitBottomLeft:
        r.left += dx;
        r.bottom += dy;
        break;
    case hitTop:
        r.top += dy;
        break;
    case hitRight:
        r.right += dx;
        break;
    case hitBottom:
        r.bottom += dy;
        break;
    case hitLeft:
        r.left += dx;
        break;
    default:
        break;
    }
    // Adjusted before the comparison, so a proposal that is put back to the current rectangle
    // reports no change.
    AdjustRect(m_trackHit, &r);
    if (r == m_rect)
        return false;
    m_rect = r;
    return true;
}

} // namespace plat
