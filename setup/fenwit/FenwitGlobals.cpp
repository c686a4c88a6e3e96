/*
 * Defines the shared state of FenwitTool with its start values and builds the path of its setting
 * file.
 */
#include "setup/fenwit/FenwitGlobals.h"

#include "platform/system/System.h"

int g_WizardStep = 0;
int g_ConnectionType = ConnectionUsb;
std::string g_SelectedPort;
CurrentDevice g_CurrentDevice;
int g_RequestedProfile = ProfileKeep;
std::map<std::string, AddressBookRecord> g_AddressBook;
double g_DisplayScale = 1.0;
int g_ScreenDpi = 96;
// Starts as being read, which ProfileText shows as "Checking...".
std::atomic<int> g_CurrentProfile{ProfileBeingRead};
std::atomic<int> g_CurrentCommandId{0};
LastCommandMap g_LastCommandMap;
std::string g_ActualHumidity;

std::string FenwitSettingsPath() {
    return plat::JoinPath(plat::GetExeFolder(), "FenwitTool.ini");
}
