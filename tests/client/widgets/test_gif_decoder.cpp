// The GIF block walker and LZW decoder, and the animated picture built on them: frame delays
// and disposal, and files that are truncated or lie about their lengths.
#include "client/widgets/CAnimatedPicture.h"
#include "client/widgets/GifDecoder.h"
#include "platform/gdi/Resources.h"
#include "resources/tools/GifEncoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include <random>

namespace {

// The frames refer to these by index: 0 black, 1 red, 2 green, 3 blue. Four entries of three bytes
// make the 12-byte colour table that the offsets further down count on.
const std::vector<QRgb> kPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// Builds a frame filled with one colour index. The delay is in hundredths of a second, and the
// disposal says what happens to the frame's area before the next one is drawn.
gifenc::Frame Solid(int left, int top, int w, int h, std::uint8_t index, int delay = 10, int disposal = 0) {
    gifenc::Frame f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.indices.assign(static_cast<size_t>(w * h), index);
    f.delay = delay;
    f.disposal = disposal;
    return f;
}

// Three frames on a 20 x 10 screen: red everywhere, a green 5 x 5 square, a blue one.
std::string ThreeFrames() {
    // The disposals differ on purpose: 1 keeps the frame, 2 clears its area to the background, 3
    // puts back what was there before. The delays are 0, 50 and 7 hundredths.
    return gifenc::Encode(
        20, 10, kPalette,
        {Solid(0, 0, 20, 10, 1, 0, 1), Solid(2, 2, 5, 5, 2, 50, 2), Solid(10, 2, 5, 5, 3, 7, 3)});
}

QRgb CanvasAt(const CAnimatedPicture& p, int x, int y) {
    // Forces the alpha to opaque so that the pixel can be compared with qRgb values, which are
    // opaque too.
    return p.Canvas().pixel(x, y) | 0xFF000000u;
}

} // namespace

TEST(GifDecoder, DecodesNoisyFramesThroughAFullCodeTable) {
    // 256 colours of noise fill the 4096-entry table several times over.
    std::vector<QRgb> palette;
    // The red part equals the index, so all 256 entries differ and a wrongly decoded index shows
    // as a wrong colour.
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(i, 255 - i, (i * 7) & 0xFF));
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // An interlaced frame stores its rows in another order; the decoded image must come out top to
    // bottom in both cases.
    for (bool interlaced : {false, true}) {
        gifenc::Frame f;
        f.width = 120;
        f.height = 90;
        f.interlaced = interlaced;
        // Every third index is noise, and the others follow slow runs of 40, which mixes short and
        // long codes. There are 10,800 pixels, so the run value wraps from 255 to 0 at pixel
        // 10,240.
        for (int i = 0; i < f.width * f.height; ++i)
            f.indices.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? rng() & 0xFF : (i / 40) & 0xFF));
        std::string data = gifenc::Encode(120, 90, palette, {f});
        GifDecoder gif;
        ASSERT_TRUE(gif.Parse(data));
        ASSERT_EQ(gif.Frames().size(), 1u);
        QImage image = gif.DecodeFrame(0);
        ASSERT_FALSE(image.isNull());
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ(image.pixel(x, y), palette[f.indices[static_cast<size_t>(y * 120 + x)]])
                    << x << "," << y;
    }
}

TEST(GifDecoder, ReadsDelayDisposalAndTransparency) {
    auto frames = std::vector<gifenc::Frame>{Solid(0, 0, 4, 4, 1, 0, 1), Solid(1, 1, 2, 2, 2, 50, 2)};
    // Frame 1 is filled with index 2, so making that index transparent leaves no visible pixel in
    // it.
    frames[1].transparentIndex = 2;
    gifenc::Frame plain = Solid(0, 0, 4, 4, 3);
    // Without a control extension the frame's delay, disposal and transparency are not in the
    // file, so the decoder has to report its own defaults.
    plain.control = false;
    frames.push_back(plain);
    GifDecoder gif;
    ASSERT_TRUE(gif.Parse(gifenc::Encode(4, 4, kPalette, frames)));
    ASSERT_EQ(gif.Frames().size(), 3u);
    EXPECT_EQ(gif.Frames()[0].delay, 0);
    EXPECT_EQ(gif.Frames()[1].delay, 50);
    EXPECT_EQ(gif.Frames()[1].disposal, 2);
    EXPECT_EQ(gif.Frames()[1].left, 1);
    EXPECT_FALSE(gif.Frames()[2].hasControl);
    EXPECT_EQ(gif.Frames()[2].disposal, 0);
    EXPECT_EQ(gif.DecodeFrame(1).pixel(0, 0), 0u); // transparent index
}

