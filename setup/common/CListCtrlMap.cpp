/*
 * Keeps one program-wide set of nodes, each tying a list's address to an array of editors indexed
 * by column. Because that set is static, every CListCtrlMap object sees the same entries. The list
 * pointer serves purely as a key and is not dereferenced, so an entry should be removed before its
 * address can be reused.
 */
#include "setup/common/CListCtrlMap.h"

#include <array>
#include <list>

namespace {
struct Node {
    const CListCtrl* list;
    std::array<QWidget*, CListCtrlMap::MaxColumns> editors{};
};

// UI thread only, as every list control.
std::list<Node>& Nodes() {
    static std::list<Node> nodes;
    return nodes;
}

Node* FindNode(const CListCtrl* list) {
    for (Node& n : Nodes())
        if (n.list == list)
            return &n;
    return nullptr;
}
} // namespace

QWidget* CListCtrlMap::FindEditor(const CListCtrl* list, int column) {
    if (column < 0 || column >= MaxColumns)
        return nullptr;
    const Node* node = FindNode(list);
    return node ? node->editors[static_cast<std::size_t>(column)] : nullptr;
}

void CListCtrlMap::SetEditor(const CListCtrl* list, int column, QWidget* editor) {
    if (column < 0 || column >= MaxColumns)
        return;
    Node* node = FindNode(list);
    if (!node) {
        // The first editor set for a list creates its node, with all other slots null.
        Nodes().push_back(Node{list, {}});
        node = &Nodes().back();
    }
    node->editors[static_cast<std::size_t>(column)] = editor;
}

void CListCtrlMap::RemoveList(const CListCtrl* list) {
    // Forgets the editors of all columns at once; a list without a node is no error.
    Nodes().remove_if([list](const Node& n) { return n.list == list; });
}

bool CListCtrlMap::HasList(const CListCtrl* list) {
    return FindNode(list) != nullptr;
}
