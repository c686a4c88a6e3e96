// "File Download Status": the count of lines a range download has written and a Cancel. Made
// once, hidden, by the record page; shown by Retrieve and hidden again when the run ends.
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

    CDevProgress();

    void SetPage(plat::Window* page) { m_page = page; }
    // Shown with "0 / 0" and an empty bar.
    void ShowProgress();
    void SetProgress(int done, int total);
    void SetRange(int maximum, int position);
    void OnBnClickedCancel();
    void OnCancel() override { hide(); } // closing by the title bar tells the page nothing

private:
    plat::Window* m_page = nullptr;
};
