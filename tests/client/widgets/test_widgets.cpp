// The small widgets: the tracker's limits, the BMP snapshot, the state pictures, the Calibri
// font, the Reset Notice dialog and the progress window.
#include "client/widgets/CAnimatedPicture.h"
#include "client/widgets/CBitmapStatic.h"
#include "client/widgets/CDeleteSetup.h"
#include "client/widgets/CProgress.h"
#include "client/widgets/CRectTrackerEx.h"
#include "client/widgets/CScreenCapture.h"
#include "client/widgets/CreateCalibriFont.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>

using plat::Rect;

namespace {

// The tests call each widget's members directly and compare the outcome with values worked out by
// hand. Le32, Le16 and ReadAll let the capture test read the written file byte by byte without
// help from the code under test, and Quarters gives it a window whose pixels are known. The
// tracker and bitmap header tests run tables of cases, while the dialog and progress tests press
// or close a window and check what comes back. Picture registrations are not tied to a widget, so
// a test that replaces one has to clear it before it ends.
std::uint32_t Le32(const std::string& d, size_t at) {
    // Each byte goes through unsigned char first, because a plain char of 0xFF may be -1 and would
    // set the higher bits too. Bytes 36 00 00 00 give 0x36, that is 54. The caller must make sure
    // that at + 3 lies inside the string.
    return static_cast<std::uint32_t>(
        static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8) |
        (static_cast<unsigned char>(d[at + 2]) << 16) | (static_cast<unsigned char>(d[at + 3]) << 24));
}
unsigned Le16(const std::string& d, size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(d[at]) |
                                 (static_cast<unsigned char>(d[at + 1]) << 8));
}

std::string ReadAll(const std::string& path) {
    // Binary mode keeps each byte as stored. A file that can't be opened gives an empty string,
    // which the caller's size check catches.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A window of four coloured quarters, so the snapshot's pixel order can be checked.
class Quarters : public QWidget {
public:
    Quarters() { setGeometry(0, 0, 40, 20); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(0, 0, 20, 10, QColor(255, 0, 0));
        p.fillRect(20, 0, 20, 10, QColor(0, 255, 0));
        p.fillRect(0, 10, 20, 10, QColor(0, 0, 255));
        p.fillRect(20, 10, 20, 10, QColor(255, 255, 0));
    }
};

} // namespace

struct AdjustCase {
    Rect in;
    // When set, the expected rectangle also stays within 0 to 100 on both axes.
    bool bounded;
    Rect out;
};

class TrackerAdjust : public testing::TestWithParam<AdjustCase> {};

TEST_P(TrackerAdjust, KeepsTheRectangleInItsLimits) {
    CRectTrackerEx tracker;
    tracker.m_bounded = GetParam().bounded;
    Rect r = GetParam().in;
    tracker.AdjustRect(0, &r);
    EXPECT_EQ(r, GetParam().out);
}

// Sides end up between 5 and 500 long. 50 to 52 is too short, so the far edge goes to 55; 120 to
// 80 comes back in order as 80 to 120. In the bounded rows, 98 to 130 would be only 2 long once
// cut at 100, so the near edge gives way and the result is 95 to 100.
INSTANTIATE_TEST_SUITE_P(Table, TrackerAdjust,
                         testing::Values(AdjustCase{{50, 50, 52, 52}, false, {50, 50, 55, 55}},
                                         AdjustCase{{0, 0, 900, 20}, false, {0, 0, 500, 20}},
                                         AdjustCase{{120, 10, 80, 40}, false, {80, 10, 120, 40}},
                                         AdjustCase{{0, 0, 20, 900}, false, {0, 0, 20, 500}},
                                         AdjustCase{{98, 0, 130, 10}, true, {95, 0, 100, 10}},
                                         AdjustCase{{-20, -30, 10, 10}, true, {0, 0, 10, 10}},
                                         AdjustCase{{10, 97, 20, 140}, true, {10, 95, 20, 100}},
                                         AdjustCase{{-50, 10, -48, 20}, true, {0, 10, 5, 20}}));

