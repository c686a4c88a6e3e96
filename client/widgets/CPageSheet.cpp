/*
 * Keeps child dialogs under a row of tabs and shows one of them at a time. The page, template,
 * title and enabled vectors run in parallel, so one index means the same page in each, and
 * m_current names the page on show. Geometry flows one way: LayoutTabs places the tab row,
 * PageRect measures it, and the pages are placed by the result, so the tabs must be laid out
 * first. Clicks arrive through OnTabPressed, changes from code through SetCurSel, and the event
 * filter takes over the painting of the tabs.
 */
#include "client/widgets/CPageSheet.h"

#include "platform/ui/Window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>

CPageSheet::CPageSheet(QWidget* parent) : QWidget(parent), m_tabs(new QTabBar(this)) {
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->installEventFilter(this);
    connect(m_tabs, &QTabBar::tabBarClicked, this, &CPageSheet::OnTabPressed);
    LayoutTabs();
}

plat::Dialog* CPageSheet::Page(int index) const {
    return index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

unsigned CPageSheet::TemplateId(int index) const {
    return index >= 0 && index < PageCount() ? m_templates[static_cast<size_t>(index)] : 0;
}

bool CPageSheet::AddPage(plat::Dialog* page, unsigned templateId) {
    if (!page)
        return false;
    m_pages.push_back(page);
    m_templates.push_back(templateId);
    m_titles.emplace_back();
    page->Create(this);
    {
        // Inserting the first tab changes the bar's current index; blocking its signals keeps
        // listeners from seeing that as a selection.
        QSignalBlocker block(m_tabs);
        m_tabs->insertTab(PageCount() - 1, QString());
        m_tabs->setCurrentIndex(m_current);
    }
    // The first page brings the tab row into view, which moves the page area down, so this must
    // precede PageRect.
    LayoutTabs();
    page->setGeometry(PageRect());
    // Only the first page starts visible, in step with m_current, which is still 0 then.
    page->setVisible(PageCount() == 1);
    m_enabled.push_back(1);
    return true;
}

int CPageSheet::SetCurSel(int index) {
    if (index < 0 || index >= PageCount())
        return -1;
    if (index == m_current)
        return index;
    const int previous = m_current;
    if (auto* old = Page(m_current))
        old->hide();
    m_current = index;
    Page(index)->show();
    QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(index);
    return previous;
}

bool CPageSheet::UseFullClientRect() {
    m_fullClient = true;
    PlacePages();
    return true;
}

int CPageSheet::IsTabEnabled(int index) const {
    return index >= 0 && index < PageCount() ? m_enabled[static_cast<size_t>(index)] : 0;
}

// The flag governs clicks and drawing; SetCurSel does not look at it, and disabling the page on
// show does not hide it.
void CPageSheet::SetTabEnabled(int index, bool enabled) {
    if (index >= 0 && index < PageCount()) {
        m_enabled[static_cast<size_t>(index)] = enabled ? 1 : 0;
        m_tabs->update();
    }
}

void CPageSheet::SetItemSize(const QSize& size) {
    m_itemSize = size;
    LayoutTabs();
    PlacePages();
}

void CPageSheet::LayoutTabs() {
    // An unset size (-1 x -1) is not valid and falls back to the size hint; 0 x 0 is valid but
    // empty and hides the row.
    const bool hidden = m_itemSize.isValid() && m_itemSize.isEmpty();
    m_tabs->setVisible(!hidden && !m_pages.empty());
    if (hidden)
        return;
    int h = m_itemSize.isValid() ? m_itemSize.height() : m_tabs->sizeHint().height();
    m_tabs->setGeometry(0, 0, width(), std::max(h, 1));
}

QRect CPageSheet::PageRect() const {
    const QRect client = rect();
    if (m_fullClient)
        return client;
    int tabBottom = 0; // a hidden tab row takes no room
    // isHidden gives the row's own state even before the sheet is on screen, when isVisible would
    // still be false.
    if (!m_tabs->isHidden() && m_tabs->count() > 0)
        tabBottom = m_tabs->geometry().top() + m_tabs->tabRect(0).bottom() + 1;
    const int x = client.left() + 2;
    const int y = tabBottom + 2;
    // For a 300 x 200 client and tabs 20 high this gives x 2, y 22, width 295 and height 175,
    // leaving 3 pixels free at the right and bottom.
    return QRect(x, y, client.left() + client.width() - x - 3,
                 client.top() + client.height() - tabBottom - 5);
}

void CPageSheet::PlacePages() {
    const QRect r = PageRect();
    for (auto* page : m_pages)
        page->setGeometry(r);
}

void CPageSheet::OnTabPressed(int index) {
    if (index < 0 || index >= PageCount())
        return;
    if (!IsTabEnabled(index)) {
        // The tab bar moves its selection after this signal; put it back afterwards.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QSignalBlocker block(m_tabs);
                m_tabs->setCurrentIndex(m_current);
            },
            Qt::QueuedConnection);
        return;
    }
    for (int i = 0; i < PageCount(); ++i)
        Page(i)->setVisible(i == index);
    m_current = index;
}

void CPageSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutTabs();
    PlacePages();
}

void CPageSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
}

bool CPageSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabs && event->type() == QEvent::Paint) {
        // Returning true stops the bar's own painting, which would otherwise draw over this.
        DrawTabs();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CPageSheet::DrawTabs() {
    QPainter p(m_tabs);
    const QPalette& pal = m_tabs->palette();
    constexpr int kEdge = 2;
    for (int i = 0; i < m_tabs->count(); ++i) {
        QRect r = m_tabs->tabRect(i);
        r.setTop(r.top() + kEdge);
        p.fillRect(r, pal.color(QPalette::Button));
        const QString title = QString::fromStdString(
            i < static_cast<int>(m_titles.size()) ? m_titles[static_cast<size_t>(i)] : std::string());
        if (IsTabEnabled(i)) {
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(r, Qt::AlignCenter, title);
        } else {
            // A disabled title is drawn twice, the second time one pixel up and left, for an
            // engraved look.
            p.setPen(pal.color(QPalette::Highlight));
            p.drawText(r, Qt::AlignCenter, title);
            p.setPen(pal.color(QPalette::Disabled, QPalette::Text));
            p.drawText(r.translated(-1, -1), Qt::AlignCenter, title);
        }
    }
}
