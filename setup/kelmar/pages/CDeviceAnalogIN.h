// The "Sensor Input" tab: the scale of the nine sensor inputs, the channel of each LED display,
// and the humidity sensor's calibration against a reference reading.
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <string>

inline constexpr int SensorInputs = 9;
inline constexpr int IDC_AIN_CALIBRATE = 1116;
inline constexpr int IDC_AIN_HUMIDITY_CHANNEL = 1284;
inline constexpr int IDC_AIN_ACTUAL_HUMIDITY = 1119;

class CDeviceAnalogIN : public CDevicePage {
    Q_OBJECT
public:
    struct Row {
        int set, upper, lower, zero;
    };
    static const Row Rows[SensorInputs];
    static const int LedButtons[4];
    static const int LedCombos[4];

    explicit CDeviceAnalogIN(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override { return true; }
    void ClearPage();
    void ParseSensorReply(const std::string& reply);
    void ParseDpsReply(const std::string& reply);
    void SendSensorSetting(int row);
    void SendLedSetting(int led);
    void OnBnClickedCalibrateHumidity();
    // The reply to the calibration's first setting: a refused scale ends the calibration.
    void OnCalibrationSetReply(const std::string& reply);
    void OnCalibrationStatusReply(const std::string& reply);
    void OnKillFocusUpperLimit(int row);
    void OnKillFocusLowerLimit(int row);
    void OnKillFocusStartZero(int row);

    bool CalibrationRunning() const { return m_calibrating; }

private:
    // A failed calibration puts the scale the logger had before back.
    void RestoreHumidityScale();
    void SetHumidityRow(const std::string& upper, const std::string& lower, const std::string& zero);

    int m_calibrationFlag = 0;
    bool m_calibrating = false;
    std::string m_previous[3]; // upper, lower, zero of the humidity input before the calibration
};
