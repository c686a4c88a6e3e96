/*
 * Draws 40 x 28 toolbar pictures, each in a lit and a normal state, and hands them to the caller's
 * save function. A table pairs a tool with its two picture numbers and its key colour. ToolPicture
 * fills the key colour first, then the tile if there is one, then the symbol, so later strokes
 * cover earlier ones.
 */
#include "resources/tools/HistoryPictures.h"

#include "resources/tools/PictureKit.h"

#include <QPainterPath>

using namespace pictures;

namespace {

const QColor kIcon(225, 225, 225);

enum class Tool { Query, SelectChart, Import, Export };

// Meant for upright arrows: the head is placed by the vertical direction alone. The painter keeps
// the new pen afterwards.
void Arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& colour) {
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // Y grows downwards, so the barbs of a downward arrow lie above its tip: ending at y = 17 puts
    // them at 13, while an upward arrow ending at 5 has them at 9.
    const double dy = to.y() > from.y() ? -4 : 4;
    p.drawPolyline(QPolygonF({QPointF(to.x() - 4, to.y() + dy), to, QPointF(to.x() + 4, to.y() + dy)}));
}

// 40 x 28 on the key colour; `over` adds the lit tile the pointer shows.
QImage ToolPicture(Tool tool, bool over, const QColor& key) {
    QImage image(40, 28, QImage::Format_RGB32);
    image.fill(key);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lightKey = key.lightness() > 128;
    // On a light key the tile is always drawn, so the light icon stands on the dark page.
    if (over || lightKey) {
        p.setPen(QPen(over ? QColor(100, 150, 210) : QColor(110, 110, 110), 1));
        p.setBrush(over ? QColor(55, 95, 150) : QColor(70, 70, 70));
        p.drawRoundedRect(QRectF(1.5, 1.5, 37, 25), 4, 4);
    }
    const QColor c = over ? QColor(255, 255, 255) : kIcon;
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setBrush(Qt::NoBrush);
    switch (tool) {
    case Tool::Query:
        // A page of records under a magnifier.
        p.setPen(QPen(c, 1.3));
        p.drawRect(QRectF(10, 5, 13, 17));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(12.5, 9.5 + i * 3.5), QPointF(20.5, 9.5 + i * 3.5));
        p.setPen(pen);
        // When lit, the lens is filled with the tile's blue and hides the page's edge and lines
        // behind it. Otherwise alpha 0 lets them show through.
        p.setBrush(QColor(55, 95, 150, over ? 255 : 0));
        p.drawEllipse(QPointF(24, 15), 5, 5);
        p.drawLine(QPointF(27.5, 18.5), QPointF(31, 22));
        break;
    case Tool::SelectChart: {
        p.setPen(QPen(c, 1.3));
        p.drawLine(QPointF(10, 5), QPointF(10, 22));
        p.drawLine(QPointF(10, 22), QPointF(30, 22));
        QPainterPath trace(QPointF(12, 18));
        trace.lineTo(17, 12);
        trace.lineTo(21, 15);
        trace.lineTo(28, 7);
        // The trace keeps its green in both states; the axes follow the state.
        p.setPen(QPen(QColor(90, 200, 120), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(trace);
        break;
    }
    case Tool::Import:
    case Tool::Export:
        // A tray with an arrow going in or coming out.
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(11, 15), QPointF(11, 22), QPointF(29, 22), QPointF(29, 15)}));
        if (tool == Tool::Import)
            Arrow(p, QPointF(20, 4), QPointF(20, 17), QColor(90, 200, 120));
        else
            Arrow(p, QPointF(20, 18), QPointF(20, 5), QColor(240, 190, 60));
        break;
    }
    return image;
}

} // namespace

void MakeHistoryPictures(const std::function<void(const QImage&, const QString&)>& save) {
    const QColor black(0, 0, 0), white(255, 255, 255);
    // `in` numbers the lit picture and `out` the normal one. Neither follows from the other:
    // Import has 552 and 549, Export 550 and 551. The key pointers refer to the two local colours
    // above.
    const struct {
        Tool tool;
        int in, out;
        const QColor* key;
    } tools[] = {{Tool::Query, 235, 234, &black},
                 {Tool::SelectChart, 516, 515, &black},
                 {Tool::Import, 552, 549, &white},
                 {Tool::Export, 550, 551, &white}};
    for (const auto& t : tools) {
        save(ToolPicture(t.tool, true, *t.key), QString("bitmaps/%1.png").arg(t.in));
        save(ToolPicture(t.tool, false, *t.key), QString("bitmaps/%1.png").arg(t.out));
    }
}
