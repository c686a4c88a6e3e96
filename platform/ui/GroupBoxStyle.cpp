/*
 * Draws a group box in two passes over the application's style. The complex control works out
 * where the frame and title lie, draws the frame through drawPrimitive with a gap for the title,
 * then hands the remaining parts to the base style. Other elements and controls pass straight
 * through.
 */
#include "platform/ui/GroupBoxStyle.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>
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
    // drawRect's outline reaches one pixel past the width it is given. In a box 10 pixels wide the
    // dark line spans columns 0 to 8 and the light one 1 to 9, so both stay inside.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->setPen(option->palette.color(QPalette::Light));
    painter->drawRect(r.adjusted(1, 1, 0, 0));
    painter->restore();
}

void GroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
    const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !group || !(group->subControls & SC_GroupBoxFrame)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QRect frame = subControlRect(CC_GroupBox, group, SC_GroupBoxFrame, widget);
    const QRect label = subControlRect(CC_GroupBox, group, SC_GroupBoxLabel, widget);
    if (!group->text.isEmpty())
        frame.setTop(label.center().y()); // the line runs through the title's middle
    painter->save();
    QRegion clip(group->rect);
    if (!group->text.isEmpty())
        clip -= QRegion(label.adjusted(-2, 0, 2, 0));
    painter->setClipRegion(clip);
    QStyleOptionFrame frameOption;
    // Copies just the common part of the option; drawPrimitive needs no more than its palette and
    // the rect set next.
    frameOption.QStyleOption::operator=(*group);
    frameOption.rect = frame;
    drawPrimitive(PE_FrameGroupBox, &frameOption, painter, widget);
    painter->restore();
    QStyleOptionGroupBox rest(*group);
    // Without its frame flag the base style adds no panel of its own. This comes after restore,
    // since the clip would still cut the title away.
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

} // namespace plat