TEST(TrackerCursor, FollowsTheHitPart) {
    // The handles lie inside the rectangle, so points one or two pixels in from an edge hit them.
    // 60 and 35 are the midpoints of the two sides, and together they hit the body.
    CRectTrackerEx tracker(Rect(10, 10, 110, 60), plat::RectTracker::resizeInside);
    QWidget window;
    struct Case {
        QPoint p;
        bool hit;
        Qt::CursorShape shape;
    };
    for (const Case& c :
         {Case{{11, 11}, true, Qt::SizeFDiagCursor}, Case{{108, 58}, true, Qt::SizeFDiagCursor},
          Case{{108, 11}, true, Qt::SizeBDiagCursor}, Case{{11, 58}, true, Qt::SizeBDiagCursor},
          Case{{60, 11}, true, Qt::SizeVerCursor}, Case{{11, 35}, true, Qt::SizeHorCursor},
          Case{{60, 35}, true, Qt::SizeAllCursor}}) {
        // Neighbouring cases expect the same shape, so the cursor is reset; otherwise one left
        // from the case before could pass for a new one.
        window.setCursor(Qt::ArrowCursor);
        EXPECT_EQ(tracker.SetHitCursorAt(&window, c.p), c.hit);
        EXPECT_EQ(window.cursor().shape(), c.shape);
    }
    // No hit part uses this shape, so finding it afterwards shows that a miss leaves the window's
    // cursor alone.
    window.setCursor(Qt::IBeamCursor);
    EXPECT_FALSE(tracker.SetHitCursorAt(&window, {200, 200}));
    EXPECT_EQ(window.cursor().shape(), Qt::IBeamCursor);
}

TEST(BmpInfo, BitCountsAndSizes) {
    struct Case {
        int planes, bits;
        int width, height;
        int bitCount;
        unsigned entries;
        unsigned sizeImage;
    };
    // Planes times bits is rounded up to 1, 4, 8, 16, 24 or 32, and below 24 the colour entries
    // are 2 to that power. Rows are padded to 4 bytes: 10 pixels of 4 bits take 5 bytes, padded to
    // 8, so two rows make 16.
    for (const Case& c :
         {Case{1, 1, 10, 2, 1, 2, 8}, Case{1, 2, 10, 2, 4, 16, 16}, Case{2, 2, 3, 1, 4, 16, 4},
          Case{1, 5, 3, 3, 8, 256, 12}, Case{1, 15, 3, 1, 16, 65536, 8}, Case{1, 24, 3, 2, 24, 0, 24},
          Case{1, 32, 3, 2, 32, 0, 24}, Case{4, 8, 1, 1, 32, 0, 4}}) {
        auto info = CScreenCapture::MakeBmpInfo(c.width, c.height, c.planes, c.bits);
        EXPECT_EQ(info.bitCount, c.bitCount) << c.planes << "x" << c.bits;
        EXPECT_EQ(info.colourEntries, c.entries) << c.bits;
        EXPECT_EQ(info.sizeImage, c.sizeImage) << c.bits;
        EXPECT_EQ(info.size, 40u);
        EXPECT_EQ(info.planes, c.planes);
    }
}

