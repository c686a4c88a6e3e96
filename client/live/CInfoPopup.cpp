/*
 * Keeps a frameless window beside a clicked point and lets it delete itself when closed. Corner
 * chooses the side from the page's edges, and Place turns m_click and m_corner into a screen
 * position, so both must be set before Place runs. Destroy hides the window at once but leaves the
 * deletion to the event loop; the destructor then resets InfoPopupOpen.
 */
#include "client/live/CInfoPopup.h"

#include "client/live/LiveGlobals.h"
#include "platform/ui/ImageButton.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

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

// The first match wins. With scales of 1, right 1920 and bottom 1000, a click at (1700, 800) gives
// 0, (1600, 800) gives 1 because it misses the 300 strip but lies in the 350 one, and (500, 800)
// gives 2.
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
    // The object lives on after deleteLater, so a second close request can still arrive here.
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
    bool left = m_corner == 0 || m_corner == 1;
    bool above = m_corner == 0 || m_corner == 2;
    // The corner comes from the page's edges; the page may reach past the screen's. A side
    // without room on the screen gives way to the other, and the window stays on the screen.
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = page ? page->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Both lambdas capture by reference, so after `left` or `above` is flipped they give the
    // position on the new side.
    auto x = [&] { return left ? at.x() - w + 10 : at.x() + 10; };
    auto y = [&] { return above ? at.y() - h - 10 : at.y() + 10; };
    if (area.isValid()) {
        if (!left && x() + w > area.right() + 1)
            left = true;
        else if (left && x() < area.left())
            left = false;
        if (!above && y() + h > area.bottom() + 1)
            above = true;
        else if (above && y() < area.top())
            above = false;
    }
    QPoint topLeft(x(), y());
    if (area.isValid()) {
        // QRect::right() is one less than the true edge, hence the + 1. The max keeps the upper
        // bound from falling below the lower one, which std::clamp does not allow; a window wider
        // than the screen then starts at its left edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - w)));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - h)));
    }
    move(topLeft);
    raise();
}

void CInfoPopup::CutAlarmRows() {
    setFixedSize(width(), height() - 70);
}
