/*
 * Turns a click on a split button into a stored page style. Each accepted choice runs
 * ApplySplitStyle, sets the profile's entry in LiveZoomFlags to the same number and ends the
 * dialog. ApplySplitStyle compares the new style with the old one, updates SplitStyleTable and
 * then writes the table's text to the file. CurrentLiveProfile picks the table slot, the folder
 * and the key throughout.
 */
#include "client/live/CSelectChartStyleDlg.h"

#include "client/live/CLiveDataDlg.h"
#include "client/records/ViewState.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <cstdlib>

CSelectChartStyleDlg::CSelectChartStyleDlg(QWidget* parent) : CLiveTemplateDlg(parent, "Corvane", 139, 132) {
    const QRect screen = plat::OwnerScreenRect(parent);
    m_screenWidth = screen.width();
    m_screenHeight = screen.height();
    auto* text = AddControl(IDC_TEXT, new QLabel(QStringLiteral("Please select Split Screens.")),
                            Dlu(17, 11, 105, 14));
    text->setAlignment(Qt::AlignCenter);
    AddPictureButton(IDC_SPLIT_1X1, "1 x 1", Dlu(14, 29, 110, 20));
    AddPictureButton(IDC_SPLIT_2X2, "2 x 2", Dlu(14, 53, 110, 20));
    AddPictureButton(IDC_SPLIT_3X3, "3 x 3", Dlu(14, 77, 110, 20));
    AddPictureButton(plat::IDCANCEL, "Cancel", Dlu(14, 101, 110, 20));
    AddPictureButton(plat::IDOK, "", Dlu(133, 0, 6, 6))->hide();
    OnCommand(IDC_SPLIT_1X1, [this] { OnSplit1x1(); });
    OnCommand(IDC_SPLIT_2X2, [this] { OnSplit2x2(); });
    OnCommand(IDC_SPLIT_3X3, [this] { OnSplit3x3(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
    OnCommand(plat::IDOK, [this] { OnOK(); });
}

bool CSelectChartStyleDlg::OnInitDialog() {
    const QColor red(255, 0, 0);
    SetPictures(IDC_SPLIT_1X1, 479, 480, red);
    SetPictures(IDC_SPLIT_2X2, 483, 484, red);
    SetPictures(IDC_SPLIT_3X3, 481, 482, red);
    SetPictures(plat::IDCANCEL, 485, 486, red);
    return true;
}

void CSelectChartStyleDlg::OnSplit1x1() {
    ApplySplitStyle(1);
    LiveZoomFlags[static_cast<std::size_t>(CurrentLiveProfile)] = 1;
    EndDialog(plat::IDOK);
}

void CSelectChartStyleDlg::OnSplit2x2() {
    ApplySplitStyle(2);
    LiveZoomFlags[static_cast<std::size_t>(CurrentLiveProfile)] = 2;
    EndDialog(plat::IDOK);
}

void CSelectChartStyleDlg::OnSplit3x3() {
    // Refused before anything is changed: files, table and flags stay as they were, and the dialog
    // stays open for another choice. Both sizes must match, so 1024 x 600 passes.
    if (m_screenWidth == 800 && m_screenHeight == 600) {
        plat::MessageBox(this, "3x3 split screen is not supported in 800x600 display resolution.");
        return;
    }
    ApplySplitStyle(3);
    LiveZoomFlags[static_cast<std::size_t>(CurrentLiveProfile)] = 3;
    EndDialog(plat::IDOK);
}

void CSelectChartStyleDlg::ApplySplitStyle(int style) {
    // Must come before the table is updated, because it compares the new style with the stored
    // one; afterwards the two would be equal and no file would be deleted.
    DeletePaneSettingFiles(style);
    if (style >= 1 && style <= 3)
        SplitStyleTable[static_cast<std::size_t>(CurrentLiveProfile)] = std::to_string(style);
    WritePageStyle();
}

void CSelectChartStyleDlg::DeletePaneSettingFiles(int style) {
    const int p = CurrentLiveProfile;
    // The stored style is text. With "2" stored, choosing 2 keeps the files and choosing 3 deletes
    // them; an empty text reads as 0, so each of the three choices then counts as a change.
    if (style == std::atoi(SplitStyleTable[static_cast<std::size_t>(p)].c_str()))
        return;
    // Tries Chart0.ini to Chart8.ini whatever the old style was, so no file of a larger split is
    // left behind.
    for (int i = 0; i < 9; ++i) {
        const std::string path =
            plat::JoinPath(CLiveDataDlg::ProfileFolder(),
                           "ChartFolder" + std::to_string(p) + "/Chart" + std::to_string(i) + ".ini");
        if (!plat::FileExists(path))
            continue;
        // A read-only file goes as well.
        QFile file(QString::fromStdString(path));
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        file.remove();
    }
}

void CSelectChartStyleDlg::WritePageStyle() {
    const std::string path = plat::JoinPath(CLiveDataDlg::ProfileFolder(), "ChartSetup.ini");
    const int p = CurrentLiveProfile;
    // Takes the text from the table, not from an argument: profile 0 with style 2 gives Page0=2 in
    // section PageStyle.
    plat::WritePrivateProfileString("PageStyle", "Page" + std::to_string(p),
                                    SplitStyleTable[static_cast<std::size_t>(p)], path);
}