TEST(ScreenCapture, WritesTheWindowRectangleAsABmpFile) {
    QTemporaryDir dir;
    Quarters window;
    window.show();
    // The capture rectangle is in screen coordinates, so the window's own origin has to be added
    // to it.
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    CScreenCapture capture;
    capture.m_owner = &window;
    // The file is still expected to be a BMP: the extension does not choose the format.
    const std::string path = (dir.path() + "/shot.jpeg").toStdString();
    // 3 x 2 pixels across the centre: red green green over blue yellow yellow.
    ASSERT_TRUE(
        capture.CaptureToFile(Rect(origin.x() + 19, origin.y() + 9, origin.x() + 22, origin.y() + 11), path))
        << capture.ErrorText();
    const std::string bmp = ReadAll(path);
    // Two headers of 14 and 40 bytes, then 3 x 2 pixels of 4 bytes. It must hold before the fixed
    // offsets below are read, so a short file stops the test here.
    ASSERT_EQ(bmp.size(), 14u + 40u + 24u);
    struct Field {
        size_t offset, width;
        std::uint32_t value;
    };
    for (const Field& f :
         {Field{0, 2, 0x4D42}, Field{2, 4, 78}, Field{6, 4, 0}, Field{10, 4, 54}, Field{14, 4, 40},
          Field{18, 4, 3}, Field{22, 4, 2}, Field{26, 2, 1}, Field{28, 2, 32}, Field{30, 4, 0},
          Field{34, 4, 24}, Field{38, 4, 0}, Field{42, 4, 0}, Field{46, 4, 0}, Field{50, 4, 0}})
        EXPECT_EQ(f.width == 2 ? Le16(bmp, f.offset) : Le32(bmp, f.offset), f.value) << "offset " << f.offset;
    // Bottom row first, bytes B G R 0 (read here as little-endian words 0x00RRGGBB).
    auto pixel = [&](int x, int rowFromBottom) {
        // The pixels start at 54 and a row is 3 x 4 = 12 bytes, with no padding needed. pixel(0,
        // 1) therefore reads at 66, the start of the upper row.
        return Le32(bmp, 54 + static_cast<size_t>(rowFromBottom * 12 + x * 4));
    };
    EXPECT_EQ(pixel(0, 1), 0x00FF0000u); // top-left: red
    EXPECT_EQ(pixel(1, 1), 0x0000FF00u); // green
    EXPECT_EQ(pixel(0, 0), 0x000000FFu); // bottom-left: blue
    EXPECT_EQ(pixel(2, 0), 0x00FFFF00u); // yellow
    EXPECT_TRUE(capture.ErrorText().empty());
}

TEST(ScreenCapture, FailuresWriteNothingAndSayWhy) {
    QTemporaryDir dir;
    Quarters window;
    window.show();
    CScreenCapture capture;
    capture.m_owner = &window;
    const std::string path = (dir.path() + "/empty.bmp").toStdString();
    // No area at all, no width, no height, and left beyond right: each is refused before a file
    // appears at the path.
    for (const Rect& r : {Rect(0, 0, 0, 0), Rect(5, 5, 5, 15), Rect(5, 5, 15, 5), Rect(10, 10, 5, 20)}) {
        EXPECT_FALSE(capture.CaptureToFile(r, path));
        EXPECT_EQ(capture.ErrorText(), "Get clip board data error.");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
    // This rectangle is usable, so the failure comes from the missing folder and has its own text.
    EXPECT_FALSE(
        capture.CaptureToFile(Rect(0, 0, 10, 10), (dir.path() + "/no/such/folder/x.bmp").toStdString()));
    EXPECT_EQ(capture.ErrorText(), "Write bmp file Error.");
    // Without an owner window the capture fails even for a good rectangle and path.
    CScreenCapture orphan;
    EXPECT_FALSE(orphan.CaptureToFile(Rect(0, 0, 10, 10), path));
}

TEST(BitmapStatic, StatesChooseTheirPictures) {
    struct Case {
        int state, resource;
    };
    for (const Case& c :
         {Case{0, 417}, Case{1, 419}, Case{2, 418}, Case{3, 416}, Case{4, 0}, Case{7, 0}, Case{-1, 0}})
        EXPECT_EQ(CBitmapStatic::ResourceForState(c.state), c.resource) << c.state;

    plat::RegisterBitmapResource(417, [] {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        return image;
    });
    // The state is not set here, so the first render also checks that a new control starts in
    // state 0, picture 417.
    CBitmapStatic control;
    control.resize(10, 10);
    auto render = [&] {
        QImage shot(10, 10, QImage::Format_RGB32);
        shot.fill(Qt::white);
        // DrawChildren alone leaves out the window background, so the white fill survives wherever
        // the control paints nothing.
        control.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        return shot;
    };
    QImage shot = render();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(10, 200, 30));
    EXPECT_EQ(shot.pixel(5, 3), qRgb(10, 200, 30));
    EXPECT_EQ(shot.pixel(6, 3), qRgb(255, 255, 255)); // drawn at its own size
    control.m_state = 7;
    shot = render();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 255, 255));
    // The registration is removed because the shipped picture 417 is loaded by another test.
    plat::RegisterBitmapResource(417, nullptr);
    control.m_state = 3;
    // The next check keeps this comparison from passing on two empty sizes.
    EXPECT_EQ(control.sizeHint(), plat::LoadBitmapResource(416).size());
    EXPECT_FALSE(plat::LoadBitmapResource(416).isNull());
}

