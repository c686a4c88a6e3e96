// "Command" (template 546): switch a relay on or off, or open the command list. The choice is
// left in m_choice (1 On, 2 Off, 3 Manage) and the dialog ends with OK; Cancel ends it with
// Cancel.
#pragma once

#include "client/live/CLiveTemplateDlg.h"

class CRelayOctrlMgDlg : public CLiveTemplateDlg {
    Q_OBJECT
public:
    enum : int { IDD = 546, IDC_OFF = 1001, IDC_MANAGE = 1002 };
    enum Choice : int { None = 0, On = 1, Off = 2, Manage = 3 };

    explicit CRelayOctrlMgDlg(QWidget* parent = nullptr);
    // Enter is the default button, "On".
    void OnOK() override { Choose(On); }
    void Choose(int choice);

    int m_choice = None;
};
