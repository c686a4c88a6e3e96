// Program start of FenwitTool: one instance, then the main window, modally.
#pragma once

#include "platform/system/System.h"

#include <memory>

class CKelvaro_SetupApp {
public:
    // False when the program ends without a main window (another instance runs).
    bool InitInstance();

private:
    std::unique_ptr<plat::InstanceLock> m_instance; // held until the program ends
};
