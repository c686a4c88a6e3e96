#include "client/live/CInfoPopup.h"

#include "client/live/LiveGlobals.h"
#include "platform/ui/ImageButton.h"

CInfoPopup::CInfoPopup(QWidget* page, int widthDlu, int heightDlu, int closeId, const QRect& closeRect)
    : CLiveTemplateDlg(page, "", widthDlu, heightDlu) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    SetDialogColour(QColor(240, 240, 240));
    AddPictureButton(closeId, "x", closeRect);
    SetPictures(closeId, 359, 360, Qt::black);
    OnCommand(closeId, [this] { Destroy(); });
}

CInfoPopup::~CInfoPopup() {
    InfoPopupOpen = 0;
}

int CInfoPopup::Corner(const QPoint& click, const plat::Rect& pageRect) {
    const double fx = plat::g_LayoutScaleX, fy = plat::g_LayoutScaleY;
    const int R = pageRect.right, B = pageRect.bottom;
    if (click.x() > R - static_cast<int>(300 * fx) && click.y() > B - static_cast<int>(250 * fy))
        return 0;
    if (click.x() > R - static_cast<int>(350 * fx))
        return 1;
    if (click.y() > B - static_cast<int>(250 * fy))
        return 2;
    return 3;
}

void CInfoPopup::Open() {
    Create(nullptr);
    InfoPopupOpen = 1;
}

void CInfoPopup::Destroy() {
    if (m_destroying)
        return;
    m_destroying = true;
    hide();
    deleteLater();
}

void CInfoPopup::Place() {
    // The click in screen coordinates; the window keeps 10 pixels from it.
    const QWidget* page = parentWidget();
    const QPoint at = page ? page->mapToGlobal(m_click) : m_click;
    const int w = width(), h = height();
    const bool left = m_corner == 0 || m_corner == 1;
    const bool above = m_corner == 0 || m_corner == 2;
    move(left ? at.x() - w + 10 : at.x() + 10, above ? at.y() - h - 10 : at.y() + 10);
    raise();
}

void CInfoPopup::CutAlarmRows() {
    setFixedSize(width(), height() - 70);
}