TEST(AnimatedPicture, FrameDelayTable) {
    struct Case {
        int hundredths, ms;
    };
    // Delays below 5 hundredths, zero included, are raised to 100 ms. From 5 up the value is
    // multiplied by ten: 5 gives 50 and 7 gives 70.
    for (const Case& c : {Case{0, 100}, Case{1, 100}, Case{4, 100}, Case{5, 50}, Case{7, 70}, Case{50, 500}})
        EXPECT_EQ(CAnimatedPicture::FrameDelayMs(c.hundredths), c.ms) << c.hundredths;
}

TEST(AnimatedPicture, PlaysFramesWithTheirDisposal) {
    CAnimatedPicture picture;
    ASSERT_TRUE(picture.LoadData(ThreeFrames()));
    EXPECT_EQ(picture.FrameCount(), 3u);
    EXPECT_EQ(picture.size(), QSize(20, 10));
    // Returned in hundredths as stored in the file, not in milliseconds.
    EXPECT_EQ(picture.FrameDelay(1), 50);
    ASSERT_TRUE(picture.Start());
    EXPECT_TRUE(picture.IsAnimating());
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const QRgb background = picture.BackgroundColour().rgb();
    // Start has already drawn frame 0. The frames are then stepped by hand, so the test does not
    // wait for the timer.
    EXPECT_EQ(CanvasAt(picture, 0, 0), red);

    picture.AdvanceFrame(); // frame 1 over frame 0 (disposal 1 keeps it)
    EXPECT_EQ(picture.CurrentFrame(), 1u);
    EXPECT_EQ(CanvasAt(picture, 3, 3), green);
    EXPECT_EQ(CanvasAt(picture, 0, 0), red);

    picture.AdvanceFrame(); // frame 1 disposed to background, frame 2 drawn
    // The point (3,3) lies in the green square, which covers 2 to 6 both ways. Disposal 2 leaves
    // the background colour there, not the red of frame 0 beneath it.
    EXPECT_EQ(CanvasAt(picture, 3, 3), background);
    EXPECT_EQ(CanvasAt(picture, 12, 3), blue);

    picture.AdvanceFrame(); // frame 2 restored (disposal 3), then the loop starts over
    EXPECT_EQ(picture.CurrentFrame(), 0u);
    // The blue square began at x = 10 and covered this point, so nothing of it may be left once
    // the loop is back at frame 0.
    EXPECT_EQ(CanvasAt(picture, 12, 3), red);

    picture.StopAnimation();
    EXPECT_FALSE(picture.IsAnimating());
}

TEST(AnimatedPicture, DestroyingAnAnimatingPictureStopsItsTimer) {
    auto* picture = new CAnimatedPicture;
    ASSERT_TRUE(picture->LoadData(ThreeFrames()));
    ASSERT_TRUE(picture->Start());
    // Deleted with the animation running and no StopAnimation before it, so the destructor has to
    // deal with the timer.
    delete picture;
    QCoreApplication::processEvents(); // no timer left to fire into freed memory
    SUCCEED();
}

TEST(AnimatedPicture, StillPictures) {
    // A one-frame GIF keeps the logical screen and starts no animation.
    CAnimatedPicture gifStill;
    ASSERT_TRUE(gifStill.LoadData(gifenc::Encode(8, 6, kPalette, {Solid(2, 1, 3, 3, 3)})));
    // The count is 0 and not 1 for a still picture. Start still returns true, because there is
    // something to show; IsAnimating is what tells the two kinds apart.
    EXPECT_EQ(gifStill.FrameCount(), 0u);
    ASSERT_TRUE(gifStill.Start());
    EXPECT_FALSE(gifStill.IsAnimating());
    // The 3 x 3 frame sits at (2,1), so (3,2) is inside it. The picture still measures 8 x 6, the
    // size of the screen and not of the frame.
    EXPECT_EQ(CanvasAt(gifStill, 3, 2), qRgb(0, 0, 255));
    EXPECT_EQ(gifStill.PictureSize(), QSize(8, 6));

    // A bitmap keeps its pixel size; another format is sized from its resolution.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    // 7559 dots per metre is about 192 per inch. It is set before both saves, so the bitmap test
    // shows that the value is ignored there and the PNG test that it is used.
    image.setDotsPerMeterX(7559);
    image.setDotsPerMeterY(7559);
    image.save(&bmpBuffer, "BMP");
    CAnimatedPicture bitmap;
    ASSERT_TRUE(bitmap.LoadData(bmp.constData(), static_cast<size_t>(bmp.size())));
    EXPECT_EQ(bitmap.PictureSize(), QSize(40, 20));

    QByteArray png;
    QBuffer pngBuffer(&png);
    image.save(&pngBuffer, "PNG"); // 192 dots per inch
    CAnimatedPicture scaled;
    ASSERT_TRUE(scaled.LoadData(png.constData(), static_cast<size_t>(png.size())));
    const int dpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
    // On a screen of 96 dots per inch the width is 40 * 96 / 192 = 20. One pixel of tolerance
    // covers rounding.
    EXPECT_NEAR(scaled.PictureSize().width(), 40 * dpi / 192, 1);
    ASSERT_TRUE(scaled.Start());
    EXPECT_FALSE(scaled.IsAnimating());

    CAnimatedPicture none;
    EXPECT_FALSE(none.LoadData(std::string("not a picture")));
    EXPECT_FALSE(none.Start());
}

