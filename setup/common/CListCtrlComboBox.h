// A drop-down list shown over one cell of a report list; the chosen item goes into the cell.
// The page fills the items before it shows the editor.
#pragma once

#include "setup/common/CListCtrlEditBase.h"

#include <QComboBox>

class CListCtrlComboBox : public QComboBox, public CListCtrlEditBase {
    Q_OBJECT
public:
    CListCtrlComboBox();
    ~CListCtrlComboBox() override;

    // Creates the editor as a hidden child of the list; false when there is no list.
    bool CreateInList(CListCtrl* list);

    void CommitEdit() override;
    void ShowEditor(int row, int column) override;
    bool HandleEditorMessage(QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hidePopup() override;

private:
    void OnPicked();
    bool m_picked = false;
};
