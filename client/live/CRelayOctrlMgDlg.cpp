/*
 * Offers four stacked buttons, of which On, Off and Manage go through Choose while Cancel takes
 * the separate OnCancel path.
 */
#include "client/live/CRelayOctrlMgDlg.h"

#include "platform/ui/ImageButton.h"

CRelayOctrlMgDlg::CRelayOctrlMgDlg(QWidget* parent) : CLiveTemplateDlg(parent, "Command", 122, 127) {
    SetDialogColour(QColor(240, 240, 240));
    AddControl(plat::IDOK, new plat::ImageButton(QStringLiteral("On")), Dlu(21, 10, 80, 22));
    AddControl(IDC_OFF, new plat::ImageButton(QStringLiteral("Off")), Dlu(21, 38, 80, 22));
    AddControl(IDC_MANAGE, new plat::ImageButton(QStringLiteral("Manage")), Dlu(21, 66, 80, 22));
    AddControl(plat::IDCANCEL, new plat::ImageButton(QStringLiteral("Cancel")), Dlu(21, 94, 80, 22));
    OnCommand(plat::IDOK, [this] { Choose(On); });
    OnCommand(IDC_OFF, [this] { Choose(Off); });
    OnCommand(IDC_MANAGE, [this] { Choose(Manage); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
}

void CRelayOctrlMgDlg::Choose(int choice) {
    // Stored before the dialog ends. All three choices end with OK, so the dialog result alone
    // cannot tell Off from On.
    m_choice = choice;
    EndDialog(plat::IDOK);
}
