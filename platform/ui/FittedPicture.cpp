/*
 * Paints a stored image scaled to the control at each repaint, so the original is never resampled
 * twice and a resize loses no detail.
 */
#include "platform/ui/FittedPicture.h"

#include <QPainter>

namespace plat {

FittedPicture::FittedPicture(const QImage& picture, QWidget* parent) : QLabel(parent), m_picture(picture) {}

void FittedPicture::SetPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

QRect FittedPicture::PictureRect() const {
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return QRect();
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    // A 200x100 picture in a 100x100 control is fitted to 100x50 and starts at y = 25.
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void FittedPicture::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), m_picture);
}

} // namespace plat
