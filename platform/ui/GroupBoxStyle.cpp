#include "platform/ui/GroupBoxStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace plat {

GroupBoxStyle* GroupBoxStyle::Instance() {
    // Parented to the application, so it goes before the style it stands on.
    static GroupBoxStyle* style = [] {
        auto* s = new GroupBoxStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

void GroupBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // An etched line, dark with a light one inside it, and nothing filled.
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(option->palette.color(QPalette::Mid));
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->setPen(option->palette.color(QPalette::Light));
    painter->drawRect(r.adjusted(1, 1, 0, 0));
    painter->restore();
}

} // namespace plat
