// The "T_V2" page: reads the serial numbers of the logger's digital temperature sensors and
// exports them with the device ID to a text file. KelmarTool's loggers carry eight sensors,
// FenwitTool's four; the tool says how its read is sent.
#pragma once

#include "setup/common/CSetupPage.h"

#include <functional>
#include <string>

inline constexpr int IDC_SENSOR_READ = 1285;
inline constexpr int IDC_SENSOR_EXPORT = 1286;
inline constexpr int IDC_SENSOR_SN1 = 1284;
inline constexpr int IDC_SENSOR_SN2 = 1287; // sensors 2 to 8: 1287 to 1293
inline constexpr int CMD_SENSOR_SERIALS = 10016;

class CDeviceSensor : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 154 };

    // `sensors` is 8 or 4; the edits and labels of the others are hidden.
    explicit CDeviceSensor(int sensors, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // How the read leaves the page: the command id and the enquiry text.
    std::function<void(int commandId, const std::string& text)> sendCommand;
    // Where the export's device ID comes from; without it the page's own (SetDeviceId).
    std::function<std::string()> deviceIdSource;

    void SetDeviceId(const std::string& id) { m_deviceId = id; }
    void SetModelName(const std::string& name) { m_modelName = name; }
    const std::string& ModelName() const { return m_modelName; }
    std::string DeviceId() const;

    void ClearPage();
    void OnReadSerials();
    void ParseTnReply(const std::string& reply);
    // False when nothing was written (cancelled, or the file could not be written: then said).
    bool OnSaveSerials();

    static int EditId(int sensor) { return sensor == 1 ? IDC_SENSOR_SN1 : IDC_SENSOR_SN2 + sensor - 2; }
    int Sensors() const { return m_sensors; }

private:
    int m_sensors;
    std::string m_deviceId;
    std::string m_modelName;
};
