/*
 * Joins a tab strip to a row of pages, matched by index, of which the one at m_shownPage is on
 * view. A user's change of tab arrives through currentChanged, which swaps the pages and then
 * calls onSelChange. Changes made by the code set m_quiet meanwhile, so that they neither swap
 * pages nor notify. The strip is placed again after a tab is inserted, the side changes or the
 * control is resized.
 */
#include "setup/common/CMyTableCtrl.h"

#include <QMouseEvent>
#include <QTabBar>

namespace {
// The strip reports presses to the control after it has selected the pressed tab.
class ClickTabBar : public QTabBar {
public:
    explicit ClickTabBar(CMyTableCtrl* owner) : QTabBar(owner), m_owner(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // A refusal swallows the press before the strip sees it, so the selected tab and its page
        // stay as they are.
        if (m_owner->clickAllowed && !m_owner->clickAllowed()) {
            event->accept();
            return;
        }
        QTabBar::mousePressEvent(event);
        // Usually currentChanged has already swapped the page and this call finds nothing to do.
        // It matters after SetCurSel: pressing the tab that is already selected emits no signal,
        // and this brings its page up.
        if (event->button() == Qt::LeftButton)
            m_owner->OnLButtonDown();
    }

private:
    CMyTableCtrl* m_owner;
};
} // namespace

CMyTableCtrl::CMyTableCtrl(QWidget* parent) : QWidget(parent), m_bar(new ClickTabBar(this)) {
    m_bar->setExpanding(false);
    m_bar->setFocusPolicy(Qt::StrongFocus);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (m_quiet)
            return;
        // A key selects as a click does: the page shown always belongs to the selected tab.
        ShowPageOf(index);
        if (onSelChange)
            onSelChange();
    });
    PlaceBar();
}

CMyTableCtrl::~CMyTableCtrl() = default;

int CMyTableCtrl::InsertTab(int index, const std::string& caption, int image) {
    // Inserting the first tab makes it current and would otherwise be reported as a user's
    // selection.
    m_quiet = true;
    const int at = m_bar->insertTab(index, QString::fromUtf8(caption.c_str()));
    m_quiet = false;
    SetItemImage(at, image);
    PlaceBar();
    return at;
}

void CMyTableCtrl::DeleteAllItems() {
    // Removing the current tab selects another, so emptying the strip would otherwise run through
    // the pages.
    m_quiet = true;
    while (m_bar->count() > 0)
        m_bar->removeTab(0);
    m_quiet = false;
}

int CMyTableCtrl::GetItemCount() const {
    return m_bar->count();
}
int CMyTableCtrl::GetCurSel() const {
    return m_bar->currentIndex();
}

// Moves the selection only: the page on view stays and onSelChange is not called. An index out of
// range is ignored.
void CMyTableCtrl::SetCurSel(int index) {
    if (index < 0 || index >= m_bar->count())
        return;
    m_quiet = true;
    m_bar->setCurrentIndex(index);
    m_quiet = false;
}

std::string CMyTableCtrl::GetItemText(int index) const {
    return m_bar->tabText(index).toStdString();
}

QRect CMyTableCtrl::GetItemRect(int index) const {
    const QRect r = m_bar->tabRect(index);
    // Tab rectangles are relative to the strip and are shifted to the control's coordinates: with
    // the strip at y = 270, a tab at y = 0 is reported at 270.
    return r.isValid() ? r.translated(m_bar->pos()) : QRect();
}

void CMyTableCtrl::SetTabSide(TabSide side) {
    m_side = side;
    switch (side) {
    case TabSide::Top:
        m_bar->setShape(QTabBar::RoundedNorth);
        break;
    case TabSide::Bottom:
        m_bar->setShape(QTabBar::RoundedSouth);
        break;
    case TabSide::Left:
        m_bar->setShape(QTabBar::RoundedWest);
        break;
    case TabSide::Right:
        m_bar->setShape(QTabBar::RoundedEast);
        break;
    }
    // The shape changes the strip's size hint, so the placing must follow it.
    PlaceBar();
}

void CMyTableCtrl::SetItemImage(int index, int image) {
    if (index < 0 || index >= m_bar->count())
        return;
    // An image number outside the list sets an empty icon, which also clears an earlier one.
    m_bar->setTabIcon(index,
                      image >= 0 && image < static_cast<int>(m_images.size()) ? m_images[image] : QIcon());
}

void CMyTableCtrl::ResetPages() {
    m_pages.clear();
    m_tabCount = 0;
    // With the shown index back at 0, ShowPageOf(0) returns at once, so the first page added later
    // has to be made visible by other means.
    m_shownPage = 0;
    DeleteAllItems();
}

void CMyTableCtrl::OnLButtonDown() {
    ShowPageOf(m_bar->currentIndex());
}

void CMyTableCtrl::ShowPageOf(int focused) {
    if (focused == m_shownPage || focused < 0 || focused >= static_cast<int>(m_pages.size()))
        return;
    if (m_shownPage >= 0 && m_shownPage < static_cast<int>(m_pages.size()) && m_pages[m_shownPage])
        m_pages[m_shownPage]->hide();
    m_shownPage = focused;
    // A null entry is allowed: the former page is still hidden and the index still moves on.
    if (m_pages[focused])
        m_pages[focused]->show();
}

void CMyTableCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceBar();
}

// Along its edge the strip takes the control's full length, and across it the size hint: a hint of
// 30 in a control 300 high puts a bottom strip at y = 270.
void CMyTableCtrl::PlaceBar() {
    const QSize hint = m_bar->sizeHint();
    switch (m_side) {
    case TabSide::Top:
        m_bar->setGeometry(0, 0, width(), hint.height());
        break;
    case TabSide::Bottom:
        m_bar->setGeometry(0, height() - hint.height(), width(), hint.height());
        break;
    case TabSide::Left:
        m_bar->setGeometry(0, 0, hint.width(), height());
        break;
    case TabSide::Right:
        m_bar->setGeometry(width() - hint.width(), 0, hint.width(), height());
        break;
    }
}
