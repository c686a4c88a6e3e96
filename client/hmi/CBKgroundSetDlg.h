// The background picture dialog (template 344): a picture file chosen by browsing or typed,
// previewed in the dialog; Apply shows it on the page at once (WM_LIVE_COMMAND to the window
// to notify, wParam a const std::string* valid during the call, lParam 1). OK keeps the picture
// path for the caller; Cancel leaves the caller to restore the path at opening.
#pragma once

#include "client/hmi/HmiBackground.h"
#include "platform/ui/Window.h"

#include <string>

class CBKgroundSetDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 344,
        IDC_BROWSE = 1001,
        IDC_PATH = 1048,
        IDC_APPLY = 1024,
        IDC_PREVIEW = 1241,
    };

    explicit CBKgroundSetDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;

    // The preview's place: the hidden frame's rectangle, its top 5 pixels lower.
    QRect PreviewRect() const;

    std::string m_picturePath;
    std::string m_openingPath;
    plat::Window* m_notifyWindow = nullptr;
    plat::COLORREF m_fillColour = plat::RGB(0, 0, 0);

protected:
    void OnPaint(QPainter& painter) override;

private:
    void OnBrowse();
    HmiBackground m_preview;
};
