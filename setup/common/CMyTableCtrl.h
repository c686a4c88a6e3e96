// A tab control that shows one page per tab: a click on a tab or a keyboard selection switches the
// page shown and reports the change.
#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QTabBar;

class CMyTableCtrl : public QWidget {
    Q_OBJECT
public:
    enum class TabSide { Top, Bottom, Left, Right };

    explicit CMyTableCtrl(QWidget* parent = nullptr);
    ~CMyTableCtrl() override;

    int InsertTab(int index, const std::string& caption, int image = 0);
    void DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    // A selection made by the owner: no report; the owner shows the page itself.
    void SetCurSel(int index);
    std::string GetItemText(int index) const;
    // The rectangle of tab `index` in this control's coordinates.
    QRect GetItemRect(int index) const;
    void SetTabSide(TabSide side);
    TabSide Side() const { return m_side; }
    void SetImageList(const std::vector<QIcon>& images) { m_images = images; }
    void SetItemImage(int index, int image);
    QTabBar* TabBar() const { return m_bar; }

    // The owner's reset before it rebuilds the tabs.
    void ResetPages();
    const std::vector<QWidget*>& Pages() const { return m_pages; }
    int TabCount() const { return m_tabCount; }
    int ShownPage() const { return m_shownPage; }
    void SetShownPage(int index) { m_shownPage = index; }

    // Reported after every change of the selected tab, by mouse or keyboard.
    std::function<void()> onSelChange;
    // Asked before a click is processed; false swallows it (nothing changes, nothing reported).
    std::function<bool()> clickAllowed;

    // After the tab strip took a mouse click: shows the page of the focused tab.
    void OnLButtonDown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void PlaceBar();
    void ShowPageOf(int index);

    std::vector<QWidget*> m_pages;
    int m_tabCount = 0;
    int m_shownPage = 0;

private:
    QTabBar* m_bar;
    TabSide m_side = TabSide::Top;
    std::vector<QIcon> m_images;
    bool m_quiet = false;
};