TEST(CalibriFont, MadeWithTheRequestedMetrics) {
    plat::Font font;
    CreateCalibriFont(font, 30, 9, 700);
    ASSERT_FALSE(font.IsNull());
    // QFontInfo reports the font actually matched, not the one asked for, so this fails if Carlito
    // is not available.
    EXPECT_EQ(QFontInfo(font.ToQFont()).family(), QString("Carlito"));
    EXPECT_TRUE(QFontInfo(font.ToQFont()).bold());
    EXPECT_EQ(font.Height(), 30);
    EXPECT_EQ(font.Width(), 9);
    // A negative height asks for a character height of that many pixels, so -12 gives 12. The font
    // object already holds a font, which the call replaces.
    CreateCalibriFont(font, -12, 0, 400);
    EXPECT_EQ(font.ToQFont().pixelSize(), 12);
}

TEST(DeleteSetup, OkAndCancel) {
    plat::ScriptedPrompts prompts;
    for (int button : {plat::IDOK, plat::IDCANCEL}) {
        CDeleteSetup dialog;
        // The script must be queued before DoModal, which returns only when the dialog has ended.
        // The button is captured by value.
        prompts.modalScripts.push_back([button](plat::Dialog& d) { d.Fire(button); });
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_EQ(dialog.windowTitle(), QString("Reset Notice"));
    }
}

TEST(Progress, ShowsItsMessageAndTellsTheMainWindowOnClose) {
    plat::Window main;
    std::vector<std::pair<plat::WPARAM, plat::LPARAM>> received;
    main.OnMessage(WM_PROGRESS_CLOSE, [&](plat::WPARAM w, plat::LPARAM l) {
        received.emplace_back(w, l);
        return plat::LRESULT(0);
    });
    CProgress progress(&main);
    ASSERT_TRUE(progress.Create());
    EXPECT_EQ(progress.windowTitle(), QString("Corvane"));
    progress.SetMessage("Retrieving data in progress...");
    EXPECT_EQ(progress.GetItemText(CProgress::IDC_MESSAGE), "Retrieving data in progress...");
    EXPECT_FALSE(progress.IsItemVisible(CProgress::IDC_PROGRESS_BAR));
    EXPECT_FALSE(progress.IsItemVisible(CProgress::IDC_SECOND_TEXT));
    EXPECT_TRUE(progress.Picture()->IsAnimating());
    progress.close();
    // Closing must send exactly one message; checking the count first also keeps received[0]
    // valid.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::make_pair(plat::WPARAM(0), plat::LPARAM(1)));
}

TEST(ShippedPictures, EveryNumberedPictureLoads) {
    for (int id : {266, 267, 269, 270, 273, 373, 374, 375, 376, 377, 378, 379,
                   380, 381, 382, 416, 417, 418, 419, 526, 527, 528, 529, 570})
        EXPECT_FALSE(plat::LoadBitmapResource(id).isNull()) << id;
    // The close button strip: three 32 x 16 images side by side.
    EXPECT_EQ(plat::LoadBitmapResource(273).size(), QSize(96, 16));
    // Keyed pictures keep their key colour only outside the button face.
    const QImage ok = plat::LoadBitmapResource(528);
    // The mask drops the alpha byte, so only the colour is compared with the green key.
    EXPECT_EQ(ok.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(ok.pixel(ok.width() / 2, ok.height() / 2) & 0xFFFFFF, 0x00FF00u);
}