namespace {

struct Corruption {
    const char* name;
    // Takes the bytes of an intact file and returns the damaged version, so a case can work out
    // its offsets from the data itself.
    std::function<std::string(std::string)> apply;
    // The expected result of both LoadData and Start. A file that loads with a single usable frame
    // has this true and animates false.
    bool loads;
    bool animates;
};

// Offsets in ThreeFrames(): header 13, table 12, looping extension 19, then per frame a
// control extension of 8 and the image descriptor.
constexpr size_t kFirstFrame = 13 + 12 + 19;
// 13 + 12 + 19 = 44 is where the first control extension starts, and its 8 bytes put the image
// descriptor at 52.
constexpr size_t kFirstDescriptor = kFirstFrame + 8;

// Gives the offset of the second frame's control extension. It is computed from the data because
// the length of the first image block depends on how well it compressed. The second descriptor
// lies 8 bytes further on.
size_t SecondFrame(const std::string& d) {
    return kFirstDescriptor + GifDecoder::BlockLength(d, kFirstDescriptor);
}

} // namespace

class GifCorruption : public testing::TestWithParam<Corruption> {};

TEST_P(GifCorruption, GivesAStillPictureOrNothing) {
    const auto& c = GetParam();
    std::string data = c.apply(ThreeFrames());
    CAnimatedPicture picture;
    EXPECT_EQ(picture.LoadData(data), c.loads) << c.name;
    EXPECT_EQ(picture.Start(), c.loads) << c.name;
    EXPECT_EQ(picture.IsAnimating(), c.animates) << c.name;
}

