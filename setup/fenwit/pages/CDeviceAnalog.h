// The "Analog Channel" tab: the alarm settings of the four analog channels (their mapping follows
// the input profile), the scale of the two analog sensors, the humidity auto calibration on A04
// and the channel of each LED display. Each setting is a one-command batch; the calibration is a
// batch of its own.
#pragma once

#include "setup/common/CSetupPage.h"

#include <string>

struct AnalogRow {
    int setButton, mapping, mode, high1, low1, high2, low2, delay;
};
struct SensorRow {
    int setButton, upper, lower, zero;
};

inline constexpr AnalogRow AnalogRows[4] = {{1074, 1075, 1076, 1026, 1027, 1051, 1120, 1131},
                                            {1079, 1077, 1078, 1028, 1029, 1121, 1132, 1142},
                                            {1082, 1080, 1081, 1030, 1031, 1122, 1133, 1143},
                                            {1085, 1083, 1084, 1032, 1033, 1123, 1134, 1144}};
// Row 2 (input 3) has no set button: its line's button is the calibration's.
inline constexpr SensorRow SensorRows[4] = {
    {1290, 1291, 1292, 1293}, {1294, 1295, 1296, 1297}, {0, 1299, 1300, 1301}, {1302, 1303, 1304, 1305}};
inline constexpr int LedButtons[4] = {1152, 1153, 1154, 1155};
inline constexpr int LedCombos[4] = {1306, 1307, 1308, 1309};
inline constexpr int IDC_ANALOG_CALIBRATE = 1298;
inline constexpr int IDC_ANALOG_ACTUAL_HUMIDITY = 1310;
inline constexpr int IDC_ANALOG_CALIBRATE_LABEL = 1324;
inline constexpr int IDC_ANALOG_RH_LABEL = 1325;

class CDeviceAnalog : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 141 };

    explicit CDeviceAnalog(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void FillChannelMapsForProfile();
    void ClearPage();
    void ParseAnalogReply(const std::string& reply);
    void ParseSensorReply(const std::string& reply);

    void SendAlarmSetting(int channel);
    void SendSensorSetting(int row);
    void SendLedSetting(int led);
    void OnBnClickedCalibrateHumidity();
    void OnEnKillfocusActualHumidity();
    bool QueueCommand(int commandId, const std::string& text);

    void OnChangeAlertHigh(int high, int low);
    void OnKillFocusAlertHigh(int high, int low);
    void OnKillFocusAlertLow(int high, int low);
    void NormaliseAlarmDelay(int channel);
    void OnKillFocusUpperLimit(int row);
    void OnKillFocusLowerLimit(int row);
    void OnKillFocusStartZero(int row);

    // The mapping code of an entry of the mapping lists; -1 for any other text.
    static int MappingCode(const std::string& entry);
    // The actual humidity as the calibration takes it: 0 < x < 100, written as a five-character
    // value; empty when refused.
    static std::string HumidityText(const std::string& typed);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RefuseHumidity();

    plat::Window* m_main;
};
