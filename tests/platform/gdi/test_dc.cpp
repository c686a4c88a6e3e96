// GDI drawing rules of the device context, checked on the pixels of a QImage.
#include "platform/gdi/Dc.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace plat;

namespace {

// COLORREF keeps red in its low byte while QRgb keeps blue there, so raw pixels must go through At
// before they are compared with these constants; without that, red and blue would change places.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The fill is needed because a new QImage holds uninitialised pixels, and white is the colour Ink
// treats as untouched. Drawing in pure white therefore cannot be told from no drawing.
QImage Canvas(int w = 40, int h = 40) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

COLORREF At(const QImage& image, int x, int y) {
    return FromQRgb(image.pixel(x, y));
}

// Bounding box of the pixels that differ from white.
QRect Ink(const QImage& image) {
    // The box starts as a null QRect, which united ignores, so the first inked pixel sets it. An
    // image left white returns an invalid rectangle, which is why the text tests assert isValid
    // before they use its edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) != kWhite)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

TEST(DcRectangle, ExcludesRightAndBottomEdges) {
    QImage image = Canvas();
    {
        // The inner block, here and in the tests below, ends the Dc's life before any pixel is
        // read, so the checks see finished drawing.
        Dc dc(&image);
        dc.SelectPen(Pen(PS_SOLID, 1, kRed));
        dc.SelectBrush(Brush(kBlue));
        dc.Rectangle(5, 5, 15, 12);
    }
    // Built from two points, a QRect includes both corners. Columns 5 to 14 and rows 5 to 11 are
    // inked, so the right 15 and bottom 12 passed to Rectangle stay white, and the red border lies
    // inside them.
    EXPECT_EQ(Ink(image), QRect(QPoint(5, 5), QPoint(14, 11)));
    EXPECT_EQ(At(image, 5, 5), kRed);
    EXPECT_EQ(At(image, 14, 11), kRed);
    EXPECT_EQ(At(image, 10, 8), kBlue);
    EXPECT_EQ(At(image, 15, 8), kWhite);
    EXPECT_EQ(At(image, 10, 12), kWhite);
}

TEST(DcRectangle, NullPenFillsOnePixelLess) {
    QImage image = Canvas();
    {
        Dc dc(&image);
        dc.SelectPen(Pen(PS_NULL, 1, kRed));
        dc.SelectBrush(Brush(kBlue));
        dc.Rectangle(5, 5, 15, 12);
    }
    // With a null pen no border is drawn and the brush does not take its place on the far sides:
    // the fill ends at column 13 and row 10, where the solid pen above reached 14 and 11.
    EXPECT_EQ(Ink(image), QRect(QPoint(5, 5), QPoint(13, 10)));
}

TEST(DcRectangle, FillRectAndFillSolidRectCoverExactly) {
    QImage image = Canvas();
    {
        Dc dc(&image);
        // The two calls read their numbers differently. Rect takes left, top, right, bottom and
        // fills columns 2 to 5 and rows 3 to 7; FillSolidRect takes x, y, width, height and fills
        // columns 10 to 13 and rows 10 to 11.
        dc.FillRect(Rect(2, 3, 6, 8), Brush(kRed));
        dc.FillSolidRect(10, 10, 4, 2, kBlue);
    }
    EXPECT_EQ(At(image, 2, 3), kRed);
    EXPECT_EQ(At(image, 5, 7), kRed);
    EXPECT_EQ(At(image, 6, 7), kWhite);
    EXPECT_EQ(At(image, 5, 8), kWhite);
    EXPECT_EQ(At(image, 13, 11), kBlue);
    EXPECT_EQ(At(image, 14, 11), kWhite);
    EXPECT_EQ(At(image, 13, 12), kWhite);
}

TEST(DcLine, LineToLeavesOutItsLastPixel) {
    QImage image = Canvas();
    {
        Dc dc(&image);
        dc.SelectPen(Pen(PS_SOLID, 1, kRed));
        dc.MoveTo(2, 4);
        dc.LineTo(12, 4);
        dc.LineTo(12, 10);
        // The position moves to the end point although that pixel is not painted, so a chain of
        // LineTo calls has no gaps: (12, 4), left out by the first line, is painted by the second,
        // and only the end of the chain stays open.
        EXPECT_EQ(dc.CurrentPosition(), QPoint(12, 10));
    }
    EXPECT_EQ(At(image, 2, 4), kRed);
    EXPECT_EQ(At(image, 11, 4), kRed);
    EXPECT_EQ(At(image, 12, 4), kRed); // start of the second line
    EXPECT_EQ(At(image, 12, 9), kRed);
    EXPECT_EQ(At(image, 12, 10), kWhite);
}

struct PatternCase {
    int style;
    // Holds the gap lengths as well as the dashes. The runs must add up to less than the 80-pixel
    // line, since the test records a run only when the colour after it changes; PS_DASH uses 18 +
    // 6 + 18 + 6 = 48.
    std::vector<int> expectedOnRuns; // alternating on / off runs from the start
};

class DcPenPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(DcPenPattern, RunsAlongTheLine) {
    const auto& c = GetParam();
    QImage image = Canvas(80, 3);
    {
        Dc dc(&image);
        dc.SelectPen(Pen(c.style, 1, kRed));
        dc.MoveTo(0, 1);
        dc.LineTo(80, 1);
    }
    std::vector<int> runs;
    // Starting in the "on" state makes the pattern's phase part of the check: if pixel 0 were
    // white, a run of length 0 would be recorded first and the comparison would fail.
    bool on = true;
    int run = 0;
    for (int x = 0; x < 80 && runs.size() < c.expectedOnRuns.size(); ++x) {
        bool pixelOn = At(image, x, 1) == kRed;
        if (pixelOn == on) {
            ++run;
        } else {
            runs.push_back(run);
            on = pixelOn;
            // The pixel that ended the previous run is already the first of the new one, so the
            // count restarts at 1, not 0.
            run = 1;
        }
    }
    EXPECT_EQ(runs, c.expectedOnRuns);
}

INSTANTIATE_TEST_SUITE_P(Styles, DcPenPattern,
                         testing::Values(PatternCase{PS_DASH, {18, 6, 18, 6}},
                                         PatternCase{PS_DOT, {3, 3, 3, 3}},
                                         PatternCase{PS_DASHDOT, {9, 6, 3, 6, 9}}));

TEST(DcLine, WidePenDrawsSolid) {
    QImage image = Canvas(60, 10);
    {
        Dc dc(&image);
        // The same style at width 1 leaves 6-pixel gaps; at width 3 every pixel from 5 to 54 has
        // to be red, so a single gap fails the test.
        dc.SelectPen(Pen(PS_DASH, 3, kRed));
        dc.MoveTo(5, 5);
        dc.LineTo(55, 5);
    }
    for (int x = 5; x < 55; ++x)
        ASSERT_EQ(At(image, x, 5), kRed) << x;
}

struct PieCase {
    // Shown only in failure messages. The generated test names use the case index instead, because
    // googletest accepts no blanks or punctuation in them.
    const char* name;
    QPoint start, end;
    // Except in the whole-disc case, the outside point still lies within the disc, so it tells a
    // wrong sweep from a right one. For example (25, 25) is about 35 from the centre, well under
    // the radius of 50, but in the upper left quarter.
    QPoint inside, outside;
};

class DcPie : public testing::TestWithParam<PieCase> {};

TEST_P(DcPie, RunsCounterClockwiseFromStartToEnd) {
    const auto& c = GetParam();
    QImage image = Canvas(101, 101);
    {
        Dc dc(&image);
        // Without a pen, only the brush can colour the sampled points, so no outline or radial
        // edge can be mistaken for the fill.
        dc.SelectPen(Pen(PS_NULL, 1, 0));
        dc.SelectBrush(Brush(kBlue));
        dc.Pie(0, 0, 101, 101, c.start.x(), c.start.y(), c.end.x(), c.end.y());
    }
    EXPECT_EQ(At(image, c.inside.x(), c.inside.y()), kBlue) << c.name;
    EXPECT_EQ(At(image, c.outside.x(), c.outside.y()), kWhite) << c.name;
}

// Centre (50, 50); radial points given far out, only their direction counts.
INSTANTIATE_TEST_SUITE_P(
    Quadrants, DcPie,
    testing::Values(PieCase{"east to north: upper right", {200, 50}, {50, -100}, {75, 25}, {25, 25}},
                    PieCase{"north to east: three quarters", {50, -100}, {200, 50}, {25, 75}, {75, 25}},
                    PieCase{"west to south: lower left", {-100, 50}, {50, 200}, {25, 75}, {75, 75}},
                    PieCase{"same point: whole disc", {200, 50}, {200, 50}, {25, 75}, {2, 2}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(DcPie, EllipseUsesTheDirectionOfTheRadialPoint) {
    // A wide ellipse: the pie from the corner direction (about 27 degrees) to west.
    QImage image = Canvas(201, 101);
    {
        Dc dc(&image);
        dc.SelectPen(Pen(PS_NULL, 1, 0));
        dc.SelectBrush(Brush(kBlue));
        // The start point (200, 0) lies 100 right of and 50 above the centre, a true angle of
        // atan(0.5), about 26.6 degrees. The end point (0, 50) is due west, so the sweep runs over
        // the top.
        dc.Pie(0, 0, 201, 101, 200, 0, 0, 50);
    }
    // 35 degrees from the centre (100, 50) at distance 40: inside; 18 degrees: outside.
    EXPECT_EQ(At(image, 100 + 33, 50 - 23), kBlue);
    // This point catches an angle used without allowing for the ellipse's shape. Taken as the
    // ellipse's parameter, 26.6 degrees would put the edge at a true angle of about 14 degrees,
    // and this pixel at 18 would turn blue.
    EXPECT_EQ(At(image, 100 + 38, 50 - 12), kWhite);
}

TEST(DcArc, DrawsOnlyTheOutline) {
    QImage image = Canvas(101, 101);
    {
        Dc dc(&image);
        dc.SelectPen(Pen(PS_SOLID, 1, kRed));
        dc.Arc(0, 0, 101, 101, 200, 50, 50, -100);
    }
    // The pixel lies inside the quarter and also on the straight line between the arc's ends,
    // (100, 50) and (50, 0), so both a fill and a closing chord would colour it.
    EXPECT_EQ(At(image, 75, 25), kWhite);
    QRect ink = Ink(image);
    // The arc from east to north stays right of and above the centre (50, 50), with two pixels of
    // slack. Swept the other way, it would reach the left and bottom edges of the canvas.
    EXPECT_GE(ink.left(), 48);
    EXPECT_LE(ink.bottom(), 52);
}

TEST(DcRoundRect, CornersFollowTheEllipseSize) {
    QImage image = Canvas();
    {
        Dc dc(&image);
        dc.SelectPen(Pen(PS_SOLID, 1, kRed));
        dc.SelectBrush(Brush(kBlue));
        // The last two arguments are the full width and height of the corner ellipse, so the radii
        // are 10 and 5. Pixel (7, 6) is 8 and 4 from the corner's centre (15, 10): 0.64 + 0.64 is
        // over 1, hence outside.
        dc.RoundRect(5, 5, 35, 25, 20, 10);
    }
    EXPECT_EQ(Ink(image), QRect(5, 5, 30, 20)); // right and bottom edges left out
    EXPECT_EQ(At(image, 20, 15), kBlue);
    EXPECT_EQ(At(image, 20, 5), kRed);  // straight edge between the corners
    EXPECT_EQ(At(image, 5, 5), kWhite); // the corner is cut off
    EXPECT_EQ(At(image, 7, 6), kWhite); // 10 wide, 5 high
    EXPECT_EQ(At(image, 5, 15), kRed);
    // A corner larger than the rectangle rounds it as an ellipse would, no further.
    QImage big = Canvas();
    {
        Dc dc(&big);
        dc.SelectPen(Pen(PS_SOLID, 1, kRed));
        // The corner size has to be limited to the 30 by 20 rectangle. The top middle (20, 5) is
        // then still on the outline while (6, 6) is cut away.
        dc.RoundRect(5, 5, 35, 25, 400, 400);
    }
    EXPECT_TRUE(QRect(5, 5, 30, 20).contains(Ink(big)));
    EXPECT_EQ(At(big, 6, 6), kWhite);
    EXPECT_EQ(At(big, 20, 5), kRed);
}

TEST(DcPolyBezier, RunsFromTheFirstToTheLastPoint) {
    QImage image = Canvas();
    {
        Dc dc(&image);
        dc.SelectPen(Pen(PS_SOLID, 1, kRed));
        dc.PolyBezier({{2, 30}, {10, 2}, {30, 2}, {38, 30}});
        dc.PolyBezier({{2, 38}, {20, 38}}); // not 3n + 1 points: nothing
    }
    EXPECT_EQ(At(image, 2, 30), kRed);
    // At the middle of the curve, y = (30 + 3*2 + 3*2 + 30) / 8 = 9 and x = (2 + 3*10 + 3*30 + 38)
    // / 8 = 20. The control points' own height, y = 2, is never reached, as the next check shows.
    EXPECT_EQ(At(image, 20, 9), kRed); // the curve's top: 3/4 of the way to the control points
    EXPECT_EQ(At(image, 20, 2), kWhite);
    EXPECT_EQ(At(image, 20, 38), kWhite);
}

// The clip region of a polygon cuts what is drawn after it, until the clip is reset.
TEST(DcClip, PolygonClipCutsLaterDrawing) {
    QImage image = Canvas();
    {
        Dc dc(&image);
        // The triangle keeps pixels whose x + y is below 40: (5, 5) is inside, while (30, 20) is
        // outside although the blue fill covers it.
        dc.SelectClipPolygon({{0, 0}, {40, 0}, {0, 40}});
        dc.FillSolidRect(Rect(0, 0, 40, 40), kBlue);
        // The red square starts at (30, 30), wholly outside the triangle, so it can appear only if
        // the reset really lifts the clip.
        dc.ResetClip();
        dc.FillSolidRect(Rect(30, 30, 40, 40), kRed);
    }
    EXPECT_EQ(At(image, 5, 5), kBlue);
    EXPECT_EQ(At(image, 30, 20), kWhite);
    EXPECT_EQ(At(image, 35, 35), kRed);
}

TEST(DcGradient, TopRowExactAndBottomRowWithinOneStep) {
    struct Case {
        COLORREF top, bottom;
        int height;
    };
    // The cases cover a long ramp of about one level per row, a short one whose red falls while
    // its blue rises, and equal ends, where no row may differ from the others.
    const Case cases[] = {{RGB(0, 0, 0), RGB(255, 255, 255), 256},
                          {RGB(200, 10, 0), RGB(0, 10, 200), 10},
                          {RGB(30, 60, 90), RGB(30, 60, 90), 7}};
    for (const auto& c : cases) {
        QImage image = Canvas(4, c.height);
        {
            Dc dc(&image);
            dc.GradientFillV(Rect(0, 0, 4, c.height), c.top, c.bottom);
        }
        EXPECT_EQ(At(image, 2, 0), c.top);
        COLORREF last = At(image, 2, c.height - 1);
        for (auto channel : {GetRValue, GetGValue, GetBValue}) {
            int a = channel(c.top), b = channel(c.bottom);
            // The last row may stop one row's change short of the bottom colour. For 200 to 0 over
            // 10 rows the allowance is 200 / 10 + 1 = 21, so a last row of 180 passes; the + 1
            // covers rounding and ramps of less than a level per row.
            int step = std::abs(b - a) / c.height + 1;
            EXPECT_LE(std::abs(channel(last) - b), step);
        }
        // Rows move monotonically from top to bottom.
        for (int y = 1; y < c.height; ++y)
            EXPECT_LE(std::abs(GetRValue(At(image, 0, y)) - GetRValue(c.bottom)),
                      std::abs(GetRValue(At(image, 0, y - 1)) - GetRValue(c.bottom)));
    }
}

TEST(DcBlit, TransparentBltLeavesTheKeyColourOut) {
    QImage src(4, 4, QImage::Format_RGB32);
    src.fill(QColor(0, 255, 0));
    src.setPixel(1, 1, qRgb(255, 0, 0));
    src.setPixel(2, 2, qRgb(0, 0, 255));
    QImage image = Canvas(20, 20);
    {
        Dc dc(&image);
        dc.FillSolidRect(Rect(0, 0, 20, 20), RGB(50, 50, 50));
        // Each source pixel becomes a 2 by 2 block, with source (sx, sy) starting at (4 + 2*sx, 4
        // + 2*sy). The grey laid down first shows that key pixels are skipped, not painted in
        // white or black.
        dc.TransparentBlt(4, 4, 8, 8, src, 0, 0, 4, 4, RGB(0, 255, 0));
    }
    EXPECT_EQ(At(image, 4, 4), RGB(50, 50, 50)); // key: background shows
    EXPECT_EQ(At(image, 6, 6), kRed);            // source (1,1) doubled
    EXPECT_EQ(At(image, 7, 7), kRed);
    EXPECT_EQ(At(image, 9, 9), kBlue);             // source (2,2)
    EXPECT_EQ(At(image, 12, 12), RGB(50, 50, 50)); // outside the destination
}

TEST(DcBlit, StretchBltScalesEachSourcePixelToABlock) {
    QImage src(2, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 255, 0));
    src.setPixel(0, 1, qRgb(0, 0, 255));
    src.setPixel(1, 1, qRgb(0, 0, 0));
    QImage image = Canvas(30, 30);
    {
        Dc dc(&image);
        dc.StretchBlt(5, 5, 20, 20, src, 0, 0, 2, 2);
    }
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x) {
            // Works back from the destination: columns 5 to 14 give source column 0 and 15 to 24
            // give column 1. Exact equality rules out smoothing at the block edges, and four
            // different colours reveal a flip or a swap of axes.
            QRgb expected = src.pixel((x - 5) / 10, (y - 5) / 10);
            ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(At(image, 25, 10), kWhite);
    EXPECT_EQ(At(image, 10, 25), kWhite);
}

TEST(DcBlit, BitBltCopiesTheSourcePart) {
    QImage src = CreateCompatibleBitmap(10, 10);
    // A new compatible bitmap is expected to be black, and the blit check below relies on it:
    // black at (0, 0) of the white canvas proves that the pixel was copied.
    EXPECT_EQ(FromQRgb(src.pixel(3, 3)), RGB(0, 0, 0));
    src.setPixel(5, 5, qRgb(255, 0, 0));
    QImage image = Canvas(20, 20);
    {
        Dc dc(&image);
        // Copies source columns and rows 4 to 6, so the red pixel at (5, 5) lands on (1, 1), and
        // (3, 3) is the first pixel past the copied part.
        dc.BitBlt(0, 0, 3, 3, src, 4, 4);
    }
    EXPECT_EQ(At(image, 1, 1), kRed);
    EXPECT_EQ(At(image, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(At(image, 3, 3), kWhite);
}

struct AlignCase {
    unsigned format;
    int expectLeft, expectRight, expectCentreX, expectCentreY; // -1: not checked
};

class DcDrawText : public testing::TestWithParam<AlignCase> {};

TEST_P(DcDrawText, PlacesTheTextByItsFlags) {
    const auto& c = GetParam();
    QImage image = Canvas(200, 60);
    {
        Dc dc(&image);
        Font font;
        // A negative height asks for a character height of 20 pixels without the internal leading;
        // a positive one would mean the whole cell.
        ASSERT_TRUE(font.Create(-20, 0, FW_NORMAL, "Calibri"));
        dc.SelectFont(font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.DrawText("Hello", Rect(0, 0, 200, 60), c.format);
    }
    QRect ink = Ink(image);
    ASSERT_TRUE(ink.isValid());
    if (c.expectLeft >= 0) {
        // The tolerance allows for side bearing: a glyph's ink need not begin exactly where its
        // text box does.
        EXPECT_NEAR(ink.left(), c.expectLeft, 3);
    }
    if (c.expectRight >= 0) {
        EXPECT_NEAR(ink.right(), c.expectRight, 3);
    }
    if (c.expectCentreX >= 0) {
        EXPECT_NEAR(ink.center().x(), c.expectCentreX, 3);
    }
    if (c.expectCentreY >= 0) {
        EXPECT_NEAR(ink.center().y(), c.expectCentreY, 4);
    } else {
        // A vertical centre of -1 does not skip the vertical check: the text must then sit at the
        // top. This is what proves that DT_VCENTER has no effect without DT_SINGLELINE.
        EXPECT_LT(ink.top(), 15);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, DcDrawText,
                         testing::Values(AlignCase{DT_LEFT, 0, -1, -1, -1},
                                         AlignCase{DT_RIGHT, -1, 199, -1, -1},
                                         AlignCase{DT_CENTER, -1, -1, 100, -1},
                                         AlignCase{DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1, -1, 100, 30},
                                         AlignCase{DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, -1, 199, -1, 50},
                                         // Without DT_SINGLELINE, DT_VCENTER is ignored.
                                         AlignCase{DT_LEFT | DT_VCENTER, 0, -1, -1, -1}));

TEST(DcDrawText, WordBreakWrapsAtBlanksAndCalcRectMeasures) {
    QImage image = Canvas(200, 100);
    Dc dc(&image);
    Font font;
    font.Create(-16, 0, FW_NORMAL, "Calibri");
    dc.SelectFont(font);
    const int line = dc.GetTextExtent("x").height();
    Rect one(0, 0, 200, 0);
    // DT_CALCRECT draws nothing; it changes the rectangle passed in and returns the text height.
    // That is why the rectangles start with height 0 and are read again after the call.
    EXPECT_EQ(dc.DrawText("alpha beta", one, DT_CALCRECT | DT_SINGLELINE), line);
    EXPECT_EQ(one.Width(), dc.GetTextExtent("alpha beta").width());
    // Two pixels more than "alpha" holds that word but not "alpha beta", so each of the three
    // words gets a line of its own.
    Rect narrow(0, 0, dc.GetTextExtent("alpha").width() + 2, 0);
    EXPECT_EQ(dc.DrawText("alpha beta gamma", narrow, DT_CALCRECT | DT_WORDBREAK), 3 * line);
    EXPECT_EQ(narrow.Height(), 3 * line);
    Rect twoLines(0, 0, 200, 0);
    // The pair \r\n counts as one line break, and it breaks the text even without DT_WORDBREAK.
    EXPECT_EQ(dc.DrawText("a\r\nb", twoLines, DT_CALCRECT), 2 * line);
}

TEST(DcText, OpaqueBackgroundFillsTheExtentTransparentDoesNot) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        QImage image = Canvas(100, 40);
        {
            Dc dc(&image);
            Font font;
            font.Create(-16, 0, FW_NORMAL, "Calibri");
            dc.SelectFont(font);
            dc.SetBkMode(mode);
            // The colour is set in both modes, so the transparent pass proves that it is ignored
            // there and not merely unset.
            dc.SetBkColor(kBlue);
            dc.SetTextColor(kRed);
            dc.TextOut(10, 10, "Wi");
        }
        int blue = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                blue += At(image, x, y) == kBlue;
        if (mode == OPAQUE) {
            // Only a lower bound, because the glyphs cover part of the background and their
            // antialiased edges are no longer pure blue.
            EXPECT_GT(blue, 20);
            EXPECT_EQ(At(image, 10, 10), kBlue); // the extent starts at the reference point
            EXPECT_EQ(At(image, 9, 10), kWhite);
        } else {
            EXPECT_EQ(blue, 0);
        }
    }
}

TEST(DcText, TextAlignMovesTheReferencePoint) {
    struct Case {
        unsigned align;
        // Say on which side of the reference point (100, 50) the ink must lie for this alignment.
        bool leftOfX, aboveY;
    };
    for (const Case& c : {Case{TA_LEFT | TA_TOP, false, false}, Case{TA_RIGHT | TA_TOP, true, false},
                          Case{TA_LEFT | TA_BOTTOM, false, true}, Case{TA_RIGHT | TA_BASELINE, true, true}}) {
        QImage image = Canvas(200, 100);
        {
            Dc dc(&image);
            Font font;
            font.Create(-20, 0, FW_NORMAL, "Calibri");
            dc.SelectFont(font);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextAlign(c.align);
            // None of these letters reaches below the baseline, so the TA_BASELINE case can demand
            // ink above y = 50 just as TA_BOTTOM does. A letter with a descender would break that.
            dc.TextOut(100, 50, "Hxh");
        }
        QRect ink = Ink(image);
        ASSERT_TRUE(ink.isValid());
        if (c.leftOfX) {
            EXPECT_LE(ink.right(), 101);
        } else {
            EXPECT_GE(ink.left(), 99);
        }
        if (c.aboveY) {
            EXPECT_LE(ink.bottom(), 51);
        } else {
            EXPECT_GE(ink.top(), 50);
        }
    }
    QImage image = Canvas(200, 100);
    {
        Dc dc(&image);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_CENTER | TA_TOP);
        dc.TextOut(100, 50, "HHHH");
    }
    // A row of equal, symmetrical letters has its ink centred in its extent, so the middle of the
    // ink can stand for the middle of the text.
    EXPECT_NEAR(Ink(image).center().x(), 100, 2);
}
