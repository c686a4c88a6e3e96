// The edit box that CEditListCtrl opens over a cell: it refuses characters outside its
// column's set, ends with Enter (keep) or Escape (undo), and ends whenever it loses the focus.
#pragma once

#include "platform/ui/TextCodec.h"

#include <QLineEdit>

#include <string>

class CEditListCtrl;

class CCellEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CCellEdit(CEditListCtrl* list);

    // `text` is the cell's bytes, shown and typed in `encoding`.
    void Open(int row, int column, const std::string& validChars, const std::string& text,
              plat::TextEncoding encoding, const QRect& rect);
    bool IsOpen() const { return m_row >= 0; }
    int Row() const { return m_row; }
    int Column() const { return m_column; }
    // Whether the character may be typed into this column.
    static bool Accepts(const std::string& validChars, const QString& typed);
    // Ends the edit now (keep the text unless cancelled).
    void Finish();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CEditListCtrl* m_list;
    int m_row = -1;
    int m_column = -1;
    bool m_cancelled = false;
    std::string m_validChars;
    std::string m_initialText;
};
