// The editable list control driven with the mouse and keyboard: which clicks open an editor,
// how an edit ends (Enter, Escape, a click elsewhere, scrolling), the allowed characters of a
// column, and the combo column with the items its parent offers.
#include "client/records/ClientMessages.h"
#include "client/widgets/CCellCombo.h"
#include "client/widgets/CCellEdit.h"
#include "client/widgets/CEditListCtrl.h"
#include "platform/ui/Window.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kListId = 1174;

// The list's parent window: records the end-of-edit reports and offers combo items.
class Host : public plat::Window {
public:
    // Sets up the three kinds of column the tests need: 0 is read-only, 1 opens an edit box and 2
    // opens a combo box.
    Host() {
        resize(400, 300);
        list = AddControl(kListId, new CEditListCtrl, QRect(10, 10, 300, 150));
        list->InsertColumn(0, "Channel No.", 80);
        list->InsertColumn(1, "Channel Name", 120);
        list->InsertColumn(2, "Kind", 120);
        list->MarkColumnReadOnly(0);
        list->MarkComboColumn(2);
        // Without this switch no click opens an editor, whatever the column marks say.
        list->SetLabelEditing(true);
        // Twenty rows are more than a list 150 pixels high can show, which gives the scrolling
        // test a range to move in.
        for (int r = 0; r < 20; ++r) {
            // Pads to two digits: row 8 gives "A09" and row 9 gives "A10". A row's text is
            // therefore one ahead of its index, so row 2 holds "A03".
            const std::string code = "A" + std::string(r < 9 ? "0" : "") + std::to_string(r + 1);
            list->InsertItem(r, code);
            list->SetItemText(r, 1, code);
            list->SetItemText(r, 2, "Low");
        }
        OnMessage(WM_COMBOLIST_EDITED, [this](plat::WPARAM id, plat::LPARAM result) -> plat::LRESULT {
            // The message carries a pointer to the result. The struct is copied here, so the
            // checks do not depend on how long the list keeps it.
            edited.push_back(*reinterpret_cast<const CellEditResult*>(result));
            editedIds.push_back(static_cast<int>(id));
            return 0;
        });
        OnMessage(WM_COMBOLIST_ITEMS, [](plat::WPARAM column, plat::LPARAM items) -> plat::LRESULT {
            // The list passes a pointer to its own vector for the parent to fill; for other
            // columns it is left untouched.
            if (column == 2)
                *reinterpret_cast<std::vector<std::string>*>(items) = {"Low", "High", "Off"};
            return 0;
        });
    }
    CEditListCtrl* list;
    std::vector<CellEditResult> edited;
    std::vector<int> editedIds;
};

class EditListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = std::make_unique<Host>();
        m_host->show();
        m_host->activateWindow();
        // Simulated keys need an active window with focus. A failed ASSERT in SetUp keeps the test
        // body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_host.get()));
    }
    CEditListCtrl& List() { return *m_host->list; }
    // visualRect gives viewport coordinates, which is why the clicks are sent to the viewport and
    // not to the list widget.
    QPoint CellCentre(int row, int column) {
        return List().visualRect(List().model()->index(row, column)).center();
    }
    void ClickCell(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(List().viewport(), Qt::LeftButton, mods, CellCentre(row, column));
    }
    // The tests assert IsEditing before they use this pointer, because they do not check it for
    // null.
    CCellEdit* Editor() { return List().CellEdit(); }

    std::unique_ptr<Host> m_host;
};

TEST_F(EditListTest, ClickOnANameCellOpensTheEditBoxWithTheCellText) {
    ClickCell(2, 1);
    ASSERT_TRUE(List().IsEditing());
    EXPECT_EQ(Editor()->text().toStdString(), "A03");
    EXPECT_EQ(Editor()->selectedText().toStdString(), "A03"); // all selected: typing replaces it
    QTest::keyClicks(Editor(), "Flow");
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(List().GetItemText(2, 1), "Flow");
    // One edit must give exactly one report, even though Enter also closes the box and takes the
    // focus from it.
    ASSERT_EQ(m_host->edited.size(), 1u);
    EXPECT_EQ(m_host->edited[0].row, 2);
    EXPECT_EQ(m_host->edited[0].column, 1);
    EXPECT_EQ(m_host->edited[0].text, "Flow");
    EXPECT_EQ(m_host->editedIds[0], kListId);
}

// The typed text is thrown away, so the cell shows what it held before the click.
TEST_F(EditListTest, EscapeKeepsTheOldText) {
    ClickCell(1, 1);
    ASSERT_TRUE(List().IsEditing());
    QTest::keyClicks(Editor(), "Pressure");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(List().GetItemText(1, 1), "A02");
}

TEST_F(EditListTest, ReadOnlyCellsAndModifierClicksOpenNothing) {
    ClickCell(3, 0);
    EXPECT_FALSE(List().IsEditing());
    // The click still selects the row; it is just the editor that is held back.
    EXPECT_EQ(List().currentRow(), 3);
    ClickCell(5, 1, Qt::ControlModifier);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(List().currentRow(), 5); // only the selection moved
    ClickCell(6, 1, Qt::ShiftModifier);
    EXPECT_FALSE(List().IsEditing());
}

TEST_F(EditListTest, AClickBesideTheCellsChangesNothing) {
    // Selects row 1 through the read-only column, which gives a known selection without opening an
    // editor.
    ClickCell(1, 0);
    ASSERT_EQ(List().currentRow(), 1);
    // Right of the last column: no cell there.
    const QRect last = List().visualRect(List().model()->index(1, 2));
    QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(last.right() + 20, last.center().y()));
    EXPECT_EQ(List().currentRow(), 1);
    EXPECT_FALSE(List().IsEditing());
}

