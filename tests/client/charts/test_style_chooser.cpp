// The history view's style chooser: its pictures by the style in use and what each button
// returns for the trend chart and for the panes.
#include "client/charts/CChangeChartDlg.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens CChangeChartDlg under ScriptedPrompts, whose queued script acts on the dialog while
// DoModal runs, so the script must be pushed first. The inputs are m_currentStyle and m_kind. The
// picture tests read ShownImage and make no choice, so DoModal returns IDCANCEL and the style
// stays. The button and key tests do choose, and then find IDOK and the new style in
// m_currentStyle.
struct PictureCase {
    int style;
    int top, middle, bottom;
};

class ChooserPictures : public testing::TestWithParam<PictureCase> {};

TEST_P(ChooserPictures, FollowTheStyleInUse) {
    const PictureCase c = GetParam();
    plat::ScriptedPrompts prompts;
    CChangeChartDlg dlg;
    dlg.m_currentStyle = c.style;
    // Styles below 100 go with kind 2 and the hundreds with kind 0, so each row shows the pictures
    // of its own family.
    dlg.m_kind = c.style < 100 ? 2 : 0;
    prompts.modalScripts.push_back([&](plat::Dialog&) {
        EXPECT_EQ(dlg.ShownImage(plat::IDOK), c.top);
        EXPECT_EQ(dlg.ShownImage(CChangeChartDlg::IDC_MIDDLE), c.middle);
        EXPECT_EQ(dlg.ShownImage(CChangeChartDlg::IDC_BOTTOM), c.bottom);
    });
    EXPECT_EQ(dlg.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(dlg.m_currentStyle, c.style); // closing without a choice keeps the style
}

// Style 7 has no row of pictures, so the three buttons show 0.
INSTANTIATE_TEST_SUITE_P(Table, ChooserPictures,
                         testing::Values(PictureCase{0, 502, 499, 501}, PictureCase{1, 503, 499, 500},
                                         PictureCase{2, 503, 504, 501}, PictureCase{101, 514, 505, 501},
                                         PictureCase{102, 513, 505, 500}, PictureCase{103, 513, 506, 501},
                                         PictureCase{7, 0, 0, 0}));

TEST(StyleChooser, EachButtonChoosesItsStyleForTheKind) {
    // For kind 2 the buttons from top to bottom give 0, 2, 1; for kind 0 the top two give 101 and
    // 103, and for kind 1 the bottom one gives 102.
    struct Case {
        int kind, button, result;
    };
    for (const Case& c :
         {Case{2, plat::IDOK, 0}, Case{2, CChangeChartDlg::IDC_MIDDLE, 2},
          Case{2, CChangeChartDlg::IDC_BOTTOM, 1}, Case{0, plat::IDOK, 101},
          Case{0, CChangeChartDlg::IDC_MIDDLE, 103}, Case{1, CChangeChartDlg::IDC_BOTTOM, 102}}) {
        plat::ScriptedPrompts prompts;
        CChangeChartDlg dlg;
        dlg.m_kind = c.kind;
        dlg.m_currentStyle = 55; // no pictures: the buttons still choose
        prompts.modalScripts.push_back([&](plat::Dialog& d) {
            EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
            QTest::mouseClick(d.Item(c.button), Qt::LeftButton);
        });
        // The result is IDOK whichever button was clicked; the choice itself is told by
        // m_currentStyle.
        EXPECT_EQ(dlg.DoModal(), plat::IDOK);
        EXPECT_EQ(dlg.m_currentStyle, c.result) << c.kind << " " << c.button;
    }
}

TEST(StyleChooser, EnterChoosesTheTopButtonAndTheDialogSitsTopRight) {
    plat::ScriptedPrompts prompts;
    CChangeChartDlg dlg;
    dlg.m_kind = 0;
    dlg.m_currentStyle = 102;
    prompts.modalScripts.push_back([&](plat::Dialog& d) {
        // The place is measured from the right edge of the primary screen: on one 1920 wide, x is
        // 1665.
        EXPECT_EQ(d.pos(), QPoint(QGuiApplication::primaryScreen()->geometry().width() - 255, 80));
        QTest::keyClick(&d, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), plat::IDOK);
    EXPECT_EQ(dlg.m_currentStyle, 101);
}

} // namespace
