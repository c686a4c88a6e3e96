// "Please select Split Screens." (template 460): one, four or nine panes for the current
// profile. A choice is applied at once: a changed style deletes the profile's pane settings
// files, and the style is stored in ChartSetup.ini. OK after a choice (or Enter, which applies
// nothing); Cancel otherwise.
#pragma once

#include "client/live/CLiveTemplateDlg.h"

class CSelectChartStyleDlg : public CLiveTemplateDlg {
    Q_OBJECT
public:
    enum : int {
        IDD = 460,
        IDC_TEXT = 1000,
        IDC_SPLIT_1X1 = 1355,
        IDC_SPLIT_2X2 = 1356,
        IDC_SPLIT_3X3 = 1357
    };

    explicit CSelectChartStyleDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;

    void OnSplit1x1();
    void OnSplit2x2();
    void OnSplit3x3();
    // Applies style 1, 2 or 3 to the current profile.
    void ApplySplitStyle(int style);
    void DeletePaneSettingFiles(int style);
    void WritePageStyle();

    // The screen, for the refusal of nine panes at 800 x 600; the primary screen's by default.
    int m_screenWidth = 0;
    int m_screenHeight = 0;
};
