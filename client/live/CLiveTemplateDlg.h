// What the live view's dialogs share: the "Calibri" 10 dialog font, a fixed client size and
// control rectangles in dialog units, picture buttons and one background colour for the
// dialog and its static texts.
#pragma once

#include "platform/ui/Window.h"

#include <QColor>
#include <QRect>

#include <string>

namespace plat {
class ImageButton;
}

class CLiveTemplateDlg : public plat::Dialog {
    Q_OBJECT
public:
    // widthDlu x heightDlu is the client area of the template.
    CLiveTemplateDlg(QWidget* parent, const std::string& caption, int widthDlu, int heightDlu);

    // A control rectangle of the template in pixels.
    QRect Dlu(int x, int y, int w, int h) const;
    // A picture button (its label is drawn when the picture is missing).
    plat::ImageButton* AddPictureButton(int id, const std::string& label, const QRect& rect);
    // `over` while the pointer is on the button, `normal` otherwise.
    void SetPictures(int id, int over, int normal, const QColor& transparent);
    // Fills the dialog and paints its static texts black on `colour`.
    void SetDialogColour(const QColor& colour);
};
