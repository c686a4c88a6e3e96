// "File Download Status": the count of lines a range download has written and a Cancel.
// FenwitTool's record page makes it once and hides it between runs, and closing it by the title
// bar tells the page nothing; KelmarTool's makes one per download, and closing it by the title
// bar cancels the download as the button does.
#pragma once

#include "platform/ui/Window.h"

#include <string>

inline constexpr int IDC_PROGRESS_BAR = 1008;
inline constexpr int IDC_PROGRESS_TEXT = 1273;
inline constexpr int IDC_PROGRESS_CANCEL = 1274;
inline constexpr unsigned WM_DOWNLOAD_CANCEL = plat::WM_USER + 53;

class CDevProgress : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 151 };

    explicit CDevProgress(bool closeBoxCancels = false);

    void SetPage(plat::Window* page) { m_page = page; }
    // Shown with "0 / 0" and an empty bar.
    void ShowProgress();
    void SetProgress(int done, int total);
    void SetRange(int maximum, int position);
    // "Cancel": the page is told, then the dialog goes.
    void OnBnClickedCancel();
    void OnCancel() override;

private:
    plat::Window* m_page = nullptr;
    bool m_closeBoxCancels;
};
