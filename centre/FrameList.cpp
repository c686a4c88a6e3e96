#include "centre/FrameList.h"

#include <QAbstractListModel>
#include <QFontMetrics>

#include <algorithm>
#include <deque>

namespace centre {

class FrameList::Lines : public QAbstractListModel {
public:
    explicit Lines(QListView* view) : QAbstractListModel(view), m_view(view) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(m_lines.size()))
            return {};
        if (role == Qt::DisplayRole) {
            const std::string& line = m_lines[static_cast<std::size_t>(index.row())];
            return QString::fromUtf8(line.data(), static_cast<int>(line.size()));
        }
        // Every line is as high as the others and the view takes the first one's size for all:
        // its width is the widest line's, so the list scrolls sideways as far as that one.
        if (role == Qt::SizeHintRole && index.row() == 0)
            return QSize(m_widest + 90, QFontMetrics(m_view->font()).height() + 2);
        return {};
    }

    void PushFront(std::vector<std::string>&& lines) {
        if (lines.empty())
            return;
        if (m_measured)
            for (const std::string& line : lines)
                m_widest = std::max(m_widest, Width(line));
        beginInsertRows(QModelIndex(), 0, static_cast<int>(lines.size()) - 1);
        m_lines.insert(m_lines.begin(), std::make_move_iterator(lines.begin()),
                       std::make_move_iterator(lines.end()));
        endInsertRows();
        // Row 0 carries the size of every row.
        emit dataChanged(index(0), index(0), {Qt::SizeHintRole});
    }
    void PopBack(int count) {
        count = std::min(count, static_cast<int>(m_lines.size()));
        if (count <= 0)
            return;
        const int size = static_cast<int>(m_lines.size());
        beginRemoveRows(QModelIndex(), size - count, size - 1);
        m_lines.erase(m_lines.end() - count, m_lines.end());
        endRemoveRows();
    }
    void Clear() {
        beginResetModel();
        m_lines.clear();
        m_widest = 0;
        endResetModel();
    }
    const std::string& Line(int row) const { return m_lines[static_cast<std::size_t>(row)]; }
    void SetMeasured(bool on) { m_measured = on; }

private:
    // A line's width from the advances of its characters, looked up in a table made once for
    // the font: shaping every line of ten thousand frames a second would take the whole thread.
    int Width(const std::string& line) {
        if (m_advances.empty()) {
            const QFontMetrics metrics(m_view->font());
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

    QListView* m_view;
    std::deque<std::string> m_lines;
    std::vector<int> m_advances;
    bool m_measured = false;
    int m_widest = 0;
};

FrameList::FrameList(bool scrollBars, QWidget* parent) : QListView(parent), m_lines(new Lines(this)) {
    setModel(m_lines);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    const Qt::ScrollBarPolicy policy = scrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
    // Only a list that scrolls sideways needs to know how wide its lines are.
    m_lines->SetMeasured(scrollBars);
}

void FrameList::PushFront(std::vector<std::string>&& lines) {
    m_lines->PushFront(std::move(lines));
}

void FrameList::PopBack(int lines) {
    m_lines->PopBack(lines);
}

void FrameList::Clear() {
    m_lines->Clear();
}

int FrameList::count() const {
    return m_lines->rowCount();
}

std::string FrameList::Line(int row) const {
    return m_lines->Line(row);
}

} // namespace centre
