#include "centre/FrameList.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace centre {

namespace {
constexpr int TextMargin = 3; // left of each line, as a list item's text stands
} // namespace

FrameList::FrameList(bool scrollBars, QWidget* parent) : QAbstractScrollArea(parent), m_measured(scrollBars) {
    const Qt::ScrollBarPolicy policy = scrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    UpdateBars();
}

int FrameList::RowHeight() const {
    return QFontMetrics(font()).height() + 2;
}

int FrameList::RowsInView() const {
    return std::max(1, viewport()->height() / RowHeight());
}

int FrameList::Width(const std::string& line) {
    // A line's width from the advances of its characters, looked up in a table made once for
    // the font: shaping every line of ten thousand frames a second would take the whole thread.
    if (m_advances.empty()) {
        const QFontMetrics metrics(font());
        m_advances.resize(256);
        for (int c = 0; c < 256; ++c)
            m_advances[static_cast<std::size_t>(c)] =
                c >= 0x20 && c < 0x7F ? metrics.horizontalAdvance(QChar(c)) : metrics.maxWidth();
    }
    int width = 0;
    for (char c : line)
        width += m_advances[static_cast<unsigned char>(c)];
    return width;
}

void FrameList::UpdateBars() {
    const int rows = count();
    const int inView = RowsInView();
    QScrollBar* vertical = verticalScrollBar();
    // The bar counts rows: its value is the top row, as a list scrolled by items.
    vertical->setRange(0, std::max(0, rows - inView));
    vertical->setPageStep(inView);
    QScrollBar* horizontal = horizontalScrollBar();
    const int extent = m_measured && rows > 0 ? m_widest + 90 : 0;
    horizontal->setRange(0, std::max(0, extent - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth()));
}

void FrameList::PushFront(std::vector<std::string>&& lines) {
    if (lines.empty())
        return;
    if (m_measured)
        for (const std::string& line : lines)
            m_widest = std::max(m_widest, Width(line));
    m_lines.insert(m_lines.begin(), std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
    // The chosen line stays chosen as the lines above it grow; the view keeps its top row.
    if (m_current >= 0)
        m_current += static_cast<int>(lines.size());
    UpdateBars();
    viewport()->update();
}

void FrameList::PopBack(int lines) {
    lines = std::min(lines, count());
    if (lines <= 0)
        return;
    m_lines.erase(m_lines.end() - lines, m_lines.end());
    if (m_current >= count())
        m_current = -1;
    UpdateBars();
    viewport()->update();
}

void FrameList::Clear() {
    m_lines.clear();
    m_widest = 0;
    m_current = -1;
    UpdateBars();
    viewport()->update();
}

int FrameList::count() const {
    return static_cast<int>(m_lines.size());
}

std::string FrameList::Line(int row) const {
    return m_lines[static_cast<std::size_t>(row)];
}

void FrameList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = RowHeight();
    const int top = verticalScrollBar()->value();
    const int left = TextMargin - horizontalScrollBar()->value();
    const int width = std::max(viewport()->width(), m_widest + 90);
    const QPalette& colours = palette();
    for (int row = top, y = 0; row < count() && y < viewport()->height(); ++row, y += height) {
        const std::string& line = m_lines[static_cast<std::size_t>(row)];
        const QRect rect(left - TextMargin, y, width, height);
        const bool chosen = row == m_current;
        if (chosen)
            painter.fillRect(rect, colours.brush(QPalette::Highlight));
        painter.setPen(colours.color(chosen ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(rect.adjusted(TextMargin, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromUtf8(line.data(), static_cast<int>(line.size())));
    }
}

void FrameList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
}

void FrameList::scrollContentsBy(int, int) {
    viewport()->update();
}

void FrameList::SetCurrent(int row) {
    if (count() == 0)
        return;
    m_current = std::clamp(row, 0, count() - 1);
    QScrollBar* bar = verticalScrollBar();
    if (m_current < bar->value())
        bar->setValue(m_current);
    else if (m_current >= bar->value() + RowsInView())
        bar->setValue(m_current - RowsInView() + 1);
    viewport()->update();
}

void FrameList::mousePressEvent(QMouseEvent* event) {
    const int row = verticalScrollBar()->value() + static_cast<int>(event->position().y()) / RowHeight();
    if (row < count())
        SetCurrent(row);
    event->accept();
}

void FrameList::keyPressEvent(QKeyEvent* event) {
    const int page = RowsInView();
    switch (event->key()) {
    case Qt::Key_Up:
        SetCurrent(m_current - 1);
        break;
    case Qt::Key_Down:
        SetCurrent(m_current + 1);
        break;
    case Qt::Key_PageUp:
        SetCurrent(m_current - page);
        break;
    case Qt::Key_PageDown:
        SetCurrent(m_current + page);
        break;
    case Qt::Key_Home:
        SetCurrent(0);
        break;
    case Qt::Key_End:
        SetCurrent(count() - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

} // namespace centre
