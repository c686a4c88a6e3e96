// The "Device Setup" tab: station id, passwords, clock, logging and upload intervals and the
// slave Modbus address, each set by its own button as a one-command batch; the logger's network
// settings shown read-only with four lamps.
#pragma once

#include "setup/common/CSetupPage.h"

#include <map>
#include <string>

inline constexpr int IDC_SETUP_DEVICE_ID = 1026;
inline constexpr int IDC_SETUP_ENQUIRY_PWD = 1027;
inline constexpr int IDC_SETUP_SETUP_PWD = 1028;
inline constexpr int IDC_SETUP_CLOCK = 1029;
inline constexpr int IDC_SETUP_SET_ID = 1037;
inline constexpr int IDC_SETUP_SET_PWD = 1038;
inline constexpr int IDC_SETUP_SET_CLOCK = 1039;
inline constexpr int IDC_SETUP_SET_INTERVAL = 1040;
inline constexpr int IDC_SETUP_RESET_PWD = 1041;
inline constexpr int IDC_SETUP_NOW = 1042;
inline constexpr int IDC_SETUP_UPLOAD = 1043;
inline constexpr int IDC_SETUP_INTERVAL = 1044;
inline constexpr int IDC_SETUP_FORMAT = 1045;
inline constexpr int IDC_SETUP_COUNT = 1046;
inline constexpr int IDC_SETUP_SET_UPLOAD = 1047;
inline constexpr int IDC_SETUP_LAMP_SERVER = 1048;
inline constexpr int IDC_SETUP_LAMP_CLIENT = 1049;
inline constexpr int IDC_SETUP_LAMP_UDP = 1051;
inline constexpr int IDC_SETUP_TIPS = 1081;
inline constexpr int IDC_SETUP_LAMP_TCP = 1090;
inline constexpr int IDC_SETUP_SET_MODBUS = 1091;
inline constexpr int IDC_SETUP_MODBUS = 1094;
inline constexpr int IDC_SETUP_SERVER_IP = 1352;
inline constexpr int IDC_SETUP_SERVER_PORT = 1353;

class CDeviceSetup : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 139 };

    explicit CDeviceSetup(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void FillIntervalLists();
    void ClearPage();
    // False, and nothing shown, for an identity reply that is not whole.
    bool ParseGroup1Reply(const std::string& reply);
    void ParseGroup2Reply(const std::string& reply);
    void ShowTips(const std::string& text);

    // The one way out for a setting: a one-command batch (40000), kept in g_LastCommandMap.
    bool QueueCommand(const std::string& text, int commandId);

    void OnSetDeviceId();
    void OnSetPasswords();
    void OnResetPasswords();
    void OnSetClock();
    void OnSetLoggingInterval();
    void OnSetUpload();
    void OnSetModbusAddress();
    void OnNow();
    void OnKillFocusDeviceId();
    void OnKillFocusPassword(int editId);
    void OnKillFocusModbusAddress();

    bool IsLampLit(int lampId) const;
    const std::string& PageDeviceId() const { return m_deviceId; }
    void SetClock(std::time_t (*clock)()) { m_clock = clock; }

private:
    void SetLamp(int lampId, bool lit);
    // False, with the refusal shown, when the field's text cannot go into a command.
    bool FieldFits(int editId, const std::string& fieldName);
    // A setting that sends its edit's text as it stands: "<setup code>#<word>:<text>#".
    void SendTypedField(int editId, const char* emptyMessage, const char* fieldName, const char* word,
                        int commandId);

    plat::Window* m_main;
    std::string m_deviceId; // of the last "#STC1:" reply
    std::map<int, bool> m_lamps;
    std::time_t (*m_clock)() = nullptr;
};
