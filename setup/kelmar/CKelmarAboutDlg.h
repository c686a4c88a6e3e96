// The About box of KelmarTool (template 100): the program's name and version, and OK.
#pragma once

#include "platform/ui/Window.h"

class CKelmarAboutDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 100, IDC_VERSION_TEXT = 1267 };

    explicit CKelmarAboutDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
};
