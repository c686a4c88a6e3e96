/*
 * Maps four picture buttons to the mode numbers 0 to 3 and hands the chosen number back through
 * m_displayMode.
 */
#include "client/live/CSelectPatternDlg.h"

#include "platform/ui/ImageButton.h"

#include <QLabel>

CSelectPatternDlg::CSelectPatternDlg(QWidget* parent) : CLiveTemplateDlg(parent, "Corvane", 139, 132) {
    auto* text =
        AddControl(IDC_TEXT, new QLabel(QStringLiteral("Please select display mode.")), Dlu(17, 11, 105, 14));
    text->setAlignment(Qt::AlignCenter);
    AddPictureButton(IDC_SPLIT_SCREEN, "Split Screen", Dlu(14, 26, 110, 20));
    AddPictureButton(IDC_HMI_PAGE, "HMI", Dlu(14, 51, 110, 20));
    AddPictureButton(IDC_CHART_GRAPHICS, "Chart Graphics", Dlu(14, 76, 110, 20));
    // The listing button carries the OK id, so its click and the OnOK override both lead to
    // Choose(3).
    AddPictureButton(plat::IDOK, "Data Listing", Dlu(14, 101, 110, 20));
    OnCommand(IDC_SPLIT_SCREEN, [this] { Choose(0); });
    OnCommand(IDC_HMI_PAGE, [this] { Choose(1); });
    OnCommand(IDC_CHART_GRAPHICS, [this] { Choose(2); });
    OnCommand(plat::IDOK, [this] { Choose(3); });
}

bool CSelectPatternDlg::OnInitDialog() {
    const QColor red(255, 0, 0);
    SetPictures(IDC_SPLIT_SCREEN, 440, 427, red);
    SetPictures(IDC_HMI_PAGE, 436, 437, red);
    SetPictures(IDC_CHART_GRAPHICS, 430, 431, red);
    SetPictures(plat::IDOK, 438, 439, red);
    return true;
}

void CSelectPatternDlg::Choose(int mode) {
    // The member starts at 0, which is also the split screen number, so only the dialog result
    // tells a cancelled dialog from a Split Screen choice.
    m_displayMode = mode;
    EndDialog(plat::IDOK);
}
