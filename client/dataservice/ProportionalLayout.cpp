/*
 * Scales from the rectangles taken by Record, not from the current ones, so rounding does not
 * build up over repeated resizes. Record has to run before Apply has any effect.
 */
#include "client/dataservice/ProportionalLayout.h"

void ProportionalLayout::Record(QWidget& page) {
    m_width = page.width();
    m_height = page.height();
    m_rects.clear();
    // Plain pointers are kept, so these children must outlive the record or be recorded anew.
    for (QWidget* child : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        m_rects.emplace_back(child, child->geometry());
}

void ProportionalLayout::SetBase(QWidget* child, const QRect& rect) {
    for (auto& [widget, base] : m_rects)
        if (widget == child)
            base = rect;
}

QRect ProportionalLayout::Base(const QWidget* child) const {
    for (const auto& [widget, base] : m_rects)
        if (widget == child)
            return base;
    return {};
}

void ProportionalLayout::Apply(QWidget& page) const {
    if (!Recorded())
        return;
    const float sx = static_cast<float>(page.width()) / static_cast<float>(m_width);
    const float sy = static_cast<float>(page.height()) / static_cast<float>(m_height);
    for (const auto& [widget, rect] : m_rects) {
        const int left = static_cast<int>(static_cast<float>(rect.left()) * sx);
        const int top = static_cast<int>(static_cast<float>(rect.top()) * sy);
        // QRect::right() is left + width - 1, hence the + 1. Scaling edges keeps touching
        // neighbours touching: left 10, width 5 at 1.5 gives edges 15 and 22, width 7.
        const int right = static_cast<int>(static_cast<float>(rect.right() + 1) * sx);
        const int bottom = static_cast<int>(static_cast<float>(rect.bottom() + 1) * sy);
        widget->setGeometry(left, top, right - left, bottom - top);
    }
}
