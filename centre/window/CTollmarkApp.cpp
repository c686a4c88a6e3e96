/*
 * Shows the main window only to an administrator, and hands it the command line's settings before
 * DoModal, because the window opens its store and services from them.
 */
#include "centre/window/CTollmarkApp.h"

#include "centre/window/CTollmarkDlg.h"
#include "centre/window/CommandLine.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

namespace centre {

bool CTollmarkApp::InitInstance(const CommandLine& line) {
    if (!plat::IsAdministrator()) {
        plat::MessageBox(nullptr, plat::AdministratorRightsText("Tollmere"), std::string(), plat::MB_OK);
        return false;
    }
    CTollmarkDlg dialog;
    dialog.SetSettings(line.Settings());
    dialog.DoModal();
    return false;
}

} // namespace centre
