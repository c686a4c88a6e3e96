#include "centre/window/FrameList.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace centre {

namespace {
constexpr int TextMargin = 3; // left of each line, as a list item's text stands
} // namespace

FrameList::FrameList(bool scrollBars, const Rows& rows, QWidget* parent)
    : QAbstractScrollArea(parent), m_rows(rows), m_measured(scrollBars) {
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

void FrameList::Advances() {
    // A line's width from the advances of its characters, looked up in a table made once for
    // the font: shaping every line of ten thousand frames a second would take the whole thread.
    // Plain lines are drawn at these same advances, so what is drawn is what was measured.
    if (!m_advances.empty())
        return;
    const QFontMetrics metrics(font());
    m_advances.resize(256);
    for (int c = 0; c < 256; ++c)
        m_advances[static_cast<std::size_t>(c)] =
            c >= 0x20 && c < 0x7F ? metrics.horizontalAdvance(QChar(c)) : metrics.maxWidth();
    m_glyphs.assign(256, 0);
    m_rawFont = QRawFont::fromFont(font());
    for (int c = 0x20; m_rawFont.isValid() && c < 0x7F; ++c) {
        const QList<quint32> glyph = m_rawFont.glyphIndexesForString(QString(QChar(c)));
        if (glyph.size() == 1)
            m_glyphs[static_cast<std::size_t>(c)] = glyph[0];
    }
}

int FrameList::Width(std::string_view line) {
    Advances();
    int width = 0;
    for (char c : line)
        width += m_advances[static_cast<unsigned char>(c)];
    return width;
}

std::size_t FrameList::Reaching(std::string_view line, int pixels) {
    Advances();
    // A few characters more than the table says, for what shaping moves.
    constexpr std::size_t Spare = 8;
    int width = 0;
    std::size_t i = 0;
    while (i < line.size() && width <= pixels)
        width += m_advances[static_cast<unsigned char>(line[i++])];
    return std::min(line.size(), i + Spare);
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

void FrameList::Grew(int lines, int widest) {
    if (lines <= 0)
        return;
    if (m_measured)
        m_widest = std::max(m_widest, widest);
    // The chosen line stays chosen as the lines above it grow; the view keeps its top row.
    if (m_current >= 0)
        m_current += lines;
    UpdateBars();
    viewport()->update();
}

void FrameList::Shrank(int lines) {
    if (lines <= 0)
        return;
    if (m_current >= count())
        m_current = -1;
    UpdateBars();
    viewport()->update();
}

void FrameList::Cleared() {
    m_widest = 0;
    m_current = -1;
    UpdateBars();
    viewport()->update();
}

void FrameList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = RowHeight();
    const int top = verticalScrollBar()->value();
    const int left = TextMargin - horizontalScrollBar()->value();
    const int width = std::max(viewport()->width(), m_widest + 90);
    const int right = horizontalScrollBar()->value() + viewport()->width();
    const QPalette& colours = palette();
    const QFontMetrics metrics(font());
    // Drawn at a baseline, not laid out in a box: a line of a list needs no line breaking.
    const int baseline = (height - metrics.height()) / 2 + metrics.ascent();
    const int rows = count();
    for (int row = top, y = 0; row < rows && y < viewport()->height(); ++row, y += height) {
        const std::string whole = Line(row);
        const std::string_view line(whole.data(), Reaching(whole, right));
        const QRect rect(left - TextMargin, y, width, height);
        const bool chosen = row == m_current;
        if (chosen)
            painter.fillRect(rect, colours.brush(QPalette::Highlight));
        // Half the rows are the blank lines between frames: nothing to shape or draw.
        if (line.find_first_not_of(' ') == std::string_view::npos)
            continue;
        painter.setPen(colours.color(chosen ? QPalette::HighlightedText : QPalette::Text));
        if (!DrawPlain(painter, QPointF(left, y + baseline), line))
            painter.drawText(QPoint(left, y + baseline),
                             QString::fromUtf8(line.data(), static_cast<int>(line.size())));
    }
}

bool FrameList::DrawPlain(QPainter& painter, QPointF baseline, std::string_view line) {
    Advances();
    m_runGlyphs.resize(static_cast<qsizetype>(line.size()));
    m_runPositions.resize(static_cast<qsizetype>(line.size()));
    qreal x = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (m_glyphs[c] == 0)
            return false;
        m_runGlyphs[static_cast<qsizetype>(i)] = m_glyphs[c];
        m_runPositions[static_cast<qsizetype>(i)] = QPointF(x, 0);
        x += m_advances[c];
    }
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(m_runGlyphs);
    run.setPositions(m_runPositions);
    painter.drawGlyphRun(baseline, run);
    return true;
}

void FrameList::changeEvent(QEvent* event) {
    // A new font: new advances and glyphs.
    if (event->type() == QEvent::FontChange)
        m_advances.clear();
    QAbstractScrollArea::changeEvent(event);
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
