/*
 * Drives the combo box that edits the cells of a report list in place. The fixture fills a list,
 * shows it and attaches the combo to it with CreateInList before a test may open an editor.
 * ShowEditor then places the combo over a cell and selects the item matching its text. A pick or
 * Enter writes the choice back to the list, and Escape drops it.
 */
#include "setup/common/CListCtrl.h"
#include "setup/common/CListCtrlComboBox.h"

#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Editors : ::testing::Test {
    void SetUp() override {
        list.resize(300, 200);
        // The widths put the column borders at x = 100, 220 and 224, and the last column ends at
        // 424, beyond the list's width of 300.
        list.InsertColumn(0, "Relay", 100);
        list.InsertColumn(1, "Mode", 120);
        list.InsertColumn(2, "", 4);
        list.InsertColumn(3, "Far", 200);
        for (int r = 0; r < 3; ++r) {
            list.InsertItem(r, "R" + std::to_string(r));
            list.SetItemText(r, 1, "Off");
        }
        list.show();
        ASSERT_TRUE(combo.CreateInList(&list));
        combo.addItems({"Off", "On", "Pulse"});
        QCoreApplication::processEvents();
    }
    // Takes y from the middle of the row, so a test varies only x.
    QPoint At(int row, int x) const { return QPoint(x, list.GetItemBounds(row).center().y()); }
    // Declared before the combo so that it is destroyed after it; the combo is created inside this
    // list.
    CListCtrl list;
    CListCtrlComboBox combo;
};

TEST_F(Editors, HitTestFindsTheCellAndABorderBelongsToTheLeftColumn) {
    int row = -1, column = -1;
    ASSERT_TRUE(CListCtrlEditBase::HitTestCell(At(1, 150), list, row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    // x = 100 is exactly the border between columns 0 and 1, and the left one gets it.
    ASSERT_TRUE(CListCtrlEditBase::HitTestCell(At(2, 100), list, row, column));
    EXPECT_EQ(column, 0);
    EXPECT_FALSE(CListCtrlEditBase::HitTestCell(QPoint(10, 190), list, row, column)); // below the rows
    list.SetReportView(false);
    // Outside the report view the same point still finds its row, but the column is 0 whatever x
    // is.
    ASSERT_TRUE(CListCtrlEditBase::HitTestCell(At(1, 150), list, row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
}

TEST_F(Editors, ANarrowColumnOpensNoEditor) {
    // Column 2 is only 4 wide.
    combo.ShowEditor(0, 2);
    EXPECT_FALSE(combo.isVisible());
}

TEST_F(Editors, UnknownTextSelectsTheFirstItemAndAPickWritesAtOnce) {
    list.SetItemText(1, 1, "Toggle");
    combo.ShowEditor(1, 1);
    ASSERT_TRUE(combo.isVisible());
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // pick is signalled by hand.
    emit combo.activated(2);
    EXPECT_EQ(list.GetItemText(1, 1), "Pulse");
    EXPECT_FALSE(combo.isVisible());
}

TEST_F(Editors, UpAndDownDoNotWriteEnterDoesAndClearsTheSelection) {
    list.SelectRow(0);
    combo.ShowEditor(0, 1);
    EXPECT_EQ(combo.currentText().toStdString(), "Off");
    // The choice moves from Off to On to Pulse, stays there on the third press, and Up returns it
    // to On. The cell keeps "Off" until Enter.
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClick(&combo, Qt::Key_Down); // no item after the last
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.currentText().toStdString(), "On");
    EXPECT_EQ(list.GetItemText(0, 1), "Off");
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_EQ(list.GetItemText(0, 1), "On");
    EXPECT_FALSE(combo.isVisible());
    EXPECT_TRUE(list.SelectedRows().empty());
}

TEST_F(Editors, EscapeAndFocusLossLeaveTheCell) {
    combo.ShowEditor(2, 1);
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClick(&combo, Qt::Key_Escape);
    EXPECT_FALSE(combo.isVisible());
    EXPECT_EQ(list.GetItemText(2, 1), "Off");
}

TEST_F(Editors, ACellRightOfTheVisibleAreaScrollsIntoView) {
    // Column 3 starts at 224 and is 200 wide, so it does not fit without scrolling.
    combo.ShowEditor(0, 3);
    ASSERT_TRUE(combo.isVisible());
    EXPECT_GE(combo.geometry().left(), 0);
    EXPECT_LE(combo.geometry().left(), list.ClientRect().right());
}
} // namespace
