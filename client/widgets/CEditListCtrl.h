// A report list whose cells are edited in place: a click on a cell of the focused row opens an
// edit box or a drop-down list over it, and leaving the editor writes the text back. Columns
// may be read-only, combo columns, or restricted to a set of characters.
#pragma once

#include "platform/ui/TextCodec.h"

#include <QTableWidget>

#include <set>
#include <string>
#include <vector>

class CCellEdit;
class CCellCombo;
namespace plat {
class Window;
}

// The end-of-edit notification: the cell and the text written into it.
struct CellEditResult {
    int row = -1;
    int column = -1;
    std::string text;
};

class CEditListCtrl : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kMaxColumns = 100;

    explicit CEditListCtrl(QWidget* parent = nullptr);
    ~CEditListCtrl() override;

    // A left-aligned column; returns its index.
    int InsertColumn(int column, const std::string& heading, int width);
    int ColumnCount() const { return m_columnCount; }
    void MarkColumnReadOnly(int column = 0);
    void MarkComboColumn(int column);
    bool IsReadOnlyColumn(int column) const { return m_readOnly.count(column) != 0; }
    bool IsComboColumn(int column) const { return m_combo.count(column) != 0; }
    // The characters a column's edit box accepts; empty accepts all. Column -1 sets all.
    void SetValidChars(int column, const std::string& chars);
    std::string ValidChars(int column) const;
    // The list's label-editing style: without it no cell opens an editor.
    void SetLabelEditing(bool on) { m_labelEditing = on; }
    bool LabelEditing() const { return m_labelEditing; }

    // Rows and cells, as the list control offers them. Cell texts are bytes, shown by the list's
    // text encoding (that of the file they come from); an unchanged cell gives its bytes back.
    int InsertItem(int row, const std::string& text);
    void SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    int GetItemCount() const { return rowCount(); }
    void SetTextEncoding(plat::TextEncoding encoding);
    plat::TextEncoding TextEncoding() const { return m_encoding; }
    // What a cell's text is typed in: the encoding its bytes are shown in.
    plat::TextEncoding CellEncoding(int row, int column) const;
    void DeleteAllItems() { setRowCount(0); }

    // The cell under a point of the viewport; false when there is none.
    bool HitCell(const QPoint& point, int& row, int& column) const;
    // The rectangle (viewport coordinates) of a cell after scrolling its column into view.
    QRect PlaceEditor(int row, int column);

    bool IsEditing() const;
    CCellEdit* CellEdit() const { return m_edit; }
    CCellCombo* CellCombo() const { return m_comboEditor; }
    // The editors report the end of an edit here; the text goes into the cell.
    void EndLabelEdit(const CellEditResult& result);
    // An editor lost the focus to a mouse click.
    void EditEndedByClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OpenEditor(int row, int column, const std::string& text);
    void OpenCombo(int row, int column, const std::string& text);
    void OnScroll();
    // The window the list reports to: its nearest plat::Window ancestor.
    plat::Window* ParentWindow() const;

    std::set<int> m_combo;
    std::set<int> m_readOnly;
    std::vector<std::string> m_validChars;
    int m_columnCount = 0;
    bool m_labelEditing = false;
    plat::TextEncoding m_encoding = plat::TextEncoding::Utf8;
    bool m_placing = false;
    bool m_editEndedByClick = false;
    CCellEdit* m_edit = nullptr;
    CCellCombo* m_comboEditor = nullptr;
};
