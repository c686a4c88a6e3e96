// The lamp property dialog (template 341): the logger and the channel of a lamp from two lists
// and, for digital-input lamps, the alarm type and the seconds of alarm sound; Delete asks the
// page editor to remove the lamp. The lamp fills the members before the run and reads them
// after OK.
#pragma once

#include "client/hmi/CElementPropertyDlg.h"

#include <string>

class CSetiKOProperities : public CElementPropertyDlg {
    Q_OBJECT
public:
    enum : int {
        IDD = 341,
        IDC_DEVICE_HEADING = 1024,
        IDC_DEVICE_LIST = 1002,
        IDC_CHANNEL_HEADING = 1025,
        IDC_CHANNEL_LIST = 1003,
        IDC_BUZZER_LABEL = 1232,
        IDC_BUZZER = 1172,
        IDC_ALARM_TYPE_LABEL = 1341,
        IDC_OPEN_LOSS = 1290,
        IDC_CLOSE_RESUME = 1291,
        IDC_LEGEND_ALERT = 1233,
        IDC_LEGEND_NORMAL = 1234,
        IDC_LEGEND_NA = 1235,
        IDC_DELETE = 1001,
    };
    // Lamp types: digital-input lamps list D01 to D11 and have alarm settings; relay-output
    // lamps list O01 to O04 and have none.
    static constexpr int DigitalLamp = 1;
    static constexpr int RelayLamp = 2;

    explicit CSetiKOProperities(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_deviceId;
    std::string m_channel;
    std::string m_deviceName;
    std::string m_channelName;
    int m_alarmType = 1;
    int m_alarmSoundSeconds = 20;
    bool m_deleteRequested = false;
    int m_lampType = DigitalLamp;

private:
    void FillChannels(bool select);
    void ShowAlarmType(int type);
    void EnableAlarmSettings(bool enable);
    void OnDeviceChosen();
    void OnChannelChosen();
    void OnAlarmTypeButton(int type);
};
