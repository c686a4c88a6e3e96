// The HMI pages' pictures: the lamp states, the element kind chooser's buttons, the page
// editor's toolbar, and the buttons of the element dialogs. The numbers are those of
// client/hmi/HmiPictures.h.
#include "resources/tools/MakeHmiPictures.h"

#include "resources/tools/PictureKit.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

using namespace pictures;

namespace {

// Paints small numbered pictures with QPainter and passes each finished image, with its path under
// bitmaps, to the caller's save function. The entry point at the end holds the numbering and calls
// one maker per group. The makers in this namespace paint on a transparent ARGB canvas, then OnKey
// turns it into an opaque image whose background is one key colour. The lamp shapes take a centre
// and a scale, so the state pictures and the chooser cards share the same drawing code. Text
// buttons come ready-made from Button and don't pass through OnKey.
const QColor kLampGrey(150, 150, 150);
const QColor kLampGreen(40, 200, 60);
const QColor kLampRed(230, 30, 30);
const QColor kAlarmBack(120, 0, 0);
const QColor kToolGrey(105, 105, 105);
const QColor kToolBlue(30, 140, 230);

// A drawing on a transparent canvas, put on the key colour: every pixel at least half covered
// is kept whole, the others become the key, so no blended edge turns into a hole or a fringe.
QImage OnKey(const QImage& drawing, const QColor& key) {
    // The result has no alpha channel, so transparency survives only as the key colour. The size
    // is the drawing's own, and the loops below write each pixel once, so the new image needs no
    // fill.
    QImage out(drawing.size(), QImage::Format_RGB32);
    // Alpha is masked off here and from the pixel below, so the comparison is on the 24 colour
    // bits alone.
    const QRgb k = key.rgb() & 0xFFFFFF;
    for (int y = 0; y < drawing.height(); ++y) {
        for (int x = 0; x < drawing.width(); ++x) {
            const QColor c = QColor::fromRgba(drawing.pixel(x, y));
            // The cut is at half of 255: alpha 127 becomes key, alpha 128 is kept. A kept edge
            // pixel takes its unmixed colour at full strength, so none of the background gets into
            // it.
            if (c.alpha() < 128) {
                out.setPixel(x, y, key.rgb());
                continue;
            }
            // A drawn pixel that happens to equal the key would vanish with the background, so the
            // lowest bit of each channel is flipped. Black 000000 becomes 010101, white FFFFFF
            // becomes FEFEFE and red FF0000 becomes FE0101, differences too small to see.
            QRgb rgb = c.rgb() & 0xFFFFFF;
            if (rgb == k)
                rgb ^= 0x010101;
            out.setPixel(x, y, 0xFF000000u | rgb);
        }
    }
    return out;
}

// A new QImage holds undefined pixels, so the fill is required: OnKey tells background from
// drawing by alpha alone.
QImage Canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Render hints belong to the painter, not the image, so each maker calls this once for every
// QPainter it opens.
void Prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// ---- lamps, 35 x 35 on black

void RingLamp(QPainter& p, const QColor& colour, const QPointF& c, double scale) {
    // The lamp is built from the outside in, each ellipse covering the middle of the one before:
    // metal to radius 16, a dark ring to 12.5, glass to 11.5. At scale 1 the rim with half its pen
    // reaches 16.5, which fits the 17.5 from centre to edge of a 35-pixel picture.
    QLinearGradient metal(c.x() - 16 * scale, c.y() - 16 * scale, c.x() + 16 * scale, c.y() + 16 * scale);
    metal.setColorAt(0, QColor(235, 235, 235));
    metal.setColorAt(0.5, QColor(150, 150, 155));
    metal.setColorAt(1, QColor(215, 215, 220));
    p.setPen(QPen(QColor(90, 90, 90), 1 * scale));
    p.setBrush(metal);
    p.drawEllipse(c, 16 * scale, 16 * scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(55, 55, 55));
    p.drawEllipse(c, 12.5 * scale, 12.5 * scale);
    // The gradient's centre sits up and to the left, as if lit from there. The glass edge farthest
    // from it is about 15.7 away, beyond the gradient's radius of 13, and there the last, darkest
    // stop simply continues.
    QRadialGradient glass(c + QPointF(-3, -3) * scale, 13 * scale);
    glass.setColorAt(0, colour.lighter(160));
    glass.setColorAt(0.7, colour);
    glass.setColorAt(1, colour.darker(150));
    p.setBrush(glass);
    p.drawEllipse(c, 11.5 * scale, 11.5 * scale);
    // The highlight is translucent but lies on opaque glass, so the pixels stay fully opaque and
    // OnKey keeps them.
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QRectF(c.x() - 6 * scale, c.y() - 8.5 * scale, 8 * scale, 5 * scale));
}

