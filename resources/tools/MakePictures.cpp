// Draws the client's numbered pictures into resources/: image buttons, the start-up dialog's
// banner and close button, page badges, the logo and the two animations.
// Run: corvane_make_pictures <resources folder>
#include "resources/tools/GifEncoder.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

QString g_Out;

const QColor kGreyFill(225, 225, 225);
const QColor kGreyBorder(160, 160, 160);
const QColor kText(40, 40, 40);
const QColor kBlue(0, 110, 200);
const QColor kBlueLight(205, 228, 248);

QFont Face(int pixels, bool bold) {
    QFont f(QStringLiteral("Carlito"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void Save(const QImage& image, const QString& rel) {
    QString path = g_Out + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A rounded button on a key colour that the program keys out. Kept away from the key colour
// so antialiased edges never turn into holes.
QImage Button(int w, int h, const QString& text, bool accent, const QColor& key, int textPx = 14) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(key);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(0.5, 0.5, w - 1, h - 1);
    QColor fill = accent ? kBlue : kGreyFill;
    QColor border = accent ? QColor(0, 80, 160) : kGreyBorder;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 4, 4);
    if (!accent) {
        p.setPen(QPen(QColor(245, 245, 245), 1));
        p.drawLine(QPointF(4, 1.5), QPointF(w - 4, 1.5));
    }
    p.setFont(Face(textPx, accent));
    p.setPen(accent ? QColor(250, 250, 250) : kText);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    p.end();
    // Antialiasing may blend to the key exactly at the corners only; nudge inner pixels away.
    const QRgb k = key.rgb() & 0xFFFFFF;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == k)
                image.setPixel(x, y, qRgb(qRed(k) ^ 1, qGreen(k) ^ 1, qBlue(k) ^ 1));
    return image;
}

QImage CloseButtons() {
    // Three 32 x 16 images: normal, hover, pressed; silver is the mask colour.
    QImage image(96, 16, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor backs[3] = {QColor(80, 80, 80), QColor(200, 60, 60), QColor(150, 30, 30)};
    for (int i = 0; i < 3; ++i) {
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
    QImage image(440, 50, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 440, 0);
    g.setColorAt(0, QColor(20, 70, 130));
    g.setColorAt(1, QColor(40, 130, 200));
    p.fillRect(image.rect(), g);
    // A trace of readings across the banner.
    QPainterPath wave;
    wave.moveTo(270, 30);
    for (int x = 270; x <= 440; x += 4)
        wave.lineTo(x, 30 - 10 * std::sin((x - 270) / 16.0) * std::exp(-(x - 270) / 200.0));
    p.setPen(QPen(QColor(150, 210, 250), 2));
    p.drawPath(wave);
    p.setPen(QColor(255, 255, 255));
    p.setFont(Face(26, true));
    p.drawText(QRect(16, 0, 300, 50), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Corvane"));
    p.setFont(Face(12, false));
    p.setPen(QColor(200, 225, 245));
    p.drawText(QRect(130, 4, 200, 44), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Data logger monitoring"));
    return image;
}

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

void WriteGif(const QString& rel, int w, int h, const std::vector<QImage>& frames,
              const std::vector<int>& delays, bool clearBackground) {
    const auto palette = gifenc::DrawingPalette();
    std::vector<gifenc::Frame> out;
    for (size_t i = 0; i < frames.size(); ++i) {
        gifenc::Frame f;
        f.width = w;
        f.height = h;
        f.delay = delays[i];
        f.disposal = clearBackground ? 2 : 1;
        f.transparentIndex = clearBackground ? 255 : -1;
        f.indices = gifenc::Quantise(frames[i], palette, f.transparentIndex);
        out.push_back(std::move(f));
    }
    std::vector<QRgb> full = palette;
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
    std::vector<QImage> frames;
    std::vector<int> delays;
    const int glow[] = {0, 60, 130, 200, 130, 60};
    for (int level : glow) {
        QImage f(24, 24, QImage::Format_ARGB32);
        f.fill(QColor(40, 40, 40));
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(QColor(110 + level * 145 / 200, 110 - level * 70 / 200, 110 - level * 70 / 200));
        p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(QRectF(7, 6, 6, 4));
        frames.push_back(f);
        delays.push_back(level == 200 ? 30 : 12);
    }
    WriteGif(QStringLiteral("cartoon/560.gif"), 24, 24, frames, delays, false);
}

// The Live Check spinner: eight dots, the bright one going round.
void ProgressAnimation() {
    std::vector<QImage> frames;
    std::vector<int> delays;
    for (int step = 0; step < 8; ++step) {
        QImage f(32, 32, QImage::Format_ARGB32);
        f.fill(Qt::transparent);
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 8; ++i) {
            double a = (i * 45 - 90) * 3.14159265358979 / 180.0;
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
    WriteGif(QStringLiteral("cartoon/347.gif"), 32, 32, frames, delays, true);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    g_Out = QString::fromLocal8Bit(argv[1]);
    const QColor white(255, 255, 255), green(0, 255, 0), black(0, 0, 0);

    // Start-up dialog: link mode, page profile, OK and Cancel, close button, banner.
    Save(Button(96, 24, "Active Mode", false, white), "bitmaps/379.png");
    Save(Button(96, 24, "Active Mode", true, white), "bitmaps/380.png");
    Save(Button(96, 24, "Passive Mode", false, white), "bitmaps/381.png");
    Save(Button(96, 24, "Passive Mode", true, white), "bitmaps/382.png");
    for (int i = 0; i < 3; ++i) {
        Save(Button(64, 24, QString::number(i + 1), false, white), QString("bitmaps/%1.png").arg(373 + i));
        Save(Button(64, 24, QString::number(i + 1), true, white), QString("bitmaps/%1.png").arg(376 + i));
    }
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

    // Reset Notice: black is keyed out.
    Save(Button(160, 32, "Reset Current Profile", false, black, 15), "bitmaps/269.png");
    Save(Button(160, 32, "Reset Current Profile", true, black, 15), "bitmaps/270.png");
    Save(Button(84, 32, "Cancel", false, black, 15), "bitmaps/266.png");
    Save(Button(84, 32, "Cancel", true, black, 15), "bitmaps/267.png");

    LinkStoppedAnimation();
    ProgressAnimation();
    return 0;
}
