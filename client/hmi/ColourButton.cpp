#include "client/hmi/ColourButton.h"

#include <QPainter>

ColourButton::ColourButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void ColourButton::SetColour(plat::COLORREF colour) {
    m_colour = colour;
    update();
}

void ColourButton::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter p(this);
    p.fillRect(rect(), plat::ToQColor(m_colour));
    p.setPen(QColor(110, 110, 110));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(QColor(60, 60, 60), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    p.setPen(QColor(155, 155, 155));
    p.drawText(rect(), Qt::AlignCenter, text());
}
