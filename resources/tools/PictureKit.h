// Drawing helpers the picture generators share: the programs' face and the rounded button on a
// key colour.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace pictures {

inline const QColor kGreyFill(225, 225, 225);
inline const QColor kGreyBorder(160, 160, 160);
inline const QColor kText(40, 40, 40);
inline const QColor kBlue(0, 110, 200);
inline const QColor kBlueLight(205, 228, 248);

inline QFont Face(int pixels, bool bold) {
    QFont f(QStringLiteral("Carlito"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A rounded button on a key colour that the program keys out. Kept away from the key colour
// so antialiased edges never turn into holes.
inline QImage Button(int w, int h, const QString& text, bool accent, const QColor& key, int textPx = 14) {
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

} // namespace pictures
