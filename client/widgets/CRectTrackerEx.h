// The page editor's tracker: keeps the rectangle in order, between a minimum and a maximum
// size and, when asked, inside a bounding rectangle.
#pragma once

#include "platform/gdi/RectTracker.h"

#include <QPoint>

class QWidget;

class CRectTrackerEx : public plat::RectTracker {
public:
    CRectTrackerEx() = default;
    CRectTrackerEx(const plat::Rect& rect, unsigned style) : plat::RectTracker(rect, style) {}

    void AdjustRect(int handle, plat::Rect* rect) override;
    // Sets the cursor for the part under the pointer (window client coordinates); false, the
    // cursor unchanged, when no part is hit.
    bool SetHitCursor(QWidget* window);
    bool SetHitCursorAt(QWidget* window, const QPoint& clientPoint);

    bool m_bounded = false;
    plat::Rect m_bounds{0, 0, 100, 100};
    int m_minWidth = 5;
    int m_minHeight = 5;
    int m_maxWidth = 500;
    int m_maxHeight = 500;
};
