// "Please select display mode." (template 352): split screen, HMI page, chart graphics or data
// listing for the current profile. It only returns the choice in m_displayMode; the caller
// switches. The dialog has no Cancel button: only its close box (or Escape) cancels.
#pragma once

#include "client/live/CLiveTemplateDlg.h"

class CSelectPatternDlg : public CLiveTemplateDlg {
    Q_OBJECT
public:
    enum : int {
        IDD = 352,
        IDC_TEXT = 1000,
        IDC_SPLIT_SCREEN = 1001,
        IDC_HMI_PAGE = 1024,
        IDC_CHART_GRAPHICS = 1025
    };

    explicit CSelectPatternDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    // The default button is the data listing choice, so Enter chooses it.
    void OnOK() override { Choose(3); }

    void Choose(int mode);

    int m_displayMode = 0; // 0 split screen, 1 HMI page, 2 chart graphics, 3 data listing
};