// The tests are named by index because the case names contain spaces, which a test name may not
// have; the real name is printed with a failure instead.
INSTANTIATE_TEST_SUITE_P(
    Table, GifCorruption,
    testing::Values(
        Corruption{"intact", [](std::string d) { return d; }, true, true},
        Corruption{"five bytes", [](std::string d) { return d.substr(0, 5); }, false, false},
        Corruption{"header cut", [](std::string d) { return d.substr(0, 12); }, false, false},
        Corruption{"colour table cut", [](std::string d) { return d.substr(0, 20); }, false, false},
        Corruption{"no frames", [](std::string d) { return d.substr(0, 25) + ";"; }, false, false},
        Corruption{"first frame cut", [](std::string d) { return d.substr(0, kFirstDescriptor + 14); }, false,
                   false},
        Corruption{"control extension cut", [](std::string d) { return d.substr(0, kFirstFrame + 5); }, false,
                   false},
        Corruption{"second frame cut", [](std::string d) { return d.substr(0, SecondFrame(d) + 12); }, true,
                   false},
        Corruption{"sub-block length past the end",
                   [](std::string d) {
                       // The descriptor takes 10 bytes and the code size one more, so offset 11 is
                       // the length of the first sub-block. It now claims 255 bytes, and with no
                       // complete frame nothing loads.
                       d.replace(kFirstDescriptor + 11, 1, 1, '\xFF');
                       return d;
                   },
                   false, false},
        Corruption{"local colour table claimed past the end",
                   [](std::string d) {
                       // Offset 9 holds the flags. In 0x87 the top bit announces a local colour
                       // table and the low three bits give its size: 2 to the power 7 + 1 is 256
                       // entries, or 768 bytes.
                       d.replace(kFirstDescriptor + 9, 1, 1, '\x87');
                       return d;
                   },
                   false, false},
        Corruption{"unknown block after the first frame",
                   [](std::string d) {
                       // The second byte of an extension is its label. Reading stops at the
                       // unknown one, so the first frame is kept and shown as a still picture.
                       d[SecondFrame(d) + 1] = '\x77';
                       return d;
                   },
                   true, false},
        Corruption{"screen of zero size",
                   [](std::string d) {
                       // Bytes 6 and 7 are the low and high byte of the screen width, right after
                       // the six-byte signature.
                       d[6] = d[7] = '\0';
                       return d;
                   },
                   false, false},
        Corruption{"huge frame in the descriptor",
                   [](std::string d) {
                       // Offsets 5 to 8 hold the frame's width and height, two bytes each, so both
                       // become 65,535.
                       d[kFirstDescriptor + 5] = d[kFirstDescriptor + 6] = '\xFF';
                       d[kFirstDescriptor + 7] = d[kFirstDescriptor + 8] = '\xFF';
                       return d;
                   },
                   true, true}, // that frame is left out, the other two play
        Corruption{"code size out of range in two frames",
                   [](std::string d) {
                       d[kFirstDescriptor + 10] = '\x0C';
                       // The 8 skips the control extension and the 10 leads to the code size. The
                       // edit above changes no block length, so SecondFrame still finds the right
                       // place.
                       d[SecondFrame(d) + 8 + 10] = '\x00';
                       return d;
                   },
                   true, false}, // one frame decodes: shown still
        Corruption{"LZW garbage in every frame",
                   [](std::string d) {
                       size_t p = kFirstDescriptor;
                       for (int i = 0; i < 3; ++i) {
                           // The first two data bytes get all bits set, so the first code read is
                           // the largest of its width, which names no table entry at that point.
                           d[p + 12] = d[p + 13] = '\xFF';
                           // Steps over the image block, then over the next control extension of 8
                           // bytes, to the next descriptor. After the third frame p is not used
                           // again.
                           p += GifDecoder::BlockLength(d, p);
                           p += 8;
                       }
                       return d;
                   },
                   false, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(GifCorruption, EveryTruncationLoadsCleanly) {
    const std::string data = ThreeFrames();
    size_t lastFrames = 0;
    // Runs from the empty input up to and including the whole file.
    for (size_t n = 0; n <= data.size(); ++n) {
        GifDecoder gif;
        // The result is not checked, since a cut file may be refused; the frames found so far are
        // what counts.
        gif.Parse(data.substr(0, n));
        EXPECT_GE(gif.Frames().size(), lastFrames) << n; // a longer prefix never loses a frame
        lastFrames = gif.Frames().size();
        CAnimatedPicture picture;
        bool loaded = picture.LoadData(data.substr(0, n));
        // The picture must agree with the bare decoder at every length: one complete frame is
        // enough to load, and two are needed to animate.
        EXPECT_EQ(loaded, gif.Frames().size() >= 1) << n;
        picture.Start();
        EXPECT_EQ(picture.IsAnimating(), gif.Frames().size() >= 2) << n;
    }
    // Makes sure the loop ended with all the frames; a decoder that never found any would pass the
    // checks above.
    EXPECT_EQ(lastFrames, 3u);
}

TEST(AnimatedPicture, ShippedAnimationsPlay) {
    for (int id : {347, 560}) {
        CAnimatedPicture picture;
        ASSERT_TRUE(picture.LoadFromResource(id)) << id;
        EXPECT_GT(picture.FrameCount(), 1u);
        EXPECT_TRUE(picture.Start());
        EXPECT_TRUE(picture.IsAnimating());
    }
    CAnimatedPicture missing;
    // An id without a resource gives false, the same answer as data that cannot be read.
    EXPECT_FALSE(missing.LoadFromResource(9999));
}

TEST(GifDecoder, AgreesWithAnIndependentReaderOnTheShippedAnimations) {
    for (int id : {347, 560}) {
        std::string bytes;
        ASSERT_TRUE(plat::LoadResourceData("CARTOON", id, bytes));
        GifDecoder gif;
        ASSERT_TRUE(gif.Parse(bytes));
        // QBuffer does not copy the array it is given, so data has to outlive both the buffer and
        // the reader.
        QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "gif");
        // Asserted first, since comparing pixels means little if the two readers disagree on the
        // number of frames.
        ASSERT_EQ(static_cast<size_t>(reader.imageCount()), gif.Frames().size()) << id;
        // The first frame covers the whole screen in both animations.
        QImage theirs = reader.read().convertToFormat(QImage::Format_ARGB32);
        QImage ours = gif.DecodeFrame(0);
        ASSERT_EQ(theirs.size(), ours.size());
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
                // Where our pixel is fully transparent, just the alpha is compared, because the
                // colour stored under it is not visible and may differ between the two readers.
                ASSERT_TRUE(qAlpha(a) == 0 ? qAlpha(b) == 0 : a == b) << id << " " << x << "," << y;
            }
    }
}
