// The tab sheet: pages added, switched, placed and refused.
#include "client/widgets/CPageSheet.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

// Each test builds a shown 400 x 300 sheet with three pages and then checks the selected index,
// the visible pages and their geometry together. The fixture keeps ownership of the pages although
// the sheet becomes their parent widget, so its destructor detaches them before either member is
// destroyed. The sheet has to be shown first, since a page counts as visible only when its parents
// are.
struct Sheet {
    CPageSheet sheet;
    std::vector<std::unique_ptr<plat::Dialog>> pages;
    Sheet() {
        sheet.resize(400, 300);
        sheet.show();
        for (unsigned id : {308u, 129u, 134u}) {
            pages.push_back(std::make_unique<plat::Dialog>());
            EXPECT_TRUE(sheet.AddPage(pages.back().get(), id));
        }
    }
    ~Sheet() {
        for (auto& p : pages)
            p->setParent(nullptr); // the caller owns the pages
    }
    std::vector<bool> Visible() const {
        std::vector<bool> v;
        for (auto& p : pages)
            v.push_back(p->isVisible());
        return v;
    }
};

} // namespace

TEST(PageSheet, OnlyTheFirstPageIsShownAfterAdding) {
    Sheet s;
    EXPECT_EQ(s.sheet.PageCount(), 3);
    EXPECT_EQ(s.Visible(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(s.sheet.TemplateId(1), 129u);
    EXPECT_EQ(s.sheet.IsTabEnabled(2), 1);
    EXPECT_EQ(s.pages[1]->parentWidget(), &s.sheet);
}

TEST(PageSheet, SetCurSelSwitchesAndRefuses) {
    Sheet s;
    struct Step {
        int index, result, current;
        std::vector<bool> visible;
    };
    // SetCurSel returns the index selected before the call, or -1 when it refuses. With three
    // pages, 3 and -1 are refused and change nothing; going from 0 to 2 returns 0, and selecting 2
    // again returns 2.
    for (const Step& step : {Step{0, 0, 0, {true, false, false}}, Step{3, -1, 0, {true, false, false}},
                             Step{-1, -1, 0, {true, false, false}}, Step{2, 0, 2, {false, false, true}},
                             Step{2, 2, 2, {false, false, true}}, Step{1, 2, 1, {false, true, false}}}) {
        EXPECT_EQ(s.sheet.SetCurSel(step.index), step.result) << step.index;
        EXPECT_EQ(s.sheet.GetCurSel(), step.current);
        EXPECT_EQ(s.Visible(), step.visible) << step.index;
    }
    EXPECT_EQ(s.sheet.TabBar()->currentIndex(), 1);
}

TEST(PageSheet, PagesFollowTheClientAreaOrSitBelowTheTabs) {
    Sheet s;
    // tabRect is relative to the tab bar, so the bar's top is added. QRect's bottom is the last
    // row inside it, hence the + 1.
    const int tabBottom = s.sheet.TabBar()->geometry().top() + s.sheet.TabBar()->tabRect(0).bottom() + 1;
    // The page is inset by 2 at the left and top and by 3 at the right and bottom, which makes it
    // 395 wide.
    EXPECT_EQ(s.pages[0]->geometry(), QRect(2, tabBottom + 2, 400 - 2 - 3, 300 - tabBottom - 5));
    EXPECT_TRUE(s.sheet.UseFullClientRect());
    for (auto& p : s.pages)
        EXPECT_EQ(p->geometry(), QRect(0, 0, 400, 300));
    // Hidden pages must follow the resize too, so that switching to one later needs no new layout.
    s.sheet.resize(640, 480);
    for (auto& p : s.pages)
        EXPECT_EQ(p->geometry(), QRect(0, 0, 640, 480));
    s.sheet.SetItemSize(QSize(0, 0));
    EXPECT_FALSE(s.sheet.TabBar()->isVisible());
}

TEST(PageSheet, ClickingATabShowsItsPageUnlessDisabled) {
    Sheet s;
    QTabBar* tabs = s.sheet.TabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(s.sheet.GetCurSel(), 2);
    EXPECT_EQ(s.Visible(), (std::vector<bool>{false, false, true}));
    s.sheet.SetTabEnabled(1, false);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // Any events still queued by the click are handled before the selection is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.sheet.GetCurSel(), 2);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(s.Visible(), (std::vector<bool>{false, false, true}));
}
