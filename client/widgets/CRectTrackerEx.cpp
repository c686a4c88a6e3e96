/*
 * Limits a tracked rectangle in size and position, and turns the tracker's hit test into a cursor
 * shape. SetHitCursor only converts the pointer position to window coordinates and leaves the
 * choice to SetHitCursorAt.
 */
#include "client/widgets/CRectTrackerEx.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>

void CRectTrackerEx::AdjustRect(int handle, plat::Rect* rect) {
    (void)handle;
    if (!rect)
        return;
    plat::Rect& r = *rect;
    // The width and height tests below need left <= right and top <= bottom. They correct the size
    // by moving the right and bottom edges, so the top left corner stays put.
    r.Normalize();
    if (r.Width() < m_minWidth)
        r.right = r.left + m_minWidth;
    if (r.Height() < m_minHeight)
        r.bottom = r.top + m_minHeight;
    if (r.Width() > m_maxWidth)
        r.right = r.left + m_maxWidth;
    if (r.Height() > m_maxHeight)
        r.bottom = r.top + m_maxHeight;
    if (m_bounded) {
        r.left = std::max(r.left, m_bounds.left);
        r.right = std::max(r.right, m_bounds.left + m_minWidth);
        // Near the far edge the minimum size wins over the position: with bounds 0 to 100 and a
        // minimum of 5, 98 to 110 becomes 95 to 100. The bounds must themselves be at least the
        // minimum size.
        if (m_bounds.right < r.left + m_minWidth)
            r.left = m_bounds.right - m_minWidth;
        r.right = std::min(r.right, m_bounds.right);
        r.top = std::max(r.top, m_bounds.top);
        r.bottom = std::max(r.bottom, m_bounds.top + m_minHeight);
        if (m_bounds.bottom < r.top + m_minHeight)
            r.top = m_bounds.bottom - m_minHeight;
        r.bottom = std::min(r.bottom, m_bounds.bottom);
    }
}

bool CRectTrackerEx::SetHitCursor(QWidget* window) {
    if (!window)
        return false;
    return SetHitCursorAt(window, window->mapFromGlobal(QCursor::pos()));
}

bool CRectTrackerEx::SetHitCursorAt(QWidget* window, const QPoint& clientPoint) {
    if (!window)
        return false;
    Qt::CursorShape shape;
    switch (HitTest(clientPoint)) {
    case hitTopLeft:
    case hitBottomRight:
        shape = Qt::SizeFDiagCursor;
        break;
    case hitTopRight:
    case hitBottomLeft:
        shape = Qt::SizeBDiagCursor;
        break;
    case hitTop:
    case hitBottom:
        shape = Qt::SizeVerCursor;
        break;
    case hitRight:
    case hitLeft:
        shape = Qt::SizeHorCursor;
        break;
    case hitMiddle:
        shape = Qt::SizeAllCursor;
        break;
    default:
        return false;
    }
    window->setCursor(shape);
    return true;
}
