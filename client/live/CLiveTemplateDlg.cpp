/*
 * Sets up the font, size, picture buttons and colours of a dialog whose layout is given in dialog
 * units.
 */
#include "client/live/CLiveTemplateDlg.h"

#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"

CLiveTemplateDlg::CLiveTemplateDlg(QWidget* parent, const std::string& caption, int widthDlu, int heightDlu)
    : plat::Dialog(parent) {
    // Dialog units scale with the font, so the font must be set before Dlu works out the window
    // size; a later font change would leave placed controls at the old scale.
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);
    setWindowTitle(QString::fromStdString(caption));
    setFixedSize(Dlu(0, 0, widthDlu, heightDlu).size());
}

QRect CLiveTemplateDlg::Dlu(int x, int y, int w, int h) const {
    return plat::DialogUnitsToPixels(font(), x, y, w, h);
}

plat::ImageButton* CLiveTemplateDlg::AddPictureButton(int id, const std::string& label, const QRect& rect) {
    return AddControl(id, new plat::ImageButton(QString::fromStdString(label)), rect);
}

void CLiveTemplateDlg::SetPictures(int id, int over, int normal, const QColor& transparent) {
    // SetImages takes the normal picture first, the reverse of this method's own order.
    if (auto* button = ItemAs<plat::ImageButton>(id))
        button->SetImages(plat::LoadBitmapResource(normal), plat::LoadBitmapResource(over), transparent);
}

void CLiveTemplateDlg::SetDialogColour(const QColor& colour) {
    SetBackground(colour);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}
