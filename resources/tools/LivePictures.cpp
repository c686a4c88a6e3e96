/*
 * Draws the bitmaps of the live view and its setup dialogs, and passes them to the caller's save
 * function under numbered paths. The helpers each build one kind of picture on a fresh image, from
 * the background up: key colour or fill, then tile or frame, then symbol and text.
 * MakeLivePictures calls them with tables of picture numbers, colours and labels, and Bitmap turns
 * a number into a path. The pictures share nothing but constants, so their order is free, but a
 * number must stay with its picture and state.
 */
#include "resources/tools/LivePictures.h"

#include "resources/tools/PictureKit.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

using namespace pictures;

namespace {

// The images have no alpha, so a key colour marks what is not part of the picture. A drawing that
// uses exactly its key colour could not be told from the background, which is why the reds and
// greens drawn here are off the pure values.
const QColor kKeyBlack(0, 0, 0);
const QColor kKeyRed(255, 0, 0);
const QColor kKeyGreen(0, 255, 0);
const QColor kIcon(225, 225, 225);
const QColor kAlarmRed(235, 45, 40);
const double kPi = 3.14159265358979323846;

// The fill stays visible wherever nothing is painted later, so it is either the key colour or the
// picture's real background.
QImage Canvas(int w, int h, const QColor& fill) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// A rounded tile of the dark top bar; the key colour is left around it.
void Tile(QPainter& p, int w, int h, const QColor& fill, const QColor& border) {
    // The half-pixel offsets put a 1-pixel border exactly on a pixel row. At 40 x 28 the outline
    // runs from 1.5 to 38.5 across and leaves one pixel of key colour at each edge.
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 4, 4);
}

