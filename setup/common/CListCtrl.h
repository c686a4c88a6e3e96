// A report-view list: rows of texts under fixed-width columns, addressed by row and column, with
// the geometry queries that in-place editors need. Coordinates are those of the viewport.
#pragma once

#include "platform/ui/TextCodec.h"

#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

class CListCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CListCtrl(QWidget* parent = nullptr);

    int InsertColumn(int column, const std::string& caption, int width);
    int GetHeaderItemCount() const { return columnCount(); }
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width) { setColumnWidth(column, width); }
    // Narrows the columns in proportion where together they would run past the view (room
    // kept for a vertical scroll bar), so the last one shows without scrolling sideways.
    void FitColumnsToView();

    // Inserts a row at `row` (clamped to the count) with `text` in column 0; returns its index.
    // Cell texts are bytes (of files, replies and packets), shown by the list's text encoding; a
    // cell gives back the very bytes it was given.
    int InsertItem(int row, const std::string& text);
    void SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    // The encoding of the file the rows come from (UTF-8 where the bytes are valid UTF-8 unless
    // set otherwise); the cells keep their bytes and are shown anew.
    void SetTextEncoding(plat::TextEncoding encoding);
    plat::TextEncoding TextEncoding() const { return m_encoding; }
    int GetItemCount() const { return rowCount(); }
    void DeleteAllItems() { setRowCount(0); }

    // Whether the list shows its report view; other views hit-test whole items only.
    void SetReportView(bool on) { m_report = on; }
    bool IsReportView() const { return m_report; }

    int HitTest(const QPoint& point) const; // row under the point, -1 for none
    QRect GetItemBounds(int row) const;     // the whole row, scrolled as shown
    int GetTopIndex() const;
    int GetCountPerPage() const;
    QRect ClientRect() const { return viewport()->rect(); }
    void ScrollHorizontally(int dx);

    std::vector<int> SelectedRows() const;
    void SelectRow(int row);
    void ClearRowSelection();

    // A left or right click with its point, a double click with its point.
    std::function<void(const QPoint&, Qt::MouseButton)> onClick;
    std::function<void(const QPoint&)> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_report = true;
    plat::TextEncoding m_encoding = plat::TextEncoding::Utf8;
};
