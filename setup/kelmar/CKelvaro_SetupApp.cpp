/*
 * Lets one instance run at a time: a second one shows a message and returns false, the first runs
 * the main window modally.
 */
#include "setup/kelmar/CKelvaro_SetupApp.h"

#include "platform/ui/Prompt.h"
#include "setup/kelmar/CKelvaro_SetupDlg.h"

bool CKelvaro_SetupApp::InitInstance() {
    m_instance = std::make_unique<plat::InstanceLock>("Kelmar_WiFi_Setup");
    if (m_instance->AlreadyRunning()) {
        plat::MessageBox(nullptr, m_instance->RunningText("Kelmar_WiFi_Setup is running"));
        return false;
    }
    CKelvaro_SetupDlg dialog;
    dialog.DoModal();
    return true;
}
