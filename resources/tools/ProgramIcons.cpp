/*
 * Paints each icon with QPainter onto a transparent square image. ProgramIcon matches the name to
 * one of four drawing functions and hands it a painter and a scale, the pixels per grid unit. Each
 * of the four paints its Tile first and its sign on top, so a later shape covers an earlier one.
 * Pen and brush stay set on the shared painter from one shape to the next, so the order of the set
 * calls matters.
 */
#include "resources/tools/ProgramIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace pictures {

namespace {

// The outline is centred on the rectangle's edge, so with its pen of 1.5 units it reaches from
// 0.75 to 31.25 and stays inside the 32 units of the image.
void Tile(QPainter& p, double s, const QColor& edge, const QColor& fill) {
    p.setPen(QPen(edge, 1.5 * s));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5 * s, 1.5 * s, 29 * s, 29 * s), 6 * s, 6 * s);
}

// The monitoring client: a trace of readings.
void Trace(QPainter& p, double s) {
    Tile(p, s, QColor(0, 80, 160), QColor(0, 120, 215));
    QPainterPath trace;
    trace.moveTo(5 * s, 22 * s);
    trace.lineTo(11 * s, 16 * s);
    trace.lineTo(16 * s, 20 * s);
    trace.lineTo(21 * s, 10 * s);
    trace.lineTo(27 * s, 14 * s);
    p.setPen(QPen(QColor(255, 255, 255), 2.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Tile leaves its fill brush set; without this reset drawPath would also fill the area between
    // the trace and a line joining its ends.
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
}

// The logger of the setup tools' connection picture: a box with a display and terminals.
void Logger(QPainter& p, double s, const QRectF& box) {
    p.setPen(QPen(QColor(60, 70, 84), 1.2 * s));
    p.setBrush(QColor(232, 236, 240));
    p.drawRoundedRect(box, 2.5 * s, 2.5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 60, 40));
    p.drawRect(QRectF(box.left() + 2 * s, box.top() + 2 * s, box.width() * 0.55, box.height() * 0.36));
    p.setBrush(QColor(60, 150, 60));
    // Four equal slots between side insets of 2 units. A box 15 units wide gives (15 - 4) / 4 =
    // 2.75 units each, of which the terminal fills 1.95 and leaves 0.4 free on either side.
    const double w = (box.width() - 4 * s) / 4;
    for (int i = 0; i < 4; ++i)
        p.drawRect(
            QRectF(box.left() + 2 * s + i * w + 0.4 * s, box.bottom() - 4.5 * s, w - 0.8 * s, 2.8 * s));
}

// The Kelmar setup tool: its set button's arrow, a value going down into the logger.
void SetArrow(QPainter& p, double s) {
    Tile(p, s, QColor(20, 100, 60), QColor(30, 150, 90));
    Logger(p, s, QRectF(13 * s, 8 * s, 15 * s, 16 * s));
    QPainterPath arrow;
    arrow.moveTo(4 * s, 14 * s);
    arrow.lineTo(9 * s, 14 * s);
    arrow.lineTo(9 * s, 10.5 * s);
    arrow.lineTo(14.5 * s, 16 * s);
    arrow.lineTo(9 * s, 21.5 * s);
    arrow.lineTo(9 * s, 18 * s);
    arrow.lineTo(4 * s, 18 * s);
    // Closes the tail's left side from 18 back up to 14 units, which the pen would otherwise leave
    // without an outline.
    arrow.closeSubpath();
    p.setPen(QPen(QColor(20, 100, 60), 0.8 * s));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(arrow);
}

// The Fenwit setup tool: the logger on its USB cable, as its connection page shows it.
void Cable(QPainter& p, double s) {
    Tile(p, s, QColor(150, 80, 10), QColor(225, 130, 30));
    Logger(p, s, QRectF(4.5 * s, 6 * s, 15 * s, 14 * s));
    QPainterPath cable;
    // Starts at the middle of the logger's right side: 4.5 + 15 = 19.5 across and 6 + 14 / 2 = 13
    // down. Moving the box means moving this point too.
    cable.moveTo(19.5 * s, 13 * s);
    cable.cubicTo(25 * s, 13 * s, 22 * s, 25 * s, 27 * s, 25 * s);
    p.setPen(QPen(QColor(40, 40, 44), 1.8 * s, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    // Painted last so that the plug covers the cable's end at (27, 25).
    p.drawRect(QRectF(23.5 * s, 23 * s, 4.5 * s, 4 * s));
}

// The data centre: a stack of servers with the green lamp of a listening port.
void Servers(QPainter& p, double s) {
    Tile(p, s, QColor(40, 46, 60), QColor(70, 80, 100));
    for (int i = 0; i < 3; ++i) {
        // Tops at 6, 13 and 20 units with a height of 5.5 leave a gap of 1.5 between the servers.
        const QRectF unit(7 * s, (6 + i * 7) * s, 18 * s, 5.5 * s);
        p.setPen(QPen(QColor(30, 34, 44), 0.8 * s));
        p.setBrush(QColor(215, 220, 228));
        p.drawRoundedRect(unit, 1.2 * s, 1.2 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? QColor(20, 200, 60) : QColor(120, 128, 140));
        p.drawEllipse(QPointF(unit.right() - 3 * s, unit.center().y()), 1.3 * s, 1.3 * s);
        p.setBrush(QColor(120, 128, 140));
        p.drawRect(QRectF(unit.left() + 2 * s, unit.center().y() - 0.5 * s, 8 * s, 1 * s));
    }
}

} // namespace

// These names must match the ones ProgramIcon compares, or a caller walking the list gets a null
// image.
QStringList IconPrograms() {
    return {QStringLiteral("Corvane"), QStringLiteral("KelmarTool"), QStringLiteral("FenwitTool"),
            QStringLiteral("Tollmere")};
}

QImage ProgramIcon(const QString& program, int size) {
    void (*draw)(QPainter&, double) = nullptr;
    if (program == QLatin1String("Corvane"))
        draw = Trace;
    else if (program == QLatin1String("KelmarTool"))
        draw = SetArrow;
    else if (program == QLatin1String("FenwitTool"))
        draw = Cable;
    else if (program == QLatin1String("Tollmere"))
        draw = Servers;
    if (!draw)
        return QImage();
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage starts with uninitialised pixels, and the tile's rounded corners leave some of
    // them unpainted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The divisor is a double so that small sizes keep their fraction: size 16 gives 0.5, where an
    // integer division would give 0.
    draw(p, size / 32.0);
    return image;
}

} // namespace pictures
