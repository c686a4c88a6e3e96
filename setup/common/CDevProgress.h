// "File Download Status": the count of lines a range download has written and a Cancel. Both
// tools' record pages use it. It is a window of the page's own main window, so that the main
// window's modal run does not block it, and it takes the keyboard focus when shown; "Cancel",
// Escape and closing it by the title bar all tell the page.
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

    // `page` gets WM_DOWNLOAD_CANCEL; the dialog belongs to its top-level window.
    explicit CDevProgress(plat::Window* page);

    // Shown with "0 / 0" and an empty bar, above its owner, with the focus on "Cancel".
    void ShowProgress();
    void SetProgress(int done, int total);
    void SetRange(int maximum, int position);
    // "Cancel": the page is told, then the dialog hides.
    void OnBnClickedCancel();
    void OnCancel() override;
    // Enter does not close it behind the page's back.
    void OnOK() override {}

private:
    void Adopt();

    plat::Window* m_page = nullptr;
};