// A plain disc with a lighter arc inside it. Qt counts arc angles in sixteenths of a degree,
// anticlockwise from three o'clock, so the arc runs from 60 to 150 degrees, over the top towards
// the left.
void FlatLamp(QPainter& p, const QColor& colour, const QPointF& c, double scale) {
    p.setPen(QPen(colour.darker(160), 1.5 * scale));
    p.setBrush(colour);
    p.drawEllipse(c, 14 * scale, 14 * scale);
    p.setPen(QPen(colour.lighter(150), 1.5 * scale));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - 10 * scale, c.y() - 10 * scale, 20 * scale, 20 * scale), 60 * 16, 90 * 16);
}

// The symbol's arc starts at 120 degrees and sweeps 300, ending at 60, which leaves a 60-degree
// gap at the top. The upright stroke goes through that gap, so start and sweep must change
// together to keep it centred.
void PowerButton(QPainter& p, const QColor& colour, const QPointF& c, double scale) {
    QRadialGradient body(c + QPointF(-4, -4) * scale, 18 * scale);
    body.setColorAt(0, colour.lighter(140));
    body.setColorAt(1, colour.darker(140));
    p.setPen(QPen(QColor(70, 70, 70), 1.2 * scale));
    p.setBrush(body);
    p.drawEllipse(c, 15.5 * scale, 15.5 * scale);
    p.setPen(QPen(QColor(255, 255, 255), 2.6 * scale, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - 7.5 * scale, c.y() - 6.5 * scale, 15 * scale, 15 * scale), 120 * 16, 300 * 16);
    p.drawLine(c + QPointF(0, -9.5) * scale, c + QPointF(0, -1.5) * scale);
}

// Draws a grey housing of 31 by 21 units and, 3 units inside it, the coloured rocker. The label is
// centred on the rocker, not on the housing.
void RockerSwitch(QPainter& p, const QColor& colour, const QString& label, const QPointF& c, double scale) {
    const QRectF body(c.x() - 15.5 * scale, c.y() - 10.5 * scale, 31 * scale, 21 * scale);
    p.setPen(QPen(QColor(60, 60, 60), 1.2 * scale));
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(body, 4 * scale, 4 * scale);
    const QRectF rocker = body.adjusted(3 * scale, 3 * scale, -3 * scale, -3 * scale);
    QLinearGradient face(rocker.topLeft(), rocker.bottomLeft());
    face.setColorAt(0, colour.lighter(135));
    face.setColorAt(1, colour.darker(125));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(rocker, 2.5 * scale, 2.5 * scale);
    if (label.isEmpty())
        return;
    p.setPen(QColor(255, 255, 255));
    // The cast drops the fraction: at scale 0.95 the size 10.45 becomes 10.
    p.setFont(Face(static_cast<int>(11 * scale), true));
    p.drawText(rocker, Qt::AlignCenter, label);
}

enum class LampKind { Ring, Flat, Power, Switch };

