// Numbered pictures: files under the resources folder or pictures drawn in code.
#include "platform/gdi/Resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace plat;

TEST(Resources, FilesByNumberAndKind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("bitmaps");
    QDir(dir.path()).mkpath("cartoon");
    QImage png(3, 2, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(dir.path() + "/bitmaps/7.png"));
    QImage bmp(5, 4, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    ASSERT_TRUE(bmp.save(dir.path() + "/bitmaps/8.bmp"));
    QFile gif(dir.path() + "/cartoon/9.gif");
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write("GIF89a-data");
    // Closing flushes the buffered bytes to disk, so the load below sees the whole file.
    gif.close();

    SetResourceFolder(dir.path().toStdString());
    EXPECT_EQ(LoadBitmapResource(7).size(), QSize(3, 2));
    EXPECT_EQ(LoadBitmapResource(8).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(LoadBitmapResource(10).isNull());
    std::string bytes;
    EXPECT_TRUE(LoadResourceData("CARTOON", 9, bytes));
    EXPECT_EQ(bytes, "GIF89a-data");
    EXPECT_FALSE(LoadResourceData("CARTOON", 10, bytes));
    // The buffer still held the nine-numbered GIF bytes from the load before, so this proves that
    // a failed load clears it.
    EXPECT_TRUE(bytes.empty());

    // A drawing registered for a number wins over the file with that number. 7.png is 3 by 2 and
    // the drawing 9 by 9, so the size tells which source answered.
    RegisterBitmapResource(7, [] {
        QImage drawn(9, 9, QImage::Format_RGB32);
        drawn.fill(Qt::green);
        return drawn;
    });
    EXPECT_EQ(LoadBitmapResource(7).size(), QSize(9, 9));
    // A null function removes the drawing, and number 7 comes from the folder again.
    RegisterBitmapResource(7, nullptr);
    EXPECT_EQ(LoadBitmapResource(7).size(), QSize(3, 2));
    SetResourceFolder("");
}
