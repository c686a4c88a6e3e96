/*
 * Builds the fixed-size About box: the constructor places the version text and the OK button in
 * dialog units scaled by the font, and OK leads to OnOK, while OnInitDialog only sets the title.
 */
#include "setup/kelmar/CKelmarAboutDlg.h"

#include <QLabel>
#include <QPushButton>

CKelmarAboutDlg::CKelmarAboutDlg(QWidget* parent) : plat::Dialog(parent) {
    AddControl(IDC_VERSION_TEXT, new QLabel(QStringLiteral("KelmarTool Version 1.0.4")),
               plat::DialogUnitsToPixels(font(), 40, 20, 119, 8));
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")),
               plat::DialogUnitsToPixels(font(), 170, 16, 50, 14));
    OnCommand(plat::IDOK, [this] { OnOK(); });
    setFixedSize(plat::DialogUnitsToPixels(font(), 0, 0, 230, 48).size());
}

bool CKelmarAboutDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("About KelmarTool"));
    return true;
}
