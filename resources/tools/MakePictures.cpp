// Draws the client's numbered pictures into resources/: image buttons, the start-up dialog's
// banner and close button, page badges, the logo, the two animations, and (LivePictures.cpp,
// MakeHmiPictures.cpp) the live view's and the HMI pages' pictures; and (ProgramIcons.cpp) the
// desktop icons of the four programs.
// Run: corvane_make_pictures <resources folder>
#include "resources/tools/GifEncoder.h"
#include "resources/tools/HistoryPictures.h"
#include "resources/tools/LivePictures.h"
#include "resources/tools/MakeHmiPictures.h"
#include "resources/tools/PictureKit.h"
#include "resources/tools/ProgramIcons.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace pictures;

// Draws the client's pictures without a display and writes them below one output folder. That
// folder is held here: main sets it from the command line before anything is drawn, and Save and
// WriteGif put it in front of their relative paths. The still-picture makers each return a
// finished QImage, and main pairs it with a file number. The two animations collect frames and
// write them through WriteGif. The makers for the live, HMI and history pictures receive Save as a
// callback, so they need not know the folder.
QString g_Out;

// Missing subfolders are created first, because QImage::save does not create them. The file format
// follows from the suffix of the path. A picture that cannot be written is reported on stderr and
// the run goes on with the next one.
void Save(const QImage& image, const QString& rel) {
    QString path = g_Out + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// One strip holds the three states side by side, so the order of the colours in backs is the order
// of the cells.
QImage CloseButtons() {
    // Three 32 x 16 images: normal, hover, pressed; silver is the mask colour.
    QImage image(96, 16, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor backs[3] = {QColor(80, 80, 80), QColor(200, 60, 60), QColor(150, 30, 30)};
    for (int i = 0; i < 3; ++i) {
        // The button is inset 1 pixel within its cell, leaving silver on each side. The cell's
        // centre is (16, 8) for the first and (48, 8) for the second, and the cross is drawn
        // around that point.
        QRectF cell(i * 32 + 1, 1, 30, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(backs[i]);
        p.drawRoundedRect(cell, 3, 3);
        p.setPen(QPen(QColor(245, 245, 245), 2, Qt::SolidLine, Qt::RoundCap));
        QPointF c = cell.center();
        p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    }
    return image;
}

QImage Banner() {
    // No fill is needed after construction, since the gradient below covers the whole picture.
    QImage image(440, 50, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 440, 0);
    g.setColorAt(0, QColor(20, 70, 130));
    g.setColorAt(1, QColor(40, 130, 200));
    p.fillRect(image.rect(), g);
    // A trace of readings across the banner.
    QPainterPath wave;
    // A sine that dies away to the right around the line y = 30, in steps of 4 pixels. At x = 294
    // the sine is about 1 and the damping about 0.89, so the curve stands near y = 21. The minus
    // in front makes positive swings go up.
    wave.moveTo(270, 30);
    for (int x = 270; x <= 440; x += 4)
        wave.lineTo(x, 30 - 10 * std::sin((x - 270) / 16.0) * std::exp(-(x - 270) / 200.0));
    p.setPen(QPen(QColor(150, 210, 250), 2));
    p.drawPath(wave);
    p.setPen(QColor(255, 255, 255));
    p.setFont(Face(26, true));
    // The texts come after the trace so that they stay on top where their boxes overlap it.
    p.drawText(QRect(16, 0, 300, 50), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Corvane"));
    p.setFont(Face(12, false));
    p.setPen(QColor(200, 225, 245));
    p.drawText(QRect(130, 4, 200, 44), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Data logger monitoring"));
    return image;
}

// No key colour is used: the picture is opaque and its ground is the same dark grey, 40, that Lamp
// and the link animation use. With accent the word becomes a badge on a framed blue plate,
// otherwise it stands alone in blue.
QImage DarkLabel(const QString& text, bool accent) {
    QImage image(100, 24, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (accent) {
        p.setPen(QPen(QColor(0, 140, 230), 1));
        p.setBrush(QColor(25, 60, 100));
        p.drawRoundedRect(QRectF(0.5, 2.5, 99, 19), 4, 4);
    }
    p.setFont(Face(15, true));
    p.setPen(accent ? QColor(235, 245, 255) : QColor(0, 150, 235));
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// A page button of the main window's top strip: the word on the dark strip, grey when normal and
// blue when its page is on show; pure green around it is keyed out. A hover picture lifts the
// grey and gives it a blue rim.
QImage PageButtonPicture(const QString& text, bool highlighted, bool hover = false) {
    // The border's outer edge lies 1 pixel inside the picture, so a green rim remains on all four
    // sides as well as in the rounded corners.
    QImage image(100, 28, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Being highlighted wins over hover: with both set, the picture is the same as when
    // highlighted alone. Hover changes the fill and the border but not the colour of the word.
    const QColor fill = highlighted ? QColor(0, 102, 204) : hover ? QColor(90, 90, 90) : QColor(70, 70, 70);
    const QColor border = highlighted || hover ? QColor(90, 170, 240) : QColor(110, 110, 110);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, 97, 25), 5, 5);
    p.setFont(Face(15, true));
    p.setPen(highlighted ? QColor(255, 255, 255) : QColor(200, 200, 200));
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// The minimise and exit buttons of the top strip; pure red is keyed out.
QImage StripButton(int w, int h, bool exitButton, bool hover) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor back = hover ? (exitButton ? QColor(200, 50, 50) : QColor(90, 90, 90)) : QColor(40, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRect(QRectF(0, 0, w, h));
    p.setPen(QPen(QColor(235, 235, 235), 1.6, Qt::SolidLine, Qt::RoundCap));
    // The signs are placed from the centre, so the two button widths, 30 and 40, need no separate
    // coordinates. The cross spans 8 pixels, and the minimise bar lies 4 below the centre.
    const QPointF c(w / 2.0, h / 2.0);
    if (exitButton) {
        p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    } else {
        p.drawLine(c + QPointF(-5, 4), c + QPointF(5, 4));
    }
    return image;
}

// A page button of the data pages' host: a small picture and a word on the dark strip, blue
// when its page is on show; magenta around it is keyed out.
enum class HostGlyph { Gear, Table };

// The glyph is centred on (24, 24) in the left part and the word starts at x = 44. Both use the
// same ink, which is brighter when the page is selected.
QImage HostPageButton(HostGlyph glyph, const QString& word, bool selected) {
    QImage image(100, 48, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(selected ? QColor(90, 170, 240) : QColor(110, 110, 110), 2));
    p.setBrush(selected ? QColor(0, 102, 204) : QColor(70, 70, 70));
    p.drawRoundedRect(QRectF(2, 2, 96, 44), 8, 8);
    const QColor ink = selected ? QColor(255, 255, 255) : QColor(205, 205, 205);
    const QPointF c(24, 24);
    if (glyph == HostGlyph::Gear) {
        p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::FlatCap));
        // Eight short spokes, 45 degrees apart, form the teeth from radius 9 to 15.
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265358979 / 4;
            p.drawLine(c + QPointF(9 * std::cos(a), 9 * std::sin(a)),
                       c + QPointF(15 * std::cos(a), 15 * std::sin(a)));
        }
        p.setPen(QPen(ink, 4));
        p.setBrush(Qt::NoBrush);
        // The ring's pen is 4 wide on radius 8, so it covers radius 6 to 10 and overlaps the inner
        // ends of the teeth. A thinner ring would leave them floating.
        p.drawEllipse(c, 8, 8);
    } else {
        p.setPen(QPen(ink, 2.5));
        p.setBrush(Qt::NoBrush);
        const QRectF table(10, 11, 28, 26);
        p.drawRect(table);
        // Three lines at steps of 6.5 divide the height of 26 into four equal rows. The upright
        // line after the loop sets off a narrow first column.
        for (int row = 1; row < 4; ++row)
            p.drawLine(QPointF(table.left(), table.top() + row * 6.5),
                       QPointF(table.right(), table.top() + row * 6.5));
        p.drawLine(QPointF(table.left() + 10, table.top()), QPointF(table.left() + 10, table.bottom()));
    }
    p.setPen(ink);
    p.setFont(Face(21, true));
    p.drawText(QRectF(44, 0, 54, 48), Qt::AlignVCenter | Qt::AlignLeft, word);
    return image;
}

// A round lamp on the dark strip.
QImage Lamp(const QColor& colour) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The glow is centred on (10, 9) while the lamp's middle is (12, 12), which makes the lamp
    // look lit from the upper left.
    QRadialGradient glow(QPointF(10, 9), 11);
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(1, colour);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(glow);
    p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
    return image;
}

// A chart style button: a small chart of its kind beside its name, blue when chosen.
enum class ChartGlyph { Line, DotsAndLine, Bar, Curve, Area };

// The glyph's size comes from the height alone and the name takes whatever width is left, so the
// same code serves the 84 by 32, 120 by 44 and 150 by 44 buttons. The key colour shows only
// outside the rounded corners.
QImage ChartStyleButton(int w, int h, ChartGlyph glyph, const QString& name, bool chosen, const QColor& key) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(key);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(chosen ? QColor(0, 80, 160) : kGreyBorder, 1));
    p.setBrush(chosen ? kBlue : kGreyFill);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    const QColor ink = chosen ? QColor(250, 250, 250) : kText;
    // The area is 10 wider than it is high: 30 by 20 in a button 32 high, 42 by 32 in one 44 high.
    const QRectF box(6, 6, h - 12 + 10, h - 12); // the glyph's area at the left
    const double values[] = {0.35, 0.7, 0.5, 0.85, 0.6};
    auto at = [&](int i) {
        // Spreads the five values evenly over the full width and measures them up from the bottom.
        // In a button 44 high, at(1) is 6 + 10.5 = 16.5 across and 38 - 0.7 * 32 = 15.6 down.
        return QPointF(box.left() + i * box.width() / 4, box.bottom() - values[i] * box.height());
    };
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (glyph == ChartGlyph::Bar) {
        for (int i = 0; i < 5; ++i) {
            // A bar is a sixth of the width and the step is 1.25 bars, so the fifth bar ends at 4
            // * 1.25 + 1 = 6 bars, exactly the right edge of the area.
            const double bw = box.width() / 6;
            p.fillRect(QRectF(box.left() + i * bw * 1.25, box.bottom() - values[i] * box.height(), bw,
                              values[i] * box.height()),
                       ink);
        }
    } else if (glyph == ChartGlyph::Curve) {
        QPainterPath path(at(0));
        // A single Bézier segment from the first point to the last. The points 1 and 3, moved 8 up
        // and 8 down, only pull on the curve, which does not pass through them; the middle value
        // is not used.
        path.cubicTo(at(1) + QPointF(0, -8), at(3) + QPointF(0, 8), at(4));
        p.drawPath(path);
    } else {
        // Line, dots and area share this polyline. For the area it is led down to the two bottom
        // corners and closed before it is filled.
        QPainterPath path(at(0));
        for (int i = 1; i < 5; ++i)
            path.lineTo(at(i));
        if (glyph == ChartGlyph::Area) {
            path.lineTo(box.bottomRight());
            path.lineTo(box.bottomLeft());
            path.closeSubpath();
            p.setBrush(ink);
        }
        p.drawPath(path);
        if (glyph == ChartGlyph::DotsAndLine) {
            // The brush is set only after the path is drawn. Qt fills an open path as if it were
            // closed, so an earlier brush would turn the line into a solid shape.
            p.setBrush(ink);
            for (int i = 0; i < 5; ++i)
                p.drawEllipse(at(i), 2.2, 2.2);
        }
    }
    p.setPen(ink);
    p.setFont(Face(13, chosen));
    // The text box starts 6 pixels after the glyph and always ends 4 before the right edge. In a
    // 150 by 44 button it runs from 54 to 146.
    p.drawText(QRectF(box.right() + 6, 0, w - box.right() - 10, h), Qt::AlignVCenter | Qt::AlignLeft, name);
    return image;
}

// Takes the frames and their delays as parallel lists, so delays must have at least as many
// entries as frames, and w and h must be the size of each frame. The file is written through the
// encoder and QFile rather than Save, as Qt's own image writer does not produce GIF.
void WriteGif(const QString& rel, int w, int h, const std::vector<QImage>& frames,
              const std::vector<int>& delays, bool clearBackground) {
    const auto palette = gifenc::DrawingPalette();
    std::vector<gifenc::Frame> out;
    for (size_t i = 0; i < frames.size(); ++i) {
        gifenc::Frame f;
        f.width = w;
        f.height = h;
        f.delay = delays[i];
        // In GIF, disposal 2 clears the frame's area before the next one is shown and 1 leaves it
        // standing. Frames with transparent parts need 2, or the previous frame would show through
        // them.
        f.disposal = clearBackground ? 2 : 1;
        f.transparentIndex = clearBackground ? 255 : -1;
        // The same index that the frame declares transparent is handed to the quantiser, with -1
        // standing for none. The palette given here is the one without the padding added below.
        f.indices = gifenc::Quantise(frames[i], palette, f.transparentIndex);
        out.push_back(std::move(f));
    }
    std::vector<QRgb> full = palette;
    // The colour table is brought to 256 entries, the padding being black, so that the transparent
    // index 255 lies inside it.
    full.resize(256, qRgb(0, 0, 0));
    std::string bytes = gifenc::Encode(w, h, full, out);
    QString path = g_Out + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The link-stopped lamp: a grey lamp whose red glow rises and falls, on the dark strip.
void LinkStoppedAnimation() {
    // The lamp has the same size, ground and outline as the still pictures from Lamp, so changing
    // from one to the other does not make it jump. The list of levels ends on 60 and starts on 0,
    // so a repeat continues the fall without showing a frame twice.
    std::vector<QImage> frames;
    std::vector<int> delays;
    const int glow[] = {0, 60, 130, 200, 130, 60};
    for (int level : glow) {
        QImage f(24, 24, QImage::Format_ARGB32);
        f.fill(QColor(40, 40, 40));
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 20, 20), 1));
        // Blends from grey to red with whole numbers. Level 0 gives (110, 110, 110), level 60
        // gives (153, 89, 89) and level 200 gives (255, 40, 40). Levels above 200 would push red
        // past 255, the highest value a channel can take.
        p.setBrush(QColor(110 + level * 145 / 200, 110 - level * 70 / 200, 110 - level * 70 / 200));
        p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(QRectF(7, 6, 6, 4));
        frames.push_back(f);
        // The brightest frame is held two and a half times as long as the others, so the glow
        // seems to rest at its peak.
        delays.push_back(level == 200 ? 30 : 12);
    }
    WriteGif(QStringLiteral("cartoon/560.gif"), 24, 24, frames, delays, false);
}

