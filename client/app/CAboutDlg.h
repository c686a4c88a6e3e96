// The About box (template 100): the program icon, its name and version, and OK.
#pragma once

#include "platform/ui/Window.h"

class CAboutDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 100, IDC_ICON = 1342, IDC_VERSION_TEXT = 1267 };

    explicit CAboutDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
};
