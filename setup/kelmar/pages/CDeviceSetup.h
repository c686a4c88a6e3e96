// The "Device Setup " tab: station ID, passwords, clock, logging and upload intervals and the
// Modbus slave address, each with its own setting button; the logger's network settings shown
// read-only; and the "Tips" box for the version and initialisation replies.
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <ctime>
#include <functional>
#include <string>

// Controls are created, looked up and wired by these numbers, so each must stay unique within the
// page.
inline constexpr int IDC_DS_STATION = 1026;
inline constexpr int IDC_DS_ENQUIRY_PWD = 1027;
inline constexpr int IDC_DS_SETUP_PWD = 1028;
inline constexpr int IDC_DS_CLOCK = 1029;
inline constexpr int IDC_DS_LOG_INTERVAL = 1044;
inline constexpr int IDC_DS_SD_INTERVAL = 1095;
inline constexpr int IDC_DS_UPLOAD_INTERVAL = 1043;
inline constexpr int IDC_DS_UPLOAD_FORMAT = 1045;
inline constexpr int IDC_DS_UPLOAD_COUNT = 1046;
inline constexpr int IDC_DS_MODBUS_ADDRESS = 1094;
inline constexpr int IDC_DS_SERVER_IP = 1074;
inline constexpr int IDC_DS_SERVER_PORT = 1077;
inline constexpr int IDC_DS_LAMP_SERVER = 1054;
inline constexpr int IDC_DS_LAMP_CLIENT = 1055;
inline constexpr int IDC_DS_LAMP_UDP = 1052;
inline constexpr int IDC_DS_LAMP_TCP = 1053;
// These three lamps are created hidden, but replies still set them.
inline constexpr int IDC_DS_LAMP_GSM = 1048;
inline constexpr int IDC_DS_LAMP_SIM = 1049;
inline constexpr int IDC_DS_LAMP_GPRS = 1051;
inline constexpr int IDC_DS_TIPS = 1081;
inline constexpr int IDC_DS_SET_STATION = 1037;
inline constexpr int IDC_DS_SET_PASSWORDS = 1038;
inline constexpr int IDC_DS_SET_CLOCK = 1039;
inline constexpr int IDC_DS_SET_LOG_INTERVAL = 1040;
inline constexpr int IDC_DS_SET_SD_INTERVAL = 1096;
inline constexpr int IDC_DS_SET_UPLOAD = 1047;
inline constexpr int IDC_DS_SET_MODBUS = 1091;
inline constexpr int IDC_DS_RESET_PASSWORDS = 1041;
inline constexpr int IDC_DS_NOW = 1042;

// The Parse methods take text that has already arrived, and the OnSet methods only send; none of
// them waits for an answer.
class CDeviceSetup : public CDevicePage {
    Q_OBJECT
public:
    explicit CDeviceSetup(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void FillIntervalLists();
    void ParseGroup1Reply(const std::string& text);
    void ParseGroup2Reply(const std::string& text);
    // Replaces the text of the tips box; ClearPage does not empty it.
    void ShowTips(const std::string& text);
    void ClearPage();

    void OnSetStation();
    void OnSetPasswords();
    void OnResetPasswords();
    void OnSetClock();
    void OnSetLogInterval();
    void OnSetSdInterval();
    void OnSetUpload();
    void OnSetModbusAddress();
    void OnNow();
    void OnKillFocusStation();
    // Serves both password boxes; the argument is the number of the box that lost focus.
    void OnKillFocusPassword(int id);
    void OnKillFocusModbusAddress();

    // Empty until ParseGroup1Reply has accepted a reply, and not changed by typing in the station
    // box.
    const std::string& DeviceId() const { return m_deviceId; }
    int Selected(int comboId) const;
    // The function must be callable, because OnNow calls it without a test.
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

private:
    // Takes any index; one outside the list clears the choice.
    void Select(int comboId, int index);

    std::string m_deviceId; // of the last "#STC1:" reply
    // Set to the system time by the constructor.
    std::function<std::time_t()> m_clock;
};