// The Live Check spinner: eight dots, the bright one going round.
void ProgressAnimation() {
    // Eight frames make one full round, one for each position of the bright dot, so the last leads
    // straight back to the first.
    std::vector<QImage> frames;
    std::vector<int> delays;
    for (int step = 0; step < 8; ++step) {
        QImage f(32, 32, QImage::Format_ARGB32);
        f.fill(Qt::transparent);
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 8; ++i) {
            // Dot 0 is at the top because of the -90, and the following dots go clockwise, as y
            // grows downwards.
            double a = (i * 45 - 90) * 3.14159265358979 / 180.0;
            // Tells how many steps ago the bright dot stood here. Adding 8 keeps the remainder
            // from going negative: in step 0, dot 7 gives (0 - 7 + 8) % 8 = 1 and becomes the
            // paler trailing dot.
            int age = (step - i + 8) % 8;
            QColor c = age == 0   ? QColor(0, 102, 204)
                       : age == 1 ? QColor(51, 153, 204)
                                  : QColor(153, 153, 153);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            double r = age == 0 ? 3.5 : 2.5;
            p.drawEllipse(QPointF(16 + 11 * std::cos(a), 16 + 11 * std::sin(a)), r, r);
        }
        frames.push_back(f);
        delays.push_back(10);
    }
    // The background must be cleared between frames: the bright dot has radius 3.5 and the others
    // 2.5, so without clearing a rim of the old bright dot would stay around its smaller
    // successor.
    WriteGif(QStringLiteral("cartoon/347.gif"), 32, 32, frames, delays, true);
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin while it is
    // constructed. The offscreen plugin lets the tool run on a machine without a display, and the
    // application object is needed for drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object has been made, since Qt takes the options it knows out
    // of argc and argv. What is left is the program's name and the folder; further arguments are
    // ignored.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    // Must be set before the first Save, which would otherwise build paths that begin at the root.
    g_Out = QString::fromLocal8Bit(argv[1]);
    const QColor white(255, 255, 255), green(0, 255, 0), black(0, 0, 0);

    // Start-up dialog: link mode, run mode, page profile, OK and Cancel, close button, banner.
    Save(Button(96, 24, "Active Mode", false, white), "bitmaps/379.png");
    Save(Button(96, 24, "Active Mode", true, white), "bitmaps/380.png");
    Save(Button(96, 24, "Passive Mode", false, white), "bitmaps/381.png");
    Save(Button(96, 24, "Passive Mode", true, white), "bitmaps/382.png");
    Save(Button(96, 24, "Direct Mode", false, white), "bitmaps/383.png");
    Save(Button(96, 24, "Direct Mode", true, white), "bitmaps/384.png");
    Save(Button(96, 24, "Server Mode", false, white), "bitmaps/385.png");
    Save(Button(96, 24, "Server Mode", true, white), "bitmaps/386.png");
    for (int i = 0; i < 3; ++i) {
        // The three plain page buttons take 373 to 375 and their counterparts 376 to 378, so the
        // two looks of one page lie 3 numbers apart, not next to each other as in the pairs above.
        Save(Button(64, 24, QString::number(i + 1), false, white), QString("bitmaps/%1.png").arg(373 + i));
        Save(Button(64, 24, QString::number(i + 1), true, white), QString("bitmaps/%1.png").arg(376 + i));
    }
    // From here on the numbers follow no pattern: for OK the true look has the lower number, for
    // Cancel the higher. Look up each number rather than deriving it from its neighbour.
    Save(Button(76, 26, "OK", true, green), "bitmaps/527.png");
    Save(Button(76, 26, "OK", false, green), "bitmaps/528.png");
    Save(Button(76, 26, "Cancel", true, green), "bitmaps/529.png");
    Save(Button(76, 26, "Cancel", false, green), "bitmaps/526.png");
    Save(CloseButtons(), "bitmaps/273.png");
    Save(Banner(), "png/570.png");

    // Main window: logo and page badges (the badge of state 1 is 419, of state 2 is 418).
    Save(DarkLabel("CORVANE", false), "bitmaps/416.png");
    Save(DarkLabel("Page 1", true), "bitmaps/417.png");
    Save(DarkLabel("Page 2", true), "bitmaps/419.png");
    Save(DarkLabel("Page 3", true), "bitmaps/418.png");

    // Main window: page buttons (Function, Live, History, System, Data), minimise and exit, the link
    // lamps and the program icon.
    Save(PageButtonPicture("Function", false), "bitmaps/288.png");
    Save(PageButtonPicture("Function", true), "bitmaps/289.png");
    Save(PageButtonPicture("Live", false), "bitmaps/229.png");
    Save(PageButtonPicture("Live", true), "bitmaps/232.png");
    // The order is reversed against the Function pair: the highlighted picture, 230, comes before
    // the plain one, 231.
    Save(PageButtonPicture("History", false), "bitmaps/231.png");
    Save(PageButtonPicture("History", true), "bitmaps/230.png");
    // System has only the plain picture, while Data has three: plain, highlighted and, at 292, the
    // hover look.
    Save(PageButtonPicture("System", false), "bitmaps/350.png");
    Save(PageButtonPicture("Data", false), "bitmaps/290.png");
    Save(PageButtonPicture("Data", true), "bitmaps/291.png");
    Save(PageButtonPicture("Data", false, true), "bitmaps/292.png");

    // The data pages' host: its Setup and History List buttons, plain and selected.
    Save(HostPageButton(HostGlyph::Gear, "Setup", false), "bitmaps/206.png");
    Save(HostPageButton(HostGlyph::Gear, "Setup", true), "bitmaps/257.png");
    Save(HostPageButton(HostGlyph::Table, "List", false), "bitmaps/361.png");
    Save(HostPageButton(HostGlyph::Table, "List", true), "bitmaps/362.png");
    Save(StripButton(30, 18, false, false), "bitmaps/357.png");
    Save(StripButton(30, 18, false, true), "bitmaps/358.png");
    Save(StripButton(40, 18, true, false), "bitmaps/359.png");
    Save(StripButton(40, 18, true, true), "bitmaps/360.png");
    // Blue and grey are the still states; the pulsing red one is the animation written by
    // LinkStoppedAnimation.
    Save(Lamp(QColor(0, 110, 230)), "bitmaps/441.png");
    Save(Lamp(QColor(120, 120, 120)), "bitmaps/442.png");
    Save(ProgramIcon(QStringLiteral("Corvane"), 32), "bitmaps/128.png");
    // The loops below build the path from the size and the name in lower case, so size 48 of a
    // program named Corvane goes to icons/48/corvane.png.
    Save(ProgramIcon(QStringLiteral("Corvane"), 24), "bitmaps/237.png");
    // The desktop's icons of the four programs, installed into the icon theme by size.
    for (const QString& program : IconPrograms())
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            Save(ProgramIcon(program, size), QString("icons/%1/%2.png").arg(size).arg(program.toLower()));

    // Reset Notice: black is keyed out.
    Save(Button(160, 32, "Reset Current Profile", false, black, 15), "bitmaps/269.png");
    Save(Button(160, 32, "Reset Current Profile", true, black, 15), "bitmaps/270.png");
    Save(Button(84, 32, "Cancel", false, black, 15), "bitmaps/266.png");
    Save(Button(84, 32, "Cancel", true, black, 15), "bitmaps/267.png");

    // Chart-graphics settings: grouping buttons (white keyed out), draw styles, OK and Cancel.
    Save(Button(110, 24, "The Same ID", true, white), "bitmaps/411.png");
    Save(Button(110, 24, "The Same ID", false, white), "bitmaps/412.png");
    Save(Button(110, 24, "The Same Channel", false, white), "bitmaps/410.png");
    Save(Button(110, 24, "The Same Channel", true, white), "bitmaps/413.png");
    Save(ChartStyleButton(84, 32, ChartGlyph::Line, "Line", true, white), "bitmaps/446.png");
    Save(ChartStyleButton(84, 32, ChartGlyph::Line, "Line", false, white), "bitmaps/443.png");
    Save(ChartStyleButton(84, 32, ChartGlyph::Bar, "Bar", true, white), "bitmaps/444.png");
    Save(ChartStyleButton(84, 32, ChartGlyph::Bar, "Bar", false, white), "bitmaps/445.png");
    Save(ChartStyleButton(84, 32, ChartGlyph::Curve, "Curve", true, white), "bitmaps/497.png");
    Save(ChartStyleButton(84, 32, ChartGlyph::Curve, "Curve", false, white), "bitmaps/496.png");
    // These four are the same drawings as the start-up dialog's OK and Cancel, stored under
    // numbers of their own. A change to the look of one set has to be repeated in the other if
    // they are to stay alike.
    Save(Button(76, 26, "OK", false, green), "bitmaps/245.png");
    Save(Button(76, 26, "OK", true, green), "bitmaps/238.png");
    Save(Button(76, 26, "Cancel", false, green), "bitmaps/243.png");
    Save(Button(76, 26, "Cancel", true, green), "bitmaps/244.png");

    // Chart style chooser of the history view: trend chart line, pane dots and line, bar,
    // curve and area, each chosen and not chosen.
    const struct {
        // Both numbers are spelled out because their order varies: for Line the chosen picture has
        // the lower number, 502 against 503, and for Area the higher, 506 against 505.
        int chosen, other;
        ChartGlyph glyph;
        const char* name;
    } styles[] = {{502, 503, ChartGlyph::Line, "Line"},
                  {514, 513, ChartGlyph::DotsAndLine, "Dots and Line"},
                  {500, 501, ChartGlyph::Bar, "Bar"},
                  {504, 499, ChartGlyph::Curve, "Curve"},
                  {506, 505, ChartGlyph::Area, "Area"}};
    for (const auto& style : styles) {
        Save(ChartStyleButton(150, 44, style.glyph, style.name, true, white),
             QString("bitmaps/%1.png").arg(style.chosen));
        Save(ChartStyleButton(150, 44, style.glyph, style.name, false, white),
             QString("bitmaps/%1.png").arg(style.other));
    }

    // History Setup: the style buttons of a pane query and of a chart query, chosen and not;
    // red is keyed out.
    const QColor red(255, 0, 0);
    const struct {
        // Bar is listed twice on purpose, as 224 and 208 and again as 509 and 508. The drawings
        // are identical, but each kind of query has its own numbers.
        int chosen, other;
        ChartGlyph glyph;
        const char* name;
    } setupStyles[] = {{225, 209, ChartGlyph::DotsAndLine, "Dots"}, {226, 210, ChartGlyph::Area, "Area"},
                       {224, 208, ChartGlyph::Bar, "Bar"},          {511, 510, ChartGlyph::Line, "Line"},
                       {507, 512, ChartGlyph::Curve, "Curve"},      {509, 508, ChartGlyph::Bar, "Bar"}};
    for (const auto& style : setupStyles) {
        Save(ChartStyleButton(120, 44, style.glyph, style.name, true, red),
             QString("bitmaps/%1.png").arg(style.chosen));
        Save(ChartStyleButton(120, 44, style.glyph, style.name, false, red),
             QString("bitmaps/%1.png").arg(style.other));
    }

    // The order of these calls does not matter, as each writes its own files and they share only
    // the output folder. That folder must be set by now, because the last three write through
    // Save.
    LinkStoppedAnimation();
    ProgressAnimation();
    MakeLivePictures(Save);
    MakeHmiPictures(Save);
    MakeHistoryPictures(Save);
    return 0;
}
