// The tab control of the device pages: it keeps the page of every tab and lays each out inside
// the display area.
#pragma once

#include "setup/common/CMyTableCtrl.h"

class CMyTableCtrlS : public CMyTableCtrl {
    Q_OBJECT
public:
    explicit CMyTableCtrlS(QWidget* parent = nullptr) : CMyTableCtrl(parent) {}

    // The page becomes a child of the control; the first page shows, the others hide.
    void AddPage(const std::string& caption, QWidget* page);
    void LayoutPage(int index);
    // Where a page goes, from the client rectangle and the rectangle of tab 0.
    static QRect PageRect(const QRect& client, const QRect& tab0, TabSide side);
};
