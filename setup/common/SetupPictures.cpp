/*
 * Draws a round lamp and a small arrow button with QPainter, in two variants each, and registers
 * the drawing functions under the picture numbers. SetupPicture registers before it loads, so
 * callers need no order of their own, and the once flag makes repeated or simultaneous calls
 * harmless.
 */
#include "setup/common/SetupPictures.h"

#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"

#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace {

// Transparent round the lamp, so the page's own colour shows there.
QImage Lamp(const QColor& colour) {
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The glow's centre (8, 7) lies up and left of the lamp's own centre (10, 10), which makes the
    // disc look like a lit ball.
    QRadialGradient glow(QPointF(8, 7), 10);
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(1, colour);
    painter.setPen(QPen(QColor(70, 70, 70), 1));
    painter.setBrush(glow);
    // The half-pixel edges put the one-pixel pen on whole pixels: a line at 2.5 covers 2 to 3, so
    // the outline stays sharp.
    painter.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    return image;
}

QImage SetButton(bool hover) {
    QImage image(26, 22, QImage::Format_ARGB32);
    // White has to match the transparent colour given in SetSetButtonPictures; it is what remains
    // outside the rounded corners.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 22);
    face.setColorAt(0, hover ? QColor(120, 190, 255) : QColor(90, 140, 210));
    face.setColorAt(1, hover ? QColor(40, 110, 200) : QColor(30, 70, 150));
    painter.setPen(QPen(QColor(20, 40, 90), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 23, 19), 4, 4);
    // An arrow into the logger: the value goes down the link.
    QPainterPath arrow;
    arrow.moveTo(7, 9);
    arrow.lineTo(13, 9);
    arrow.lineTo(13, 5.5);
    arrow.lineTo(19.5, 11);
    arrow.lineTo(13, 16.5);
    arrow.lineTo(13, 13);
    arrow.lineTo(7, 13);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    // Slightly off white, so the arrow differs from the transparent colour.
    painter.setBrush(QColor(250, 250, 250));
    painter.drawPath(arrow);
    return image;
}

} // namespace

void RegisterSetupPictures() {
    static std::once_flag once;
    std::call_once(once, [] {
        plat::RegisterBitmapResource(IDB_LAMP_OFF, [] { return Lamp(QColor(150, 150, 150)); });
        plat::RegisterBitmapResource(IDB_LAMP_ON, [] { return Lamp(QColor(20, 180, 40)); });
        plat::RegisterBitmapResource(IDB_SET_HOVER, [] { return SetButton(true); });
        plat::RegisterBitmapResource(IDB_SET_NORMAL, [] { return SetButton(false); });
    });
}

QImage SetupPicture(int id) {
    RegisterSetupPictures();
    return plat::LoadBitmapResource(id);
}

void SetSetButtonPictures(plat::ImageButton& button) {
    button.SetImages(SetupPicture(IDB_SET_NORMAL), SetupPicture(IDB_SET_HOVER), Qt::white);
}
