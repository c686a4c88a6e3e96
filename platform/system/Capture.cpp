/*
 * QWidget::grab renders the widget itself into a pixmap, so windows lying over it do not appear in
 * the image.
 */
#include "platform/system/Capture.h"

#include <QPixmap>
#include <QWidget>

namespace plat {

QImage CaptureWindow(QWidget* w, const QRect& rect) {
    if (!w)
        return QImage();
    const QRect area = rect.isEmpty() ? w->rect() : rect.intersected(w->rect());
    if (area.isEmpty())
        return QImage();
    return w->grab(area).toImage();
}

} // namespace plat
