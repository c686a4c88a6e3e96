/*
 * Drives a three-page tab control with simulated mouse and key events and checks which page is
 * visible, how often the change is reported and where pages are placed. A selection goes from the
 * tab bar to the control, which swaps the pages and calls onSelChange; clickAllowed can stop a
 * click before any of that. The placement rule is also checked on its own, with fixed rectangles.
 */
#include "setup/common/CMyTableCtrlS.h"

#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Tabs : ::testing::Test {
    void SetUp() override {
        tabs.resize(600, 400);
        for (int i = 0; i < 3; ++i) {
            pages[i] = new QWidget;
            tabs.AddPage("Page " + std::to_string(i), pages[i]);
        }
        tabs.show();
        // Hooked up after the pages are added, so that changes counts just the selections a test
        // makes.
        tabs.onSelChange = [this] { ++changes; };
    }
    void Click(int tab) {
        QTest::mouseClick(tabs.TabBar(), Qt::LeftButton, Qt::NoModifier,
                          tabs.TabBar()->tabRect(tab).center());
    }
    CMyTableCtrlS tabs;
    QWidget* pages[3] = {};
    int changes = 0;
};

TEST_F(Tabs, TheFirstPageShowsAndAClickSwitches) {
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());
    EXPECT_EQ(tabs.TabCount(), 3);
    Click(2);
    EXPECT_EQ(tabs.ShownPage(), 2);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_EQ(changes, 1);
    Click(2); // the page already shown: nothing changes
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(pages[2]->isVisible());
}

TEST_F(Tabs, AKeyboardSelectionShowsItsPageAsAClickDoes) {
    tabs.TabBar()->setFocus();
    QTest::keyClick(tabs.TabBar(), Qt::Key_Right);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tabs.ShownPage(), 1);
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
}

TEST_F(Tabs, ARefusedClickChangesNothing) {
    tabs.clickAllowed = [] { return false; };
    Click(1);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(pages[0]->isVisible());
}

TEST(TabLayout, PagesSitTwoPixelsInsideAndEndThreeShort) {
    const QRect client(0, 0, 600, 400);
    const QRect tab0(2, 2, 80, 24); // bottom edge at 26
    using S = CMyTableCtrl::TabSide;
    // Top edge 2 + 24 + 2 = 28, width 600 - 2 - 3 = 595, height 400 - 28 - 3 = 369. For bottom
    // tabs the page ends before the strip instead: 370 - 2 - 3 = 365.
    EXPECT_EQ(CMyTableCtrlS::PageRect(client, tab0, S::Top), QRect(2, 28, 595, 369));
    EXPECT_EQ(CMyTableCtrlS::PageRect(client, QRect(2, 370, 80, 24), S::Bottom), QRect(2, 2, 595, 365));
    EXPECT_EQ(CMyTableCtrlS::PageRect(client, QRect(2, 2, 24, 80), S::Left), QRect(28, 2, 569, 395));
    EXPECT_EQ(CMyTableCtrlS::PageRect(client, QRect(574, 2, 24, 80), S::Right), QRect(2, 2, 569, 395));
}

TEST_F(Tabs, APageFillsTheDisplayArea) {
    // QRect::bottom() is the last row inside the rectangle, so the expected value adds 1 before
    // the gap of 2.
    const QRect tab0 = tabs.GetItemRect(0);
    EXPECT_EQ(pages[1]->geometry(),
              QRect(2, tab0.bottom() + 1 + 2, 600 - 2 - 3, 400 - (tab0.bottom() + 3) - 3));
}
} // namespace
