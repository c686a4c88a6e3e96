/*
 * Paints the base button first and the caption second, so that the colour cannot cover the text.
 */
#include "client/hmi/ColourButton.h"

#include <QPainter>

ColourButton::ColourButton(const QString& caption, QWidget* parent) : CColourButton(parent) {
    setText(caption);
}

void ColourButton::paintEvent(QPaintEvent* event) {
    CColourButton::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(155, 155, 155));
    p.drawText(rect(), Qt::AlignCenter, text());
}
