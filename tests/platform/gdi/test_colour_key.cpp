// Colour-keyed pictures as the programs draw them, stretched by the layout factors onto their
// page: no pixel of the key colour, nor of what antialiasing mixed of it into the edges, shows.
#include "platform/gdi/Dc.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/ColourKey.h"
#include "platform/ui/ImageButton.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct KeyedCase {
    int picture;
    QRgb key;
};

void PrintTo(const KeyedCase& c, std::ostream* os) {
    *os << "picture " << c.picture;
}

// A pixel where the key's own channel stands out as it does in the key: a fringe.
bool LooksLikeKey(QRgb pixel, QRgb key) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (key == qRgb(0, 255, 0))
        return g - std::max(r, b) > 16;
    return false;
}

class Keyed : public ::testing::TestWithParam<KeyedCase> {};

TEST_P(Keyed, NoKeyColouredFringeAtAnyScale) {
    const KeyedCase& c = GetParam();
    const QImage picture = plat::LoadBitmapResource(c.picture);
    ASSERT_FALSE(picture.isNull());
    bool hasKey = false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            hasKey = hasKey || (picture.pixel(x, y) & 0xFFFFFFu) == (c.key & 0xFFFFFFu);
    ASSERT_TRUE(hasKey) << "the picture has key pixels to remove";
    for (const double scale : {1.0, 1.45, 2.0}) {
        const QSize size(static_cast<int>(picture.width() * scale),
                         static_cast<int>(picture.height() * 1.26 * scale));
        // As an image button on the dark page, and through the colour-keyed blit.
        plat::ImageButton button;
        button.SetImages(picture, QImage(), QColor::fromRgb(c.key));
        button.resize(size);
        QImage shown(size, QImage::Format_ARGB32);
        shown.fill(QColor(40, 40, 40));
        button.render(&shown);
        QImage blitted(size, QImage::Format_ARGB32);
        blitted.fill(QColor(240, 240, 240));
        {
            QPainter painter(&blitted);
            plat::Dc dc(painter);
            dc.TransparentBlt(0, 0, size.width(), size.height(), picture, 0, 0, picture.width(),
                              picture.height(), plat::RGB(qRed(c.key), qGreen(c.key), qBlue(c.key)));
        }
        for (const QImage* image : {&shown, &blitted}) {
            int fringe = 0;
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                    fringe += LooksLikeKey(image->pixel(x, y), c.key);
            EXPECT_EQ(fringe, 0) << "scale " << scale;
        }
    }
}

// The page buttons and OK/Cancel of the main window and the start-up dialog (green key).
INSTANTIATE_TEST_SUITE_P(Pictures, Keyed,
                         ::testing::Values(KeyedCase{288, qRgb(0, 255, 0)}, KeyedCase{289, qRgb(0, 255, 0)},
                                           KeyedCase{229, qRgb(0, 255, 0)}, KeyedCase{232, qRgb(0, 255, 0)},
                                           KeyedCase{350, qRgb(0, 255, 0)}, KeyedCase{526, qRgb(0, 255, 0)},
                                           KeyedCase{527, qRgb(0, 255, 0)}, KeyedCase{528, qRgb(0, 255, 0)},
                                           KeyedCase{529, qRgb(0, 255, 0)}));

// The unmixing keeps what is no blend: interior and border colours stay, exact key goes.
TEST(KeyOut, KeepsThePictureAndUnmixesOnlyBlendsOfTheKey) {
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 255, 0));     // key
    image.setPixel(1, 0, qRgb(80, 208, 80));   // half key, half grey
    image.setPixel(2, 0, qRgb(160, 160, 160)); // border grey
    image.setPixel(3, 0, qRgb(20, 240, 30));   // a green of the picture, far from any blend
    const QImage out = plat::KeyOut(image, qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(out.pixel(1, 0) & 0xFFFFFFu, qRgb(160, 160, 160) & 0xFFFFFFu);
    EXPECT_NEAR(qAlpha(out.pixel(1, 0)), 128, 3);
    EXPECT_EQ(out.pixel(2, 0), qRgb(160, 160, 160));
    EXPECT_EQ(out.pixel(3, 0), qRgb(20, 240, 30));
}

} // namespace
