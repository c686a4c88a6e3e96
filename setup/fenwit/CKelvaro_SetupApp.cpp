/*
 * Takes the instance lock, then runs the main dialog modally; a second start gets a message and
 * false instead of a window.
 */
#include "setup/fenwit/CKelvaro_SetupApp.h"

#include "platform/ui/Prompt.h"
#include "setup/fenwit/CKelvaro_SetupDlg.h"

bool CKelvaro_SetupApp::InitInstance() {
    m_instance = std::make_unique<plat::InstanceLock>("FenwitTool");
    if (m_instance->AlreadyRunning()) {
        plat::MessageBox(nullptr, m_instance->RunningText("FenwitTool is running"));
        return false;
    }
    CKelvaro_SetupDlg dialog;
    dialog.DoModal();
    return true;
}
