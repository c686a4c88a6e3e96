// The data pages' layout: every child keeps the rectangle it had when the page was set up,
// multiplied by the page's new size over its size then.
#pragma once

#include <QRect>
#include <QWidget>

#include <utility>
#include <vector>

class ProportionalLayout {
public:
    // Takes the page's size and the rectangles of its direct children.
    void Record(QWidget& page);
    void Apply(QWidget& page) const;
    bool Recorded() const { return m_width > 0 && m_height > 0; }
    // Replaces a child's base rectangle (a page that moves a control itself).
    void SetBase(QWidget* child, const QRect& rect);
    // The page's size and a child's rectangle as recorded (an empty rectangle for a child it
    // does not know).
    QSize BaseSize() const { return QSize(m_width, m_height); }
    QRect Base(const QWidget* child) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::pair<QWidget*, QRect>> m_rects;
};
