/*
 * Keys both pictures once, when they are set, so that painting has only to pick one and stretch
 * it. Enter and leave events flip m_over and ask for a repaint, and paintEvent reads it to choose
 * the picture or the fallback colour.
 */
#include "platform/ui/ImageButton.h"

#include "platform/ui/ColourKey.h"

#include <QPainter>

namespace plat {

ImageButton::ImageButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QPixmap ImageButton::Keyed(const QImage& image, const QColor& transparent) {
    if (image.isNull())
        return {};
    return QPixmap::fromImage(KeyOut(image, transparent.rgb()));
}

void ImageButton::SetImages(const QImage& normal, const QImage& hover, const QColor& transparent) {
    // The source is kept as given, key colour included, because NormalImage hands it out.
    m_normalSource = normal;
    m_normal = Keyed(normal, transparent);
    m_hover = Keyed(hover, transparent);
    update();
}

QSize ImageButton::sizeHint() const {
    if (!m_normal.isNull())
        return m_normal.size();
    return QSize(80, 24);
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& pix = (m_over && !m_hover.isNull()) ? m_hover : m_normal;
    if (!pix.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), pix);
    } else {
        p.fillRect(rect(), m_over ? QColor(90, 120, 170) : QColor(70, 70, 70));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    if (!isEnabled())
        p.fillRect(rect(), QColor(40, 40, 40, 120));
    if (hasFocus()) {
        p.setPen(QPen(QColor(120, 160, 220), 1, Qt::DotLine));
        // One pixel smaller, as the outline would otherwise fall outside the right and bottom
        // edges.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ImageButton::enterEvent(QEnterEvent*) {
    m_over = true;
    update();
}

void ImageButton::leaveEvent(QEvent*) {
    m_over = false;
    update();
}

} // namespace plat
