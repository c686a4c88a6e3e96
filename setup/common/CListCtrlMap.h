// Which editor serves which column of which list: the registry that moving between cells with
// Tab and Enter consults.
#pragma once

class CListCtrl;
class QWidget;

class CListCtrlMap {
public:
    virtual ~CListCtrlMap() = default;

    static constexpr int MaxColumns = 256;

    // Null for a column above 255, a list without a node or an empty slot.
    static QWidget* FindEditor(const CListCtrl* list, int column);
    static void SetEditor(const CListCtrl* list, int column, QWidget* editor);
    static void RemoveList(const CListCtrl* list);
    static bool HasList(const CListCtrl* list);
};
