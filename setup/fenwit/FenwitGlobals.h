// State that the main window, the batch runner and the pages of FenwitTool share.
#pragma once

#include "setup/common/AddressBookRecord.h"
#include "setup/common/LastCommandMap.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

// The device the wizard works on: filled by the address book step and the connect replies.
struct CurrentDevice {
    std::string deviceId;
    std::string enquiryPassword;
    std::string setupPassword;
    std::string moduleMac; // the key of g_NetDevices
    std::string moduleAddress;
    std::string modulePort;
    std::string workModeText;
    int workModeNumber = 0;
};

// Profiles: 0 to 5, or these.
inline constexpr int ProfileBeingRead = -1;
inline constexpr int ProfileInvalid = -2;
inline constexpr int ProfileNone = -3;
inline constexpr int ProfileKeep = -1; // g_RequestedProfile: keep the device's profile

inline constexpr int ConnectionUsb = 0;
inline constexpr int ConnectionEthernet = 1;

// UI thread.
extern int g_WizardStep;
extern int g_ConnectionType;
extern std::string g_SelectedPort;
extern CurrentDevice g_CurrentDevice;
extern int g_RequestedProfile;
extern std::map<std::string, AddressBookRecord> g_AddressBook;
extern double g_DisplayScale;
extern int g_ScreenDpi;
// Read by the network threads as well.
extern std::atomic<int> g_CurrentProfile;
// Set by the batch thread before each send.
extern std::atomic<int> g_CurrentCommandId;
extern LastCommandMap g_LastCommandMap;
// The actual humidity of the last accepted calibration request (written before the batch).
extern std::string g_ActualHumidity;

// The program's setting file, FenwitTool.ini in the program folder.
std::string FenwitSettingsPath();
