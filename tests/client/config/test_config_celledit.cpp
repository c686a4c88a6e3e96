// The channel names' cell editor on the configuration page, with the focus moving as it does
// for a person: the list takes the focus from the editor before a click reaches it.
#include "ConfigTestSupport.h"

#include "client/widgets/CCellEdit.h"
#include "client/widgets/CEditListCtrl.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTest>

namespace {

using configtest::ConfigPageTest;
using P = CCDirectModeConfigDlg;

class CellEditor : public ConfigPageTest {
protected:
    void SetUp() override {
        ConfigPageTest::SetUp();
        Type(P::IDC_DEVICE_ID, "000001");
        Type(P::IDC_DEVICE_NAME, "Boiler");
        Type(P::IDC_SETUP_PW, "111111");
        Type(P::IDC_QUERY_PW, "222222");
        Click(P::IDC_DEVICE_ADD);
        Page().resize(1200, 800);
        Page().show();
        Page().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Page()));
        auto* combo = Page().ItemAs<QComboBox>(P::IDC_SELECT_ID);
        combo->showPopup();
        combo->hidePopup();
        combo->setCurrentIndex(0);
        Page().Fire(P::IDC_SELECT_ID, plat::Notify::SelChange);
        Click(P::IDC_ANALOG_HEADER);
    }
    CEditListCtrl& List() { return *Page().ChannelList(0); }
    void ClickCell(int row, int column) {
        QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier,
                          List().visualRect(List().model()->index(row, column)).center());
    }
};

TEST_F(CellEditor, AClickOnAnotherCellEndsTheEditAndOpensNoEditor) {
    ClickCell(0, 1);
    ASSERT_TRUE(List().IsEditing());
    QTest::keyClicks(List().CellEdit(), "Level");
    ClickCell(3, 1);
    EXPECT_FALSE(List().IsEditing()) << "the click only ended the edit";
    EXPECT_EQ(List().GetItemText(0, 1), "Level");
    // Typing now changes no cell: no editor is open over row 3.
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &List(), "Zzz");
    EXPECT_EQ(List().GetItemText(3, 1), "A04");
    ClickCell(3, 1);
    ASSERT_TRUE(List().IsEditing());
    EXPECT_EQ(List().CellEdit()->text().toStdString(), "A04");
}

// Enter keeps the text and Escape undoes it; neither moves the row highlight or scrolls the
// list sideways, and the editor covers its column.
TEST_F(CellEditor, EnterAndEscapeEndTheEditWhereItWas) {
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        ClickCell(2, 1);
        ASSERT_TRUE(List().IsEditing());
        const QRect cell = List().visualRect(List().model()->index(2, 1));
        EXPECT_EQ(List().CellEdit()->geometry().width(),
                  std::min(cell.width(), List().viewport()->width() - cell.left()));
        const int scroll = List().horizontalScrollBar()->value();
        QTest::keyClicks(List().CellEdit(), "Flow");
        QTest::keyClick(List().CellEdit(), key);
        EXPECT_FALSE(List().IsEditing());
        EXPECT_EQ(List().currentRow(), 2) << key;
        EXPECT_EQ(List().horizontalScrollBar()->value(), scroll) << key;
        EXPECT_EQ(List().GetItemText(2, 1), "Flow") << key;
    }
}

} // namespace
