// The drop-down list that CEditListCtrl opens over a cell of a combo column: Enter keeps the
// chosen item, Escape the old text; it ends whenever it loses the focus.
#pragma once

#include <QComboBox>

#include <string>
#include <vector>

class CEditListCtrl;

class CCellCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CCellCombo(CEditListCtrl* list);

    void Open(int row, int column, const std::vector<std::string>& items, const std::string& text,
              const QRect& rect);
    bool IsOpen() const { return m_row >= 0; }
    void Finish();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hidePopup() override;

private:
    CEditListCtrl* m_list;
    int m_row = -1;
    int m_column = -1;
    bool m_cancelled = false;
    std::string m_initialText;
    std::vector<std::string> m_items;
};