// Paints one lamp state at full scale. The label reaches only the rocker switch; the other kinds
// ignore it.
QImage LampPicture(LampKind kind, const QColor& colour, bool alarm, const QString& label = QString()) {
    QImage image = Canvas(35, 35);
    QPainter p(&image);
    Prepare(p);
    // The alarm ground fills the whole canvas with opaque colour, so OnKey finds nothing to key
    // out and the picture stays a full dark red square. It must come before the lamp, which it
    // would otherwise cover.
    if (alarm)
        p.fillRect(image.rect(), kAlarmBack);
    const QPointF c(17.5, 17.5);
    switch (kind) {
    case LampKind::Ring:
        RingLamp(p, colour, c, 1.0);
        break;
    case LampKind::Flat:
        FlatLamp(p, colour, c, 1.0);
        break;
    case LampKind::Power:
        PowerButton(p, colour, c, 1.0);
        break;
    case LampKind::Switch:
        RockerSwitch(p, colour, label, c, 1.0);
        break;
    }
    // Painting is ended before OnKey reads the pixels.
    p.end();
    return OnKey(image, Qt::black);
}

// ---- the kind chooser, 100 x 50 on white: a card with the element's likeness and its name

void Needle(QPainter& p, const QPointF& centre, double angleDegrees, double length) {
    // Angles run anticlockwise from three o'clock. The sine is negated because y grows downwards
    // in the image: 90 degrees gives an offset of (0, -length), straight up. The hub is drawn last
    // to cover the needle's root.
    const double a = angleDegrees * M_PI / 180.0;
    p.setPen(QPen(QColor(40, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(length * std::cos(a), -length * std::sin(a)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(centre, 2.2, 2.2);
}

// Draws the upper half of the circle or ellipse inscribed in the box, as pie slices when filled
// and as a stroked band otherwise. The width counts only for the band; the filled caller passes 0.
void ThreeColourArc(QPainter& p, const QRectF& box, double width, bool filled) {
    const QColor colours[3] = {QColor(51, 107, 225), QColor(50, 205, 50), QColor(250, 0, 0)};
    // Pairs of start angle and sweep in degrees, where a negative sweep runs clockwise. Blue
    // covers 180 to 150, green 150 to 30 and red 30 to 0, so each start must equal the end of the
    // entry before it or a gap or overlap appears.
    const int spans[3][2] = {{180, -30}, {150, -120}, {30, -30}};
    for (int i = 0; i < 3; ++i) {
        if (filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(colours[i]);
            p.drawPie(box, spans[i][0] * 16, spans[i][1] * 16);
        } else {
            p.setPen(QPen(colours[i], width, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(box, spans[i][0] * 16, spans[i][1] * 16);
        }
    }
}

// Two instruments share this face: a rim of four coloured quarters, or the three-colour arc over
// the upper half. The ticks and the needle follow in both cases and are measured from r, so they
// stay inside the rim.
void Dial(QPainter& p, const QPointF& c, double r, bool colouredRim) {
    p.setPen(QPen(QColor(120, 120, 120), 2.5));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(c, r, r);
    if (colouredRim) {
        const QColor rim[4] = {QColor(51, 107, 225), QColor(50, 205, 50), QColor(250, 200, 0),
                               QColor(250, 0, 0)};
        // The quarters go clockwise from the top: i = 0 starts at 90 degrees and sweeps to 0, i =
        // 1 goes from 0 to -90, and so on. The order is blue, green, amber, red.
        for (int i = 0; i < 4; ++i) {
            p.setPen(QPen(rim[i], 3, Qt::SolidLine, Qt::FlatCap));
            p.drawArc(QRectF(c.x() - r + 2, c.y() - r + 2, 2 * r - 4, 2 * r - 4), (90 - i * 90) * 16,
                      -90 * 16);
        }
    } else {
        ThreeColourArc(p, QRectF(c.x() - r + 3, c.y() - r + 3, 2 * r - 6, 2 * r - 6), 2.5, false);
    }
    p.setPen(QPen(QColor(62, 62, 62), 1));
    // Seven ticks at 45-degree steps, from 225 down to -45 degrees. They span 270 degrees and
    // leave the bottom of the dial open.
    for (int k = 0; k <= 6; ++k) {
        const double a = (225 - 45 * k) * M_PI / 180.0;
        p.drawLine(c + QPointF((r - 5) * std::cos(a), -(r - 5) * std::sin(a)),
                   c + QPointF((r - 8) * std::cos(a), -(r - 8) * std::sin(a)));
    }
    // The different angles make the two dials easier to tell apart: up to the right with the
    // coloured rim, up to the left without it.
    Needle(p, c, colouredRim ? 60 : 150, r - 6);
}

// Draws red at the top, green in the middle and blue at the bottom, either blended or as three
// hard zones. It leaves its own pen and brush on the painter, so callers set theirs again before
// drawing markers.
void VerticalScale(QPainter& p, const QRectF& bar, bool gradient) {
    if (gradient) {
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor(250, 0, 0));
        g.setColorAt(0.5, QColor(50, 205, 50));
        g.setColorAt(1, QColor(51, 107, 225));
        p.setBrush(g);
        p.setPen(QPen(QColor(50, 50, 50), 1));
        p.drawRect(bar);
    } else {
        // The zones take 20, 60 and 20 per cent of the height, so a bar of 30 is split into 6, 18
        // and 6. The outline follows the fills, which would otherwise cover its inner half.
        const double h = bar.height();
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(bar.left(), bar.top(), bar.width(), h * 0.2), QColor(250, 0, 0));
        p.fillRect(QRectF(bar.left(), bar.top() + h * 0.2, bar.width(), h * 0.6), QColor(50, 205, 50));
        p.fillRect(QRectF(bar.left(), bar.top() + h * 0.8, bar.width(), h * 0.2), QColor(51, 107, 225));
        p.setPen(QPen(QColor(50, 50, 50), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(bar);
    }
}

// Only the centre of the box is used; the shapes have fixed pixel sizes around it and are not
// scaled to fit. For the box KindButton passes, the centre is (50, 20). An unlisted kind draws
// nothing, leaving a card with just its caption.
void DrawKindIcon(QPainter& p, int kind, const QRectF& box) {
    const QPointF c = box.center();
    switch (kind) {
    case 1: { // an empty text box
        p.setPen(QPen(QColor(0, 2, 0), 1));
        p.setBrush(QColor(207, 207, 207));
        p.drawRect(QRectF(c.x() - 20, c.y() - 11, 40, 22));
        p.setBrush(QColor(0, 205, 0));
        p.drawRect(QRectF(c.x() - 17, c.y() - 8, 34, 13));
        break;
    }
    case 2:
        RingLamp(p, kLampGreen, c, 0.85);
        break;
    case 3: { // three-colour arc with a needle
        // The square reaches from 12 above the centre to 32 below, so the circle's middle lies 10
        // below the icon's centre. The needle must start at that same point. Only the upper half
        // is drawn, so the square's overhang does not reach the caption.
        const QRectF arc(c.x() - 22, c.y() - 12, 44, 44);
        ThreeColourArc(p, arc.adjusted(3, 3, -3, -3), 5, false);
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.setBrush(Qt::NoBrush);
        p.drawArc(arc, 0, 180 * 16);
        Needle(p, QPointF(c.x(), c.y() + 10), 60, 17);
        break;
    }
    case 4: { // three-colour half disc with a needle
        ThreeColourArc(p, QRectF(c.x() - 22, c.y() - 12, 44, 44), 0, true);
        Needle(p, QPointF(c.x(), c.y() + 10), 120, 19);
        break;
    }
    case 5: { // bars
        const int heights[6] = {10, 18, 14, 24, 20, 28};
        for (int i = 0; i < 6; ++i) {
            // Gradient coordinates belong to the picture, not to the shape, so each bar needs its
            // own gradient shifted by the same 8 pixels per step as its rectangle.
            QLinearGradient g(c.x() - 22 + i * 8, 0, c.x() - 16 + i * 8, 0);
            g.setColorAt(0, QColor(50, 205, 50));
            g.setColorAt(0.5, QColor(230, 250, 230));
            g.setColorAt(1, QColor(50, 205, 50));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRect(QRectF(c.x() - 22 + i * 8, c.y() + 15 - heights[i], 6, heights[i]));
        }
        break;
    }
    case 6:
    case 7: { // a line curve, or the area under it
        // Offsets from the centre, positive values lying lower. Seven points 8 pixels apart run
        // from 24 left of the centre to 24 right of it.
        const double ys[7] = {8, 2, 5, -6, -2, -10, -4};
        QPainterPath path;
        path.moveTo(c.x() - 24, c.y() + ys[0]);
        for (int i = 1; i < 7; ++i)
            path.lineTo(c.x() - 24 + i * 8, c.y() + ys[i]);
        if (kind == 7) {
            // The area is a copy of the curve taken down to the base line and back to the left,
            // then closed. The order of the two corners matters: swapped, the outline would cross
            // itself.
            QPainterPath area = path;
            area.lineTo(c.x() + 24, c.y() + 15);
            area.lineTo(c.x() - 24, c.y() + 15);
            area.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(50, 205, 50));
            p.drawPath(area);
        } else {
            p.setPen(QPen(QColor(50, 170, 50), 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            p.setBrush(QColor(50, 205, 50));
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 7; ++i)
                p.drawEllipse(QPointF(c.x() - 24 + i * 8, c.y() + ys[i]), 2.2, 2.2);
        }
        p.setPen(QPen(QColor(120, 120, 120), 1));
        // The half pixel puts the one-pixel pen exactly on one pixel row, so the base line stays
        // sharp under antialiasing.
        p.drawLine(QPointF(c.x() - 25, c.y() + 15.5), QPointF(c.x() + 25, c.y() + 15.5));
        break;
    }
    case 8: { // a vertical colour scale with two markers
        VerticalScale(p, QRectF(c.x() - 4, c.y() - 15, 8, 30), true);
        p.setPen(QPen(QColor(50, 50, 50), 1));
        // Each marker is a five-sided tag whose tip points left and stops 1 pixel from the scale.
        // The one above the centre is red and the one below is blue, matching the nearer end of
        // the scale.
        for (double y : {c.y() - 8, c.y() + 6}) {
            p.setBrush(y < c.y() ? QColor(250, 0, 0) : QColor(51, 107, 225));
            p.drawPolygon(
                QPolygonF({QPointF(c.x() + 5, y), QPointF(c.x() + 10, y - 3), QPointF(c.x() + 16, y - 3),
                           QPointF(c.x() + 16, y + 3), QPointF(c.x() + 10, y + 3)}));
        }
        break;
    }
    case 9: { // a target with crossing arrows
        p.setPen(QPen(QColor(90, 90, 90), 1.4));
        p.setBrush(Qt::NoBrush);
        for (double r : {15.0, 10.0, 5.0})
            p.drawEllipse(c, r, r);
        p.drawLine(QPointF(c.x() - 16, c.y()), QPointF(c.x() + 16, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - 16), QPointF(c.x(), c.y() + 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 0, 0));
        // The wedge starts at 35 degrees and sweeps 20, so it is centred on 45 degrees, up to the
        // right.
        p.drawPie(QRectF(c.x() - 13, c.y() - 13, 26, 26), 35 * 16, 20 * 16);
        break;
    }
    case 10:
        Dial(p, c, 16, false);
        break;
    case 11:
        Dial(p, c, 16, true);
        break;
    case 12:
        VerticalScale(p, QRectF(c.x() - 4, c.y() - 15, 8, 30), false);
        p.setBrush(QColor(94, 0, 94));
        p.setPen(QPen(QColor(50, 50, 50), 1));
        // Drawn after the scale, because the marker overlaps it and sticks out on the right.
        p.drawRect(QRectF(c.x() - 2, c.y() - 2, 16, 4));
        break;
    case 13: { // a thermometer
        p.setPen(QPen(QColor(90, 90, 90), 1.2));
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(QRectF(c.x() - 3.5, c.y() - 16, 7, 26), 3.5, 3.5);
        // The bulb goes over the lower end of the tube, and the column is then drawn without an
        // outline down into the bulb, so that the two reds join with no line between them.
        p.setBrush(QColor(250, 0, 0));
        p.drawEllipse(QPointF(c.x(), c.y() + 11), 5.5, 5.5);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(c.x() - 1.5, c.y() - 6, 3, 16));
        break;
    }
    case 14: { // a vertical tube gauge
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(108, 108, 108));
        p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 16, 12, 32), 5, 5);
        p.setBrush(QColor(243, 240, 233));
        // The slot leaves 3 pixels of the grey body on each side. The green column ends 12 below
        // the centre, 1 pixel above the slot's end.
        p.drawRoundedRect(QRectF(c.x() - 3, c.y() - 13, 6, 26), 1.5, 1.5);
        p.setBrush(QColor(50, 205, 50));
        p.drawRect(QRectF(c.x() - 1.5, c.y() - 2, 3, 14));
        break;
    }
    case 15:
        FlatLamp(p, kLampGreen, c, 0.95);
        break;
    case 16:
        PowerButton(p, kLampRed, c, 0.9);
        break;
    case 17:
        RockerSwitch(p, kLampGreen, QStringLiteral("OFF"), c, 0.95);
        break;
    default:
        break;
    }
}

// The card is slightly grey, so it differs from the white key and only the corners outside its
// rounding are keyed out. True white inside an icon, such as a dial's face, is kept because OnKey
// shifts it to FEFEFE.
QImage KindButton(int kind, const QString& caption) {
    QImage image = Canvas(100, 50);
    QPainter p(&image);
    Prepare(p);
    p.setPen(QPen(QColor(170, 170, 170), 1));
    p.setBrush(QColor(244, 244, 244));
    p.drawRoundedRect(QRectF(0.5, 0.5, 99, 49), 5, 5);
    DrawKindIcon(p, kind, QRectF(20, 2, 60, 36));
    p.setFont(Face(10, false));
    p.setPen(kText);
    p.drawText(QRectF(0, 36, 100, 13), Qt::AlignCenter, caption);
    p.end();
    return OnKey(image, Qt::white);
}

// ---- the page editor's toolbar, 32 x 32 on black

QImage ToolButton(int which, const QColor& colour) {
    // Any value of which other than 0 and 1 gives the picture with the arrow. Each symbol uses the
    // one colour passed in, so the normal and pointed-at versions differ in nothing else.
    QImage image = Canvas(32, 32);
    QPainter p(&image);
    Prepare(p);
    const QPointF c(16, 16);
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (which == 0) { // four-way arrows
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
        p.drawLine(QPointF(16, 5), QPointF(16, 27));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // One upward arrowhead is turned in quarter circles about the middle. The origin is moved
        // to the centre before rotating, and save and restore keep the turns from adding up. Its
        // tip lands on (16, 2) for k = 0 and on (30, 16) for k = 1.
        for (int k = 0; k < 4; ++k) {
            p.save();
            p.translate(c);
            p.rotate(90 * k);
            p.drawPolygon(QPolygonF({QPointF(0, -14), QPointF(-5, -8), QPointF(5, -8)}));
            p.restore();
        }
    } else if (which == 1) { // a plus sign
        p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 6), QPointF(16, 26));
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
    } else { // a picture with an arrow
        p.setPen(QPen(colour, 2));
        p.drawRect(QRectF(3, 6, 20, 16));
        QPainterPath hills;
        hills.moveTo(4, 21);
        hills.lineTo(10, 13);
        hills.lineTo(14, 17);
        hills.lineTo(17, 14);
        hills.lineTo(22, 21);
        hills.closeSubpath();
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawPath(hills);
        p.drawEllipse(QPointF(18, 10), 2, 2);
        p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 27), QPointF(28, 17));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(30, 15), QPointF(22, 16), QPointF(29, 23)}));
    }
    p.end();
    return OnKey(image, Qt::black);
}

