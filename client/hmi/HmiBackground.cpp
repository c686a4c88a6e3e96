/*
 * Keeps a picture both as read and as last stretched, and remakes each only when the path or the
 * target's size has changed.
 */
#include "client/hmi/HmiBackground.h"

void HmiBackground::Forget() {
    m_loaded = false;
    m_picture = QImage();
    m_scaled = QImage();
}

void HmiBackground::Draw(plat::Dc& dc, const plat::Rect& target, const std::string& path,
                         plat::COLORREF fallback) {
    if (target.IsEmpty())
        return;
    if (!m_loaded || path != m_path) {
        m_path = path;
        // Set even when the load fails, so an unreadable file is not tried again at each paint.
        m_loaded = true;
        // The old stretch must go too, as its size may still match the target.
        m_scaled = QImage();
        m_picture = QImage();
        if (!path.empty()) {
            m_picture.load(QString::fromUtf8(path.c_str()));
            ++m_loads;
        }
    }
    if (m_picture.isNull()) {
        dc.FillSolidRect(target, fallback);
        return;
    }
    const QSize size(target.Width(), target.Height());
    if (m_scaled.size() != size)
        m_scaled = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    dc.BitBlt(target.left, target.top, size.width(), size.height(), m_scaled, 0, 0);
}
