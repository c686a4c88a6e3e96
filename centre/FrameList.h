// One of the window's three lists (time, source, data): lines that come in blocks at the top
// and leave at the bottom, tens of thousands of them. The lines live in a deque of their own
// and only the rows in view are turned into text and painted, so a take of thousands of frames
// costs the same whatever the list holds. Its horizontal extent is its widest line plus 90
// pixels. One line can be chosen, by click or by keys.
#pragma once

#include <QAbstractScrollArea>

#include <deque>
#include <string>
#include <vector>

namespace centre {

class FrameList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit FrameList(bool scrollBars, QWidget* parent = nullptr);

    // `lines` top to bottom, above every line there is.
    void PushFront(std::vector<std::string>&& lines);
    void PopBack(int lines);
    void Clear();
    int count() const;
    std::string Line(int row) const;
    int CurrentRow() const { return m_current; } // -1: none

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int RowHeight() const;
    int RowsInView() const;
    int Width(const std::string& line);
    void SetCurrent(int row);
    void UpdateBars();

    std::deque<std::string> m_lines;
    std::vector<int> m_advances;
    bool m_measured;
    int m_widest = 0;
    int m_current = -1;
};

} // namespace centre
