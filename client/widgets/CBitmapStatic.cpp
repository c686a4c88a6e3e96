/*
 * Maps a state to a bitmap resource and paints it at the top left corner. m_state is a plain
 * field, so whoever changes it must also call update() to have the new picture drawn.
 */
#include "client/widgets/CBitmapStatic.h"

#include "platform/gdi/Dc.h"
#include "platform/gdi/Resources.h"

#include <QPainter>

CBitmapStatic::CBitmapStatic(QWidget* parent) : QWidget(parent) {}

int CBitmapStatic::ResourceForState(int state) {
    switch (state) {
    case 0:
        return 417;
    case 1:
        return 419;
    case 2:
        return 418;
    case 3:
        return 416;
    default:
        return 0;
    }
}

QSize CBitmapStatic::sizeHint() const {
    QImage image = plat::LoadBitmapResource(ResourceForState(m_state));
    return image.isNull() ? QSize(0, 0) : image.size();
}

void CBitmapStatic::paintEvent(QPaintEvent*) {
    // The bitmap is loaded at the first paint after a change of state and then kept. m_loadedState
    // starts at -1, so state 0 loads too.
    if (m_loadedState != m_state) {
        int id = ResourceForState(m_state);
        m_bitmap = id ? plat::LoadBitmapResource(id) : QImage();
        m_loadedState = m_state;
    }
    if (m_bitmap.isNull())
        return;
    QPainter painter(this);
    plat::Dc dc(painter);
    dc.BitBlt(0, 0, m_bitmap.width(), m_bitmap.height(), m_bitmap, 0, 0);
}
