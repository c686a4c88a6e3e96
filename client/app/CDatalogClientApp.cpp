#include "client/app/CDatalogClientApp.h"

#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

#include <memory>

int CDatalogClientApp::InitInstance() {
    // The administrator probe comes first, so an unprivileged second start never reaches the
    // instance check.
    if (!plat::IsAdministrator()) {
        plat::MessageBox(nullptr, plat::AdministratorRightsText("Corvane"));
        return 0;
    }
    // Held for the process's life; the lock goes with the process however it ends.
    static std::unique_ptr<plat::InstanceLock> instance;
    instance = std::make_unique<plat::InstanceLock>("Corvane");
    if (instance->AlreadyRunning()) {
        plat::MessageBox(nullptr, instance->RunningText("Corvane is running"));
        return 0;
    }
    // Graphics, sockets, common controls and control hosting need no start-up here.
    if (runMainWindow)
        runMainWindow();
    return 0;
}
