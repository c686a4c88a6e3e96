#include "centre/window/CTollmarkApp.h"

#include "centre/window/CTollmarkDlg.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

namespace centre {

bool CTollmarkApp::InitInstance() {
    if (!plat::IsAdministrator()) {
        plat::MessageBox(nullptr, plat::AdministratorRightsText("Tollmere"), std::string(), plat::MB_OK);
        return false;
    }
    CTollmarkDlg dialog;
    dialog.DoModal();
    return false;
}

} // namespace centre
