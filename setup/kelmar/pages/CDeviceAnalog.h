// The "Analog Channel" tab: for each of the eleven analog channels its source, alarm mode, the
// high and low alert values of two levels and the alarm delay, sent one channel at a time.
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <string>

inline constexpr int AnalogChannels = 11;

class CDeviceAnalog : public CDevicePage {
    Q_OBJECT
public:
    // The controls of one channel row.
    struct Row {
        int set, mapping, mode, high1, low1, high2, low2, delay;
    };
    static const Row Rows[AnalogChannels];

    explicit CDeviceAnalog(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override { return true; }
    void InitPageControls();
    void ClearPage();
    void ParseAnalogReply(const std::string& reply);
    void SendAlarmSetting(int channel);
    void OnChangeAlertHigh(int highId, int lowId);
    void OnKillFocusAlertHigh(int highId, int lowId);
    void OnKillFocusAlertLow(int highId, int lowId);
    void NormaliseAlarmDelay(int channel);

    void SetModelName(const std::string& model) { m_modelName = model; }
    // The 20 entries of a mapping list for a model.
    static std::vector<std::string> MappingEntries(const std::string& model);

private:
    void FillMapping(int comboId);
    std::string m_modelName;
};
