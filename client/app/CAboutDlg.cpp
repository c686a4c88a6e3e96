/*
 * The constructor lays out the fixed-size box and wires OK, and OnInitDialog adds the title and
 * the picture.
 */
#include "client/app/CAboutDlg.h"

#include "platform/gdi/Resources.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : plat::Dialog(parent) {
    // Set first because every position below is turned from dialog units to pixels by this font.
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);
    auto* icon = AddControl(IDC_ICON, new QLabel, plat::DialogUnitsToPixels(font, 11, 17, 20, 20));
    icon->setScaledContents(true);
    AddControl(IDC_VERSION_TEXT, new QLabel(QStringLiteral("Corvane Version 1.0.2")),
               plat::DialogUnitsToPixels(font, 40, 20, 119, 8));
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")),
               plat::DialogUnitsToPixels(font, 170, 16, 50, 14));
    OnCommand(plat::IDOK, [this] { OnOK(); });
    setFixedSize(plat::DialogUnitsToPixels(font, 0, 0, 230, 48).size());
}

bool CAboutDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("Corvane"));
    // Without the bitmap the icon label stays empty and the box still opens.
    const QImage image = plat::LoadBitmapResource(128);
    if (!image.isNull())
        ItemAs<QLabel>(IDC_ICON)->setPixmap(QPixmap::fromImage(image));
    return true;
}
