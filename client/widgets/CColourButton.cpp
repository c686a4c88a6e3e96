/*
 * Fills the button with its colour and draws a one-pixel frame, white while it is held down and
 * grey otherwise.
 */
#include "client/widgets/CColourButton.h"

#include <QPainter>

CColourButton::CColourButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void CColourButton::SetColour(plat::COLORREF colour) {
    m_colour = colour;
    update();
}

void CColourButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), plat::ToQColor(m_colour));
    painter.setPen(isDown() ? QColor(255, 255, 255) : QColor(100, 100, 100));
    // drawRect reaches one pixel past the given width and height, so without the -1 the right and
    // bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
