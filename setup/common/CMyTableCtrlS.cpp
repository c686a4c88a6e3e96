/*
 * Places pages beside their tabs: AddPage records a page, inserts its tab and calls LayoutPage,
 * which takes the rectangle from PageRect.
 */
#include "setup/common/CMyTableCtrlS.h"

void CMyTableCtrlS::AddPage(const std::string& caption, QWidget* page) {
    m_pages.push_back(page);
    // The tab must exist before LayoutPage runs, which measures tab 0; m_tabCount is raised last,
    // so here it is the new tab's index.
    InsertTab(m_tabCount, caption, 0);
    const int index = static_cast<int>(m_pages.size()) - 1;
    if (page)
        page->setParent(this);
    LayoutPage(index);
    if (page)
        page->setVisible(index == 0);
    ++m_tabCount;
}

QRect CMyTableCtrlS::PageRect(const QRect& c, const QRect& r, TabSide side) {
    // QRect's right() and bottom() are the last pixel; the control's edges lie one further.
    const int cRight = c.right() + 1, cBottom = c.bottom() + 1;
    const int rRight = r.right() + 1, rBottom = r.bottom() + 1;
    int x = c.left() + 2, y = c.top() + 2, w = 0, h = 0;
    switch (side) {
    case TabSide::Top:
        // A client of 200 x 100 at the origin with a 50 x 20 tab 0 gives x 2, y 22, w 195, h 75.
        y = rBottom + 2;
        w = cRight - x - 3;
        h = cBottom - y - 3;
        break;
    case TabSide::Bottom:
        w = cRight - x - 3;
        h = r.top() - y - 3;
        break;
    case TabSide::Left:
        x = rRight + 2;
        w = cRight - x - 3;
        h = cBottom - y - 3;
        break;
    case TabSide::Right:
        w = r.left() - x - 3;
        h = cBottom - y - 3;
        break;
    }
    return QRect(x, y, w, h);
}

void CMyTableCtrlS::LayoutPage(int index) {
    // A tab may have a null page; there is nothing to place then.
    if (index < 0 || index >= static_cast<int>(m_pages.size()) || !m_pages[index])
        return;
    m_pages[index]->setGeometry(PageRect(rect(), GetItemRect(0), Side()));
    m_pages[index]->update();
}
