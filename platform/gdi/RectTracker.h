// A move-and-resize frame around a rectangle, as the page editor uses it: hit tests of its
// eight handles and its middle, drawing, and mouse-driven tracking (BeginTrack, TrackTo,
// EndTrack from the owner's mouse events). Every change goes through AdjustRect.
#pragma once

#include "platform/gdi/Dc.h"
#include "platform/gdi/Rect.h"

#include <QPoint>

namespace plat {

class RectTracker {
public:
    enum Style : unsigned {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum Hit : int {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    RectTracker() = default;
    RectTracker(const Rect& rect, unsigned style) : m_rect(rect), m_nStyle(style) {}
    virtual ~RectTracker() = default;

    int HitTest(const QPoint& point) const;
    void Draw(Dc& dc) const;
    // Called with the rectangle that tracking proposes; may change it.
    virtual void AdjustRect(int handle, Rect* rect) {
        (void)handle;
        (void)rect;
    }

    // Starts tracking at the point; returns the part hit (hitNothing starts nothing).
    int BeginTrack(const QPoint& point);
    // Moves the tracked part; true when the rectangle changed.
    bool TrackTo(const QPoint& point);
    void EndTrack() { m_trackHit = hitNothing; }
    bool IsTracking() const { return m_trackHit != hitNothing; }

    Rect m_rect;
    unsigned m_nStyle = 0;
    int m_nHandleSize = 7;

private:
    Rect HandleRect(int handle) const;

    int m_trackHit = hitNothing;
    QPoint m_trackStart;
    Rect m_trackOrigin;
};

} // namespace plat
