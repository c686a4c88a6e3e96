// The About box of a setup tool (template 100): the program's name and version, and OK.
#pragma once

#include "platform/ui/Window.h"

#include <string>

class CSetupAboutDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 100, IDC_VERSION_TEXT = 1267 };

    CSetupAboutDlg(const std::string& program, const std::string& version, QWidget* parent = nullptr);
    bool OnInitDialog() override;

private:
    std::string m_program;
};
