// One of the window's three lists (time, source, data): lines that come in blocks at the top
// and leave at the bottom, tens of thousands of them, so the lines live in a deque of their
// own and are turned into text for the screen only when the view paints them. As the data
// list of the original, its horizontal extent is its widest line plus 90 pixels.
#pragma once

#include <QListView>

#include <string>
#include <vector>

namespace centre {

class FrameList : public QListView {
    Q_OBJECT
public:
    explicit FrameList(bool scrollBars, QWidget* parent = nullptr);

    // `lines` top to bottom, above every line there is.
    void PushFront(std::vector<std::string>&& lines);
    void PopBack(int lines);
    void Clear();
    int count() const;
    std::string Line(int row) const;

private:
    class Lines;
    Lines* m_lines;
};

} // namespace centre
