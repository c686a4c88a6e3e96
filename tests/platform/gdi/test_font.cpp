// Fonts by GDI height, width and weight.
#include "platform/gdi/Font.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

using namespace plat;

TEST(Font, CalibriIsServedByCarlito) {
    Font font;
    ASSERT_TRUE(font.Create(-20, 0, FW_NORMAL, "Calibri"));
    // QFontInfo reports the font Qt actually matched, not the one asked for, so this fails on a
    // machine without Carlito installed.
    EXPECT_EQ(QFontInfo(font.ToQFont()).family(), QString("Carlito"));
    // The lookup ignores case, and a family with no substitute comes back unchanged.
    EXPECT_EQ(Font::MapFamily("calibri"), QString("Carlito"));
    EXPECT_EQ(Font::MapFamily("Arial"), QString("Arial"));
}

TEST(Font, NegativeHeightIsTheCharacterHeightPositiveTheCellHeight) {
    for (int h : {12, 20, 30, 48}) {
        Font em, cell;
        em.Create(-h, 0, FW_NORMAL, "Calibri");
        cell.Create(h, 0, FW_NORMAL, "Calibri");
        EXPECT_EQ(em.ToQFont().pixelSize(), h);
        QFontMetrics fm(cell.ToQFont());
        // Pixel sizes are whole numbers, so ascent plus descent may miss the requested cell by
        // one.
        EXPECT_NEAR(fm.ascent() + fm.descent(), h, 1) << h;
        EXPECT_LT(cell.ToQFont().pixelSize(), h); // the cell holds the internal leading too
    }
}

TEST(Font, WeightAndWidth) {
    Font normal, bold, narrow, wide;
    normal.Create(30, 0, FW_NORMAL, "Calibri");
    bold.Create(30, 0, FW_BOLD, "Calibri");
    narrow.Create(30, 6, FW_NORMAL, "Calibri");
    wide.Create(30, 18, FW_NORMAL, "Calibri");
    EXPECT_EQ(normal.ToQFont().weight(), QFont::Normal);
    EXPECT_EQ(bold.ToQFont().weight(), QFont::Bold);
    // weight() only echoes the request; this checks that the matched face is bold.
    EXPECT_TRUE(QFontInfo(bold.ToQFont()).bold());
    int n = QFontMetrics(narrow.ToQFont()).horizontalAdvance("Corvane Corvane");
    int w = QFontMetrics(wide.ToQFont()).horizontalAdvance("Corvane Corvane");
    // Width 18 against 6 asks for three times the advance; 2.2 leaves room for rounding and
    // hinting.
    EXPECT_GT(w, n * 2.2);
    Font zero;
    zero.Create(30, 0, FW_DONTCARE, "Calibri");
    // FW_DONTCARE is 0 and reads back as 400.
    EXPECT_EQ(zero.Weight(), FW_NORMAL);
    EXPECT_FALSE(Font().Create(10, 0, 400, ""));
}
