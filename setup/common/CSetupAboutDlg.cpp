/*
 * Builds a small dialog from fixed dialog-unit positions: a line with the program's name and
 * version, and an OK button wired to OnOK.
 */
#include "setup/common/CSetupAboutDlg.h"

#include <QLabel>
#include <QPushButton>

CSetupAboutDlg::CSetupAboutDlg(const std::string& program, const std::string& version, QWidget* parent)
    : plat::Dialog(parent), m_program(program) {
    const std::string text = program + " Version " + version;
    AddControl(IDC_VERSION_TEXT, new QLabel(QString::fromStdString(text)),
               plat::DialogUnitsToPixels(font(), 40, 20, 119, 8));
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")),
               plat::DialogUnitsToPixels(font(), 170, 16, 50, 14));
    OnCommand(plat::IDOK, [this] { OnOK(); });
    // Only the size of the converted rectangle is used; fixing it keeps the user from resizing the
    // box.
    setFixedSize(plat::DialogUnitsToPixels(font(), 0, 0, 230, 48).size());
}

bool CSetupAboutDlg::OnInitDialog() {
    setWindowTitle(QString::fromStdString("About " + m_program));
    return true;
}