TEST_F(EditListTest, AClickElsewhereEndsTheEditKeepingTheTextAndOpensNoNewEditor) {
    ClickCell(0, 1);
    ASSERT_TRUE(List().IsEditing());
    QTest::keyClicks(Editor(), "Level");
    // This click is spent on ending the edit of row 0. Row 4 needs a second click before its
    // editor opens, with "A05" in it.
    ClickCell(4, 1);
    EXPECT_EQ(List().GetItemText(0, 1), "Level");
    EXPECT_FALSE(List().IsEditing());
    ClickCell(4, 1);
    ASSERT_TRUE(List().IsEditing());
    EXPECT_EQ(Editor()->text().toStdString(), "A05");
}

TEST_F(EditListTest, ScrollingEndsTheEditKeepingTheText) {
    ClickCell(0, 1);
    ASSERT_TRUE(List().IsEditing());
    QTest::keyClicks(Editor(), "Temp");
    // Moves row 0 out of view. The open editor must not stay behind over some other row, and the
    // text typed so far goes into the row it was opened for.
    List().verticalScrollBar()->setValue(List().verticalScrollBar()->maximum());
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(List().GetItemText(0, 1), "Temp");
}

TEST_F(EditListTest, WithoutLabelEditingNoEditorOpens) {
    List().SetLabelEditing(false);
    ClickCell(2, 1);
    EXPECT_FALSE(List().IsEditing());
}

TEST_F(EditListTest, ComboColumnOffersTheParentsItemsAndKeepsTheChoice) {
    ClickCell(3, 2);
    ASSERT_TRUE(List().IsEditing());
    CCellCombo* combo = List().CellCombo();
    ASSERT_NE(combo, nullptr);
    // The three items come from the Host's answer to WM_COMBOLIST_ITEMS, and the one equal to the
    // cell's text is preselected.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText().toStdString(), "Low");
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText().toStdString(), "High");
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(List().GetItemText(3, 2), "High");

    ClickCell(4, 2);
    ASSERT_TRUE(List().IsEditing());
    // Moves the choice to "High" before Escape, so the "Low" found afterwards shows that the
    // change was dropped.
    QTest::keyClick(List().CellCombo(), Qt::Key_Down);
    QTest::keyClick(List().CellCombo(), Qt::Key_Escape);
    EXPECT_EQ(List().GetItemText(4, 2), "Low");
}

struct CharsCase {
    const char* label;
    // An empty string means no restriction, not that nothing may be typed.
    const char* valid; // the column's allowed characters
    const char* typed;
    const char* kept;
};

class AllowedCharacters : public EditListTest, public ::testing::WithParamInterface<CharsCase> {};

TEST_P(AllowedCharacters, OnlyTheColumnsCharactersAreTyped) {
    List().SetValidChars(1, GetParam().valid);
    ClickCell(0, 1);
    ASSERT_TRUE(List().IsEditing());
    // Needed for the NothingAllowed case: refused keys do not replace the selection, so "A01"
    // would otherwise remain in the box.
    QTest::keyClick(Editor(), Qt::Key_Delete); // empty the selected text
    QTest::keyClicks(Editor(), GetParam().typed);
    EXPECT_EQ(Editor()->text().toStdString(), GetParam().kept);
    QTest::keyClick(Editor(), Qt::Key_Return);
    // Leaving with Enter stores an empty result as well, as in the NothingAllowed case.
    EXPECT_EQ(List().GetItemText(0, 1), GetParam().kept);
}

// Refused characters are skipped one by one and do not end the input: "1a2.3" leaves "123" and
// "FFzz0G1" leaves "FF01". The labels become test names, so they must be made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Columns, AllowedCharacters,
                         ::testing::Values(CharsCase{"Unrestricted", "", "a;b:c 1", "a;b:c 1"},
                                           CharsCase{"DigitsOnly", "0123456789", "1a2.3", "123"},
                                           CharsCase{"HexDigits", "0123456789ABCDEF", "FFzz0G1", "FF01"},
                                           CharsCase{"NothingAllowed", "x", "abc", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EditListTest, BackspaceAndClipboardKeysPassARestrictedColumn) {
    List().SetValidChars(1, "0123456789");
    ClickCell(0, 1);
    ASSERT_TRUE(List().IsEditing());
    QTest::keyClick(Editor(), Qt::Key_Delete);
    QTest::keyClicks(Editor(), "123");
    // Backspace is not among the allowed digits but must still edit: "123" becomes "12".
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    EXPECT_EQ(Editor()->text().toStdString(), "12");
    EXPECT_TRUE(CCellEdit::Accepts("0123456789", QStringLiteral("7")));
    EXPECT_FALSE(CCellEdit::Accepts("0123456789", QStringLiteral(";")));
}

TEST_F(EditListTest, ValidCharsForAllColumnsAndOutOfRange) {
    // Column -1 sets all columns at once. That reaches index 99, far beyond the three columns the
    // Host makes, while index 100 is out of range: setting it does nothing and reading it gives an
    // empty string.
    List().SetValidChars(-1, "01");
    EXPECT_EQ(List().ValidChars(0), "01");
    EXPECT_EQ(List().ValidChars(99), "01");
    List().SetValidChars(100, "x"); // beyond the columns: ignored
    EXPECT_EQ(List().ValidChars(100), "");
}

} // namespace