// The two flags act on different parts, alarm on the number's colour and current on the tile, so
// all four combinations can be told apart.
QImage ProfileButton(int number, bool alarm, bool current) {
    QImage image = Canvas(40, 28, kKeyBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Tile(p, 40, 28, current ? QColor(0, 102, 204) : QColor(78, 78, 78),
         current ? QColor(90, 170, 240) : QColor(120, 120, 120));
    p.setFont(Face(15, true));
    p.setPen(alarm ? kAlarmRed : QColor(250, 250, 250));
    p.drawText(QRect(0, 0, 40, 28), Qt::AlignCenter, QString::number(number));
    return image;
}

// Speaker, Muted and Sounding share one body and differ in what is drawn beside it. Sounding is
// made apart from the toolbar table, on a red key.
enum class Tool { Speaker, Muted, Sounding, Reset, Overview, Snapshot, Mode, LiveCheck, Split };

// Leaves the painter without a pen and with a solid brush, so the caller must set both before
// drawing outlines.
void DrawSpeaker(QPainter& p, const QColor& colour) {
    QPainterPath body;
    body.moveTo(11, 11);
    body.lineTo(15, 11);
    body.lineTo(20, 6);
    body.lineTo(20, 22);
    body.lineTo(15, 17);
    body.lineTo(11, 17);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(body);
}

// The tile appears only in the lit state; a normal picture has its symbol straight on the key
// colour.
QImage ToolPicture(Tool tool, bool over, const QColor& key = kKeyBlack) {
    QImage image = Canvas(40, 28, key);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (over)
        Tile(p, 40, 28, QColor(55, 95, 150), QColor(100, 150, 210));
    const QColor c = over ? QColor(255, 255, 255) : kIcon;
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (tool) {
    case Tool::Speaker:
    case Tool::Muted:
    case Tool::Sounding: {
        DrawSpeaker(p, c);
        // Drops the solid brush left by DrawSpeaker, so that what follows is drawn as strokes
        // only.
        p.setBrush(Qt::NoBrush);
        if (tool == Tool::Muted) {
            p.setPen(QPen(kAlarmRed, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(23, 10), QPointF(30, 18));
            p.drawLine(QPointF(30, 10), QPointF(23, 18));
        } else {
            p.setPen(
                QPen(tool == Tool::Sounding ? QColor(250, 90, 60) : c, 1.6, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. Starting at -50 and spanning 100 degrees gives a wave that opens evenly to
            // the right of the speaker.
            p.drawArc(QRectF(17, 9, 8, 10), -50 * 16, 100 * 16);
            p.drawArc(QRectF(16, 5, 14, 18), -50 * 16, 100 * 16);
        }
        break;
    }
    case Tool::Reset: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Runs from 60 to 340 degrees and leaves an 80-degree gap on the right. The filled
        // triangle below sits on the 60-degree end, near (24, 7), and turns the arc into an arrow.
        p.drawArc(QRectF(12, 6, 16, 16), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(24.5, 4.5);
        head.lineTo(26.5, 10.5);
        head.lineTo(20.5, 10);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(head);
        break;
    }
    case Tool::Overview:
        p.setPen(QPen(c, 1.3));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                // Columns start at 10 and 20.5, rows at 5 and 14.5, which leaves 1.5 pixels
                // between the cells. The two lines inside stand for text, the lower one a little
                // shorter.
                const QRectF cell(10 + i * 10.5, 5 + j * 9.5, 9, 8);
                p.drawRect(cell);
                p.drawLine(QPointF(cell.left() + 2, cell.top() + 3),
                           QPointF(cell.right() - 2, cell.top() + 3));
                p.drawLine(QPointF(cell.left() + 2, cell.top() + 5.5),
                           QPointF(cell.right() - 3, cell.top() + 5.5));
            }
        break;
    case Tool::Snapshot:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(10, 9, 20, 13), 2, 2);
        // Its lower edge, 6.5 + 2.5, meets the top of the body at 9.
        p.drawRect(QRectF(15, 6.5, 6, 2.5));
        p.drawEllipse(QPointF(20, 15.5), 4, 4);
        break;
    case Tool::Mode: {
        // These colours do not depend on the lit state; there the tile behind them makes the
        // difference.
        const QColor tiles[4] = {QColor(90, 200, 120), QColor(240, 190, 60), QColor(80, 160, 240),
                                 QColor(220, 220, 220)};
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(tiles[i]);
            // The remainder gives the column and the whole-number division the row: i = 3 lands at
            // (20.5, 14.5).
            p.drawRoundedRect(QRectF(11 + (i % 2) * 9.5, 5 + (i / 2) * 9.5, 8, 8), 1.5, 1.5);
        }
        break;
    }
    case Tool::LiveCheck:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(18, 12), 6, 6);
        p.drawLine(QPointF(22.5, 16.5), QPointF(28, 22));
        // The tick is drawn after the lens and in its own green, so it stays the same in both
        // states.
        p.setPen(QPen(QColor(90, 220, 110), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(15, 12), QPointF(17.5, 14.5), QPointF(21, 9.5)}));
        break;
    case Tool::Split:
        p.setPen(QPen(c, 1.2));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                p.drawRect(QRectF(11 + i * 6.3, 5 + j * 6.3, 5.3, 5.3));
        break;
    }
    return image;
}

enum class LampColour { Unlit, Green, Red };

// Unlit takes the default branch, so a new colour without its own case would also come out grey.
QColor LampFill(LampColour colour) {
    switch (colour) {
    case LampColour::Green:
        return QColor(40, 210, 60);
    case LampColour::Red:
        return QColor(230, 35, 30);
    default:
        return QColor(70, 70, 70);
    }
}

