// A tab control whose pages are dialogs: each page is a modeless child dialog placed over the
// page area and shown when its tab is chosen.
#pragma once

#include <QColor>
#include <QWidget>

#include <string>
#include <vector>

class QTabBar;

namespace plat {
class Dialog;
}

class CPageSheet : public QWidget {
    Q_OBJECT
public:
    explicit CPageSheet(QWidget* parent = nullptr);

    // The caller keeps ownership of the dialog object; its window becomes a child of the sheet.
    bool AddPage(plat::Dialog* page, unsigned templateId);
    // -1 for an index beyond the pages; the index itself when it is on show already;
    // otherwise the page that was on show.
    int SetCurSel(int index);
    int GetCurSel() const { return m_current; }
    bool UseFullClientRect();
    int IsTabEnabled(int index) const;
    void SetTabEnabled(int index, bool enabled);
    // Size of one tab; 0 x 0 hides the tabs.
    void SetItemSize(const QSize& size);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    plat::Dialog* Page(int index) const;
    unsigned TemplateId(int index) const;
    QTabBar* TabBar() const { return m_tabs; }
    // Where a page goes: the whole client area, or the area below the tabs.
    QRect PageRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlacePages();
    void OnTabPressed(int index);
    void DrawTabs();
    void LayoutTabs();

    QTabBar* m_tabs;
    std::vector<plat::Dialog*> m_pages;
    std::vector<unsigned> m_templates;
    std::vector<std::string> m_titles;
    std::vector<int> m_enabled;
    int m_current = 0;
    bool m_fullClient = false;
    QSize m_itemSize;
    QColor m_background{227, 240, 243};
};
