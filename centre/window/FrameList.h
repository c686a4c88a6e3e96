// One of the window's three lists (time, source, data): lines that come in blocks at the top
// and leave at the bottom, tens of thousands of them. The list only shows: its lines are kept
// elsewhere (Rows), and only the rows in view are asked for and painted, so a take of thousands
// of frames costs the same whatever the list holds. Its horizontal extent is its widest line
// plus 90 pixels. One line can be chosen, by click or by keys.
#pragma once

#include <QAbstractScrollArea>
#include <QRawFont>

#include <string>
#include <string_view>
#include <vector>

namespace centre {

class FrameList : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Where a list's lines are kept; row 0 is the top line.
    class Rows {
    public:
        virtual int Count() const = 0;
        virtual std::string Line(int row) const = 0;

    protected:
        ~Rows() = default;
    };

    // `scrollBars`: both bars, and the lines are measured for the sideways extent.
    FrameList(bool scrollBars, const Rows& rows, QWidget* parent = nullptr);

    // What the rows did, told after it: `lines` came above every line there was, `widest` the
    // widest of them (Width); `lines` left at the bottom; all of them left.
    void Grew(int lines, int widest);
    void Shrank(int lines);
    void Cleared();
    // A line's width in pixels in the list's font.
    int Width(std::string_view line);

    int count() const { return m_rows.Count(); }
    std::string Line(int row) const { return m_rows.Line(row); }
    int CurrentRow() const { return m_current; } // -1: none

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    int RowHeight() const;
    int RowsInView() const;
    void Advances();
    // How much of `line` reaches `pixels` from its start: what lies past the view is not drawn.
    std::size_t Reaching(std::string_view line, int pixels);
    // Draws a line of printable ASCII glyph by glyph from tables made once for the font, with
    // no shaping; false for any other line, which is drawn as text.
    bool DrawPlain(QPainter& painter, QPointF baseline, std::string_view line);
    void SetCurrent(int row);
    void UpdateBars();

    const Rows& m_rows;
    std::vector<int> m_advances;
    QRawFont m_rawFont;
    std::vector<quint32> m_glyphs; // by byte, made with m_advances; 0: none
    QList<quint32> m_runGlyphs;    // a line's, kept for their room
    QList<QPointF> m_runPositions;
    bool m_measured;
    int m_widest = 0;
    int m_current = -1;
};

} // namespace centre