void Glow(QPainter& p, const QPointF& centre, double radius, const QColor& fill) {
    // The bright centre is moved up and left by a third of the radius, so the lamp looks lit from
    // that side. For radius 14 the shift is about 4.7 each way and the gradient reaches 18.2;
    // beyond that the dark end colour continues.
    QRadialGradient g(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    g.setColorAt(0, fill.lighter(165));
    g.setColorAt(1, fill.darker(130));
    p.setPen(QPen(QColor(15, 15, 15), 1));
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// Digital input lamps, 35 x 35: style 1 with a metal ring, style 2 plain; an alarm lamp sits on
// a dark red square.
QImage DigitalLamp(int style, LampColour colour, bool alarmSquare) {
    // The dark red is a real background, not a key colour. LampStyleButton relies on the other
    // case being pure black, which it removes.
    QImage image = Canvas(35, 35, alarmSquare ? QColor(52, 2, 2) : QColor(0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(17.5, 17.5);
    // The ring must come first: the lamp of radius 11 is painted over its disc of radius 15 and
    // leaves a band about 4 pixels wide. Any style other than 1 is drawn without a ring.
    if (style == 1) {
        QLinearGradient ring(0, 2, 0, 33);
        ring.setColorAt(0, QColor(230, 230, 230));
        ring.setColorAt(0.5, QColor(130, 130, 130));
        ring.setColorAt(1, QColor(200, 200, 200));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(ring);
        p.drawEllipse(centre, 15, 15);
        Glow(p, centre, 11, LampFill(colour));
    } else {
        Glow(p, centre, 13.5, LampFill(colour));
    }
    return image;
}

// Relay lamps: style 3 a power button, style 4 a square switch with its state written on it.
QImage RelayLamp(int style, LampColour colour, const QString& label) {
    // The label is used by the square switch alone; style 3 ignores it. Any style other than 3 is
    // drawn as the switch.
    QImage image = Canvas(35, 35, QColor(0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = LampFill(colour);
    if (style == 3) {
        Glow(p, QPointF(17.5, 17.5), 14, fill);
        // White would look lit, so the symbol turns grey together with an unlit lamp.
        p.setPen(QPen(colour == LampColour::Unlit ? QColor(170, 170, 170) : QColor(255, 255, 255), 2.2,
                      Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Starts at 120 degrees and spans 300, ending at 60. The 60-degree gap is centred on the
        // top, where the upright stroke goes.
        p.drawArc(QRectF(10, 10, 15, 15), 120 * 16, 300 * 16);
        p.drawLine(QPointF(17.5, 7.5), QPointF(17.5, 16));
    } else {
        QLinearGradient g(0, 3, 0, 32);
        g.setColorAt(0, fill.lighter(150));
        g.setColorAt(1, fill.darker(140));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2.5, 5.5, 30, 24), 4, 4);
        // An empty label leaves a bare switch, which is a picture of its own in the relay set.
        if (!label.isEmpty()) {
            p.setFont(Face(12, true));
            p.setPen(QColor(255, 255, 255));
            p.drawText(QRect(2, 5, 31, 25), Qt::AlignCenter, label);
        }
    }
    return image;
}

// A labelled dialog button with a small symbol on its left; `accent` is the blue variant.
QImage SymbolButton(int w, int h, const QString& text, bool accent, const QColor& key,
                    const std::function<void(QPainter&, const QRectF&, const QColor&)>& symbol) {
    // The frame comes from Button with an empty text, because the label has to be placed here,
    // beside the symbol.
    QImage image = Button(w, h, QString(), accent, key);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = accent ? QColor(250, 250, 250) : kText;
    // A square with a margin of 4 above and below. At height 34 it is 26 wide and ends at x = 34,
    // just before the text, which starts at 38.
    const QRectF box(8, 4, h - 8, h - 8);
    if (symbol)
        symbol(p, box, ink);
    p.setFont(Face(15, accent));
    p.setPen(ink);
    // With a symbol the text is left-aligned in what remains of the width: 180 x 34 gives 138
    // pixels from x = 38. An empty `symbol` gives the text the full width, centred, as the Cancel
    // buttons need.
    p.drawText(QRect(symbol ? h + 4 : 0, 0, w - (symbol ? h + 8 : 0), h),
               symbol ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter, text);
    return image;
}

std::function<void(QPainter&, const QRectF&, const QColor&)> GridSymbol(int n) {
    // Captures n by value, because the returned function runs after GridSymbol has ended. n must
    // be at least 1, as it divides the width.
    return [n](QPainter& p, const QRectF& box, const QColor& ink) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        // Cells are 1.5 smaller than the step, which forms the gaps. A 26-pixel box with n = 2 has
        // steps of 13 and cells of 11.5.
        const double step = box.width() / n;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                p.drawRect(
                    QRectF(box.left() + i * step + 0.5, box.top() + j * step + 0.5, step - 1.5, step - 1.5));
    };
}

void TrendSymbol(QPainter& p, const QRectF& box, const QColor& ink) {
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The points hang on the box's corners and centre, so the curve moves with the box, but the
    // offsets are fixed pixels. In a 26-pixel box at (8, 4) it runs from (9, 27) to (33, 8).
    p.drawPolyline(QPolygonF({box.bottomLeft() + QPointF(1, -3), box.center() + QPointF(-3, 2),
                              box.center() + QPointF(2, -3), box.topRight() + QPointF(-1, 4)}));
    p.drawLine(box.bottomLeft(), box.bottomRight());
}

void HmiSymbol(QPainter& p, const QRectF& box, const QColor& ink) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    // The panel is outlined with no brush, then filled shapes are added inside it. They keep the
    // ink-coloured outline because the pen is not changed.
    p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setBrush(QColor(40, 210, 60));
    p.drawEllipse(QPointF(box.left() + box.width() * 0.3, box.center().y()), box.width() * 0.15,
                  box.width() * 0.15);
    p.setBrush(QColor(230, 35, 30));
    p.drawRect(
        QRectF(box.center().x(), box.top() + box.height() * 0.3, box.width() * 0.35, box.height() * 0.4));
}

void ListSymbol(QPainter& p, const QRectF& box, const QColor& ink) {
    p.setPen(QPen(ink, 1.4));
    for (int i = 0; i < 4; ++i) {
        // Spreads four lines evenly from 2 pixels below the top to 2 above the bottom, hence the
        // division by 3. In a box from 4 to 30 they lie at about 6, 13.3, 20.7 and 28.
        const double y = box.top() + 2 + i * (box.height() - 4) / 3;
        p.drawLine(QPointF(box.left() + 1, y), QPointF(box.right() - 1, y));
    }
}

// A square picture of a lamp style for the LED setup: on light blue when chosen.
QImage LampStyleButton(int style, bool chosen) {
    QImage image = Canvas(100, 70, kKeyGreen);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(chosen ? QColor(0, 110, 200) : kGreyBorder, chosen ? 2 : 1));
    p.setBrush(chosen ? kBlueLight : kGreyFill);
    p.drawRoundedRect(QRectF(1, 1, 98, 68), 5, 5);
    // Shows the lamp green so that the style is seen in its lit form. The alarm square is off,
    // since its dark red would survive the masking below.
    const QImage lamp =
        style <= 2 ? DigitalLamp(style, LampColour::Green, false)
                   : RelayLamp(style, LampColour::Green, style == 4 ? QStringLiteral("ON") : QString());
    // The lamp image has no alpha channel; without this conversion the black corners could not be
    // made transparent and would cover the button's fill.
    QImage masked = lamp.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y)
        for (int x = 0; x < masked.width(); ++x)
            if ((masked.pixel(x, y) & 0xFFFFFF) == 0)
                masked.setPixel(x, y, 0);
    // Enlarges the 35-pixel lamp to 50 and centres it across the 100-pixel button, from x = 25 to
    // 75.
    p.drawImage(QRect(25, 8, 50, 50), masked);
    return image;
}

// The overview's top bar buttons: 40 x 28 on blue when chosen (or under the pointer).
QImage BarButton(bool blue, const std::function<void(QPainter&, const QColor&)>& symbol) {
    // Uses the same tile colours as ProfileButton. Unlike in SymbolButton the symbol is called
    // unchecked, so it must not be empty.
    QImage image = Canvas(40, 28, kKeyBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Tile(p, 40, 28, blue ? QColor(0, 102, 204) : QColor(78, 78, 78),
         blue ? QColor(90, 170, 240) : QColor(120, 120, 120));
    symbol(p, QColor(250, 250, 250));
    return image;
}

// The chart cell setup's style buttons: a small drawing of the chart the style stands for.
QImage ChartStyleButton(int style, const QString& label, bool highlighted) {
    QImage image = Canvas(100, 44, kKeyBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(highlighted ? QColor(0, 110, 200) : kGreyBorder, highlighted ? 2 : 1));
    p.setBrush(highlighted ? kBlueLight : kGreyFill);
    p.drawRoundedRect(QRectF(1, 1, 98, 42), 4, 4);
    // The drawing keeps to the left part, up to x = 46; the label starts at 48. Coordinates below
    // are offsets from this box.
    const QRectF box(6, 5, 40, 34);
    const QColor ink(40, 40, 40), line(30, 150, 60), alarm(220, 50, 40);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    switch (style) {
    case 101:
    case 102:
    case 103: {
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.bottomLeft(), box.topLeft());
        // Fractions of the height measured from the top, so a smaller value is a higher point:
        // 0.25 lies at y = 5 + 34 * 0.25 = 13.5. Line, bar and area share these samples.
        const double ys[] = {0.6, 0.4, 0.55, 0.25, 0.45, 0.3};
        QPolygonF pts;
        for (int i = 0; i < 6; ++i)
            pts << QPointF(box.left() + 3 + i * 7, box.top() + box.height() * ys[i]);
        if (style == 101) {
            p.setPen(QPen(line, 1.6));
            p.drawPolyline(pts);
            p.setPen(QPen(alarm, 1, Qt::DashLine));
            p.drawLine(QPointF(box.left(), box.top() + 7), QPointF(box.right(), box.top() + 7));
        } else if (style == 102) {
            p.setPen(Qt::NoPen);
            p.setBrush(line);
            // Y grows downwards, so a bar starts at its sample and reaches down to the axis.
            for (const QPointF& pt : pts)
                p.drawRect(QRectF(pt.x() - 2, pt.y(), 4.5, box.bottom() - pt.y()));
        } else {
            // Adds the two corners on the axis, last sample first, so that the outline closes
            // around the area without crossing itself.
            pts << QPointF(pts.last().x(), box.bottom()) << QPointF(pts.first().x(), box.bottom());
            p.setPen(QPen(line, 1));
            p.setBrush(QColor(120, 200, 140));
            p.drawPolygon(pts);
        }
        break;
    }
    case 104:
    case 105:
    case 113:
    case 114: {
        const QRectF dial(box.left() + 3, box.top() + 1, 34, 34);
        if (style == 105) {
            const QColor zones[3] = {QColor(60, 170, 80), QColor(240, 190, 60), alarm};
            for (int i = 0; i < 3; ++i) {
                p.setPen(Qt::NoPen);
                p.setBrush(zones[i]);
                // A negative span runs clockwise. The three slices cover 180 to 120, 120 to 60 and
                // 60 to 0 degrees, so the upper half reads green, yellow, red from left to right.
                p.drawPie(dial, (180 - i * 60) * 16, -60 * 16);
            }
        } else if (style == 104) {
            p.setPen(QPen(ink, 2.5));
            p.drawArc(dial, 0, 180 * 16);
        } else {
            // Style 114 differs from 113 in its rim alone: 3 wide and grey instead of 1.2 and
            // dark.
            p.setPen(QPen(style == 114 ? QColor(120, 120, 120) : ink, style == 114 ? 3 : 1.2));
            p.setBrush(QColor(250, 250, 250));
            p.drawEllipse(dial);
        }
        p.setPen(QPen(alarm, 1.8, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = dial.center();
        // The needle is 12 long at 54 degrees. The sine is negated because y grows downwards,
        // which gives an offset of about (7.1, -9.7), up and to the right.
        p.drawLine(c, c + QPointF(12 * std::cos(kPi * 0.3), -12 * std::sin(kPi * 0.3)));
        break;
    }
    case 106:
    case 115: {
        // Runs from the box's top to its bottom, so red marks the high end of the scale and green
        // the low end.
        QLinearGradient g(0, box.top(), 0, box.bottom());
        g.setColorAt(0, alarm);
        g.setColorAt(0.5, QColor(240, 190, 60));
        g.setColorAt(1, QColor(60, 170, 80));
        p.setBrush(g);
        p.drawRect(QRectF(box.left() + 14, box.top() + 1, 10, 32));
        p.setPen(QPen(ink, 1.5));
        if (style == 106) {
            // Style 106 has two marks across the bar, standing out 4 pixels on either side; style
            // 115 has instead a triangle to its right, with the tip towards the bar.
            p.drawLine(QPointF(box.left() + 10, box.top() + 8), QPointF(box.left() + 28, box.top() + 8));
            p.drawLine(QPointF(box.left() + 10, box.top() + 26), QPointF(box.left() + 28, box.top() + 26));
        } else {
            p.setBrush(ink);
            p.drawPolygon(
                QPolygonF({QPointF(box.left() + 26, box.top() + 14), QPointF(box.left() + 32, box.top() + 11),
                           QPointF(box.left() + 32, box.top() + 17)}));
        }
        break;
    }
    case 107:
    case 111:
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(QRectF(box.left() + 15, box.top() + 1, 9, 28), 4, 4);
        p.setBrush(alarm);
        // The red column ends at offset 29, level with the tube's bottom.
        p.drawRect(QRectF(box.left() + 17, box.top() + 12, 5, 17));
        // The bulb uses the same red brush and comes last, so it covers the tube's lower end and
        // joins the column.
        if (style == 111)
            p.drawEllipse(QPointF(box.left() + 19.5, box.top() + 30), 5, 5);
        break;
    case 112:
        p.setPen(QPen(ink, 1));
        // Rings of radius 6, 11 and 16; the cross lines reach 17, one pixel past the outer ring.
        // The brush is still empty, so no ring hides another.
        for (int r = 6; r <= 16; r += 5)
            p.drawEllipse(QPointF(box.center().x(), box.center().y()), r, r);
        p.drawLine(QPointF(box.center().x() - 17, box.center().y()),
                   QPointF(box.center().x() + 17, box.center().y()));
        p.drawLine(QPointF(box.center().x(), box.center().y() - 17),
                   QPointF(box.center().x(), box.center().y() + 17));
        p.setPen(QPen(line, 2));
        p.drawLine(box.center(), box.center() + QPointF(9, -8));
        break;
    // An unknown style still gets its frame and label, with no drawing between them.
    default:
        break;
    }
    p.setFont(Face(12, highlighted));
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRect(48, 0, 50, 44), Qt::AlignLeft | Qt::AlignVCenter, label);
    return image;
}

// Plus is the minus with one more stroke of the same length through its middle, so the two buttons
// line up.
QImage StepButton(bool plus) {
    QImage image = Canvas(24, 24, kKeyBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGreyBorder, 1));
    p.setBrush(kGreyFill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 3, 3);
    p.setPen(QPen(kText, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 12), QPointF(17, 12));
    if (plus)
        p.drawLine(QPointF(12, 7), QPointF(12, 17));
    return image;
}

// Blue under the pointer, dark otherwise.
QImage DialogButton(const QString& text, bool blue) {
    QImage image = Canvas(72, 30, kKeyBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(blue ? QColor(0, 80, 160) : QColor(30, 30, 30), 1));
    p.setBrush(blue ? kBlue : QColor(70, 70, 70));
    p.drawRoundedRect(QRectF(0.5, 0.5, 71, 29), 4, 4);
    p.setFont(Face(15, true));
    p.setPen(QColor(250, 250, 250));
    p.drawText(QRect(0, 0, 72, 30), Qt::AlignCenter, text);
    return image;
}

// The one place that forms a path, relative to the folder that `save` works in: 151 gives
// bitmaps/151.png.
QString Bitmap(int id) {
    return QStringLiteral("bitmaps/%1.png").arg(id);
}

} // namespace

void MakeLivePictures(const std::function<void(const QImage&, const QString&)>& save) {
    // Profile buttons: normal, alarm (red number), current, current with alarm.
    for (int i = 0; i < 10; ++i) {
        // The loop index is zero-based, the printed number is not: i = 0 gives profile 1 as
        // pictures 151, 171, 191 and 213. The last block does not keep the spacing of 20, so its
        // start cannot be worked out from the others.
        save(ProfileButton(i + 1, false, false), Bitmap(151 + i));
        save(ProfileButton(i + 1, true, false), Bitmap(171 + i));
        save(ProfileButton(i + 1, false, true), Bitmap(191 + i));
        save(ProfileButton(i + 1, true, true), Bitmap(213 + i));
    }
    // Toolbar: (under the pointer, normal).
    const std::tuple<Tool, int, int> tools[] = {{Tool::Speaker, 569, 201},   {Tool::Muted, 202, 272},
                                                {Tool::Reset, 252, 205},     {Tool::Overview, 294, 293},
                                                {Tool::Snapshot, 249, 248},  {Tool::Mode, 363, 354},
                                                {Tool::LiveCheck, 426, 425}, {Tool::Split, 462, 463}};
    // The lit picture's number comes first in the table. The two are often neighbours but in no
    // fixed order: Overview has 294 and 293, Split 462 and 463.
    for (const auto& [tool, over, normal] : tools) {
        save(ToolPicture(tool, true), Bitmap(over));
        save(ToolPicture(tool, false), Bitmap(normal));
    }
    // Made in the lit state alone and on red, apart from the black-keyed tools above. Its waves
    // are orange-red, (250, 90, 60), and so differ from the key.
    save(ToolPicture(Tool::Sounding, true, kKeyRed), Bitmap(203));

    // LED lamps.
    save(Canvas(35, 35, QColor(0, 0, 0)), Bitmap(530));
    // Style 1 takes the even numbers 562 to 568 and style 2 odd ones, but not in step: the red
    // lamp on the alarm square is 566 for style 1 and 561 for style 2.
    save(DigitalLamp(1, LampColour::Unlit, false), Bitmap(562));
    save(DigitalLamp(1, LampColour::Green, false), Bitmap(564));
    save(DigitalLamp(1, LampColour::Red, true), Bitmap(566));
    save(DigitalLamp(1, LampColour::Red, false), Bitmap(568));
    save(DigitalLamp(2, LampColour::Unlit, false), Bitmap(563));
    save(DigitalLamp(2, LampColour::Green, false), Bitmap(565));
    save(DigitalLamp(2, LampColour::Red, true), Bitmap(561));
    save(DigitalLamp(2, LampColour::Red, false), Bitmap(567));
    save(RelayLamp(3, LampColour::Unlit, QString()), Bitmap(540));
    save(RelayLamp(3, LampColour::Green, QString()), Bitmap(542));
    save(RelayLamp(3, LampColour::Red, QString()), Bitmap(544));
    // The square switch comes unlit without text, unlit with OFF and red with ON. Its green form
    // appears only inside the LED setup button.
    save(RelayLamp(4, LampColour::Unlit, QString()), Bitmap(541));
    save(RelayLamp(4, LampColour::Unlit, QStringLiteral("OFF")), Bitmap(543));
    save(RelayLamp(4, LampColour::Red, QStringLiteral("ON")), Bitmap(538));

    // Split style and display mode dialogs: pure red is keyed out.
    const std::tuple<int, int, const char*, int> splits[] = {
        {479, 480, "1 x 1", 1}, {483, 484, "2 x 2", 2}, {481, 482, "3 x 3", 3}};
    // n sets the grid of the symbol and must agree with the text beside it, as nothing else ties
    // them together.
    for (const auto& [over, normal, text, n] : splits) {
        save(SymbolButton(180, 34, text, true, kKeyRed, GridSymbol(n)), Bitmap(over));
        save(SymbolButton(180, 34, text, false, kKeyRed, GridSymbol(n)), Bitmap(normal));
    }
    // The null symbol makes SymbolButton centre the text.
    save(SymbolButton(180, 34, "Cancel", true, kKeyRed, nullptr), Bitmap(485));
    save(SymbolButton(180, 34, "Cancel", false, kKeyRed, nullptr), Bitmap(486));
    const std::tuple<int, int, const char*, std::function<void(QPainter&, const QRectF&, const QColor&)>>
        modes[] = {{440, 427, "Split Screen", GridSymbol(2)},
                   {436, 437, "HMI", HmiSymbol},
                   {430, 431, "Chart Graphics", TrendSymbol},
                   {438, 439, "Data Listing", ListSymbol}};
    // Unlike the split table, this one holds the drawing functions themselves, so a new mode needs
    // only a new row. The lit number again comes first.
    for (const auto& [over, normal, text, symbol] : modes) {
        save(SymbolButton(180, 34, text, true, kKeyRed, symbol), Bitmap(over));
        save(SymbolButton(180, 34, text, false, kKeyRed, symbol), Bitmap(normal));
    }

    // LED setup: lamp styles (chosen, plain), alarm types and Delete (blue, grey); pure green
    // is keyed out.
    for (int style = 1; style <= 4; ++style) {
        // Chosen pictures get the odd numbers and plain ones the even: style 1 has 801 and 802,
        // style 4 has 807 and 808. A fifth style would run into 809, used just below.
        save(LampStyleButton(style, true), Bitmap(801 + 2 * (style - 1)));
        save(LampStyleButton(style, false), Bitmap(802 + 2 * (style - 1)));
    }
    save(Button(110, 30, "Open / Loss", true, kKeyGreen), Bitmap(809));
    save(Button(110, 30, "Open / Loss", false, kKeyGreen), Bitmap(810));
    save(Button(110, 30, "Close / Resume", true, kKeyGreen), Bitmap(811));
    save(Button(110, 30, "Close / Resume", false, kKeyGreen), Bitmap(812));
    save(Button(100, 36, "Delete", true, kKeyGreen, 15), Bitmap(813));
    save(Button(100, 36, "Delete", false, kKeyGreen, 15), Bitmap(814));

    // Cell settings overview: back, analog view, digital view.
    auto arrow = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(23, 8), QPointF(16, 14), QPointF(23, 20)}));
    };
    auto bars = [](QPainter& p, const QColor& ink) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const double hs[] = {7, 12, 9, 15};
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(11 + i * 5, 21 - hs[i], 3.5, hs[i]));
    };
    // Ignores the ink it is given, so the lamp stays green on both the blue and the dark tile.
    auto lamp = [](QPainter& p, const QColor&) { Glow(p, QPointF(20, 14), 7, QColor(40, 210, 60)); };
    save(BarButton(true, arrow), Bitmap(815));
    save(BarButton(false, arrow), Bitmap(816));
    save(BarButton(true, bars), Bitmap(817));
    save(BarButton(false, bars), Bitmap(818));
    save(BarButton(true, lamp), Bitmap(819));
    save(BarButton(false, lamp), Bitmap(820));

    // Chart cell setup: the twelve styles (plain, highlighted), minus and plus, OK and Cancel.
    const std::pair<int, const char*> styles[] = {
        {101, "Line"}, {102, "Bar"},    {103, "Area"}, {104, "Arc"},  {105, "Half"},  {106, "Colour"},
        {107, "Tube"}, {111, "Thermo"}, {112, "Wind"}, {113, "Dial"}, {114, "Bezel"}, {115, "Pointer"}};
    // Picture numbers follow the position in the table, not the style: 111 is at i = 7 and becomes
    // 858 and 870. The two runs of twelve fill 851 to 862 and 863 to 874, so a further style needs
    // new numbers. Here the plain picture comes first, unlike in the tables above.
    for (int i = 0; i < 12; ++i) {
        save(ChartStyleButton(styles[i].first, QString::fromLatin1(styles[i].second), false),
             Bitmap(851 + i));
        save(ChartStyleButton(styles[i].first, QString::fromLatin1(styles[i].second), true), Bitmap(863 + i));
    }
    save(StepButton(false), Bitmap(875));
    save(StepButton(true), Bitmap(876));
    // Blue is the state under the pointer and takes the lower number of each pair.
    save(DialogButton(QStringLiteral("OK"), true), Bitmap(877));
    save(DialogButton(QStringLiteral("OK"), false), Bitmap(878));
    save(DialogButton(QStringLiteral("Cancel"), true), Bitmap(879));
    save(DialogButton(QStringLiteral("Cancel"), false), Bitmap(880));
}