// ---- step buttons, 16 x 16 on red

QImage StepButton(bool plus) {
    QImage image = Canvas(16, 16);
    QPainter p(&image);
    Prepare(p);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(232, 232, 232));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(QPen(QColor(50, 50, 50), 2, Qt::SolidLine, Qt::FlatCap));
    // With a flat cap and a width of 2 centred on y = 8, the bar fills rows 7 and 8 exactly and
    // ends at x = 4 and x = 12. The upright for plus is the same bar turned, so the sign is
    // symmetrical.
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
    if (plus)
        p.drawLine(QPointF(8, 4), QPointF(8, 12));
    p.end();
    return OnKey(image, QColor(255, 0, 0));
}

// Number 600 gives bitmaps/600.png, relative to the folder that the save function writes into.
QString Bitmap(int id) {
    return QStringLiteral("bitmaps/%1.png").arg(id);
}

} // namespace

void MakeHmiPictures(const std::function<void(const QImage&, const QString&)>& save) {
    // Lamps: grey, green, red on dark red (alarm), red (acknowledged).
    const struct {
        // Each kind takes four numbers in a row from first, in the order of the states above: 600
        // to 603 for the ring lamp, 604 to 607 for the flat one. A further state would run into
        // the next block.
        LampKind kind;
        int first;
    } digital[] = {{LampKind::Ring, 600}, {LampKind::Flat, 604}};
    for (const auto& d : digital) {
        save(LampPicture(d.kind, kLampGrey, false), Bitmap(d.first));
        save(LampPicture(d.kind, kLampGreen, false), Bitmap(d.first + 1));
        save(LampPicture(d.kind, kLampRed, true), Bitmap(d.first + 2));
        save(LampPicture(d.kind, kLampRed, false), Bitmap(d.first + 3));
    }
    // Relay lamps: unknown, off, on.
    save(LampPicture(LampKind::Power, kLampGrey, false), Bitmap(608));
    // Unlike the digital lamps, red here means on and green means off. The rocker switches below
    // follow the same rule and spell it out, while the unknown one stays blank.
    save(LampPicture(LampKind::Power, kLampGreen, false), Bitmap(609));
    save(LampPicture(LampKind::Power, kLampRed, false), Bitmap(610));
    save(LampPicture(LampKind::Switch, kLampGrey, false), Bitmap(611));
    save(LampPicture(LampKind::Switch, kLampGreen, false, QStringLiteral("OFF")), Bitmap(612));
    save(LampPicture(LampKind::Switch, kLampRed, false, QStringLiteral("ON")), Bitmap(613));

    // The kind chooser: kind k at 620 + k - 1.
    const char* const captions[17] = {
        "Text",        "Lamp",         "Rainbow Fan", "Pie",          "Bar Chart",    "Curve",
        "Area",        "Colour Scale", "Wind",        "Meter",        "Compass",      "Graduated Bar",
        "Thermometer", "Tube Gauge",   "Flat Lamp",   "Power Button", "Rocker Switch"};
    // The caption is found by kind - 1, so the list must keep the order of the cases in
    // DrawKindIcon. Kind 1 goes to 620 and kind 17 to 636; the toolbar starts at 640, which leaves
    // room for three more kinds.
    for (int kind = 1; kind <= 17; ++kind)
        save(KindButton(kind, QString::fromLatin1(captions[kind - 1])), Bitmap(620 + kind - 1));

    // Toolbar: Move and Zoom, Add Chart, Add Background Picture; normal then pointed at.
    for (int which = 0; which < 3; ++which) {
        // Each tool takes an even number for grey and the next odd one for blue: 640 and 641, 642
        // and 643, 644 and 645.
        save(ToolButton(which, kToolGrey), Bitmap(640 + 2 * which));
        save(ToolButton(which, kToolBlue), Bitmap(641 + 2 * which));
    }

    // Dialog buttons on green; the lamp dialog's alarm types on white (blue when chosen).
    const QColor green(0, 255, 0), white(255, 255, 255);
    save(Button(76, 26, "Delete", false, green), Bitmap(650));
    save(Button(76, 26, "Delete", true, green), Bitmap(651));
    save(Button(76, 26, "Apply", false, green), Bitmap(652));
    save(Button(76, 26, "Apply", true, green), Bitmap(653));
    save(Button(100, 20, "Open / Loss", false, white, 12), Bitmap(656));
    save(Button(100, 20, "Open / Loss", true, white, 12), Bitmap(657));
    save(Button(100, 20, "Close / Resume", false, white, 12), Bitmap(658));
    save(Button(100, 20, "Close / Resume", true, white, 12), Bitmap(659));
    // These two are keyed on red inside StepButton, not on the green of the dialog buttons above.
    // Minus comes first, then plus.
    save(StepButton(false), Bitmap(660));
    save(StepButton(true), Bitmap(661));
}
