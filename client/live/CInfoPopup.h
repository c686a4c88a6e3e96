// What the two channel information pop-ups share: a small window without caption beside the
// point of the page that was clicked, a close button, and its own life: it is made on the heap,
// and whatever ends it (the close button, Enter, Escape, its page going) destroys it, which
// alone clears InfoPopupOpen.
#pragma once

#include "client/live/CLiveTemplateDlg.h"
#include "platform/gdi/Rect.h"

#include <QPoint>

class CInfoPopup : public CLiveTemplateDlg {
    Q_OBJECT
public:
    CInfoPopup(QWidget* page, int widthDlu, int heightDlu, int closeId, const QRect& closeRect);
    ~CInfoPopup() override;

    // Corner 0 above left of the point, 1 below left, 2 above right, 3 below right.
    static int Corner(const QPoint& click, const plat::Rect& pageRect);
    // Shows the window; InfoPopupOpen from here until it is destroyed.
    void Open();
    void OnOK() override { Destroy(); }
    void OnCancel() override { Destroy(); }
    void Destroy();

    QPoint m_click; // page coordinates
    int m_corner = 3;

protected:
    // Puts the window by its corner beside the click, without changing its size.
    void Place();
    // Shortens the window by the two alarm rows.
    void CutAlarmRows();

private:
    bool m_destroying = false;
};
