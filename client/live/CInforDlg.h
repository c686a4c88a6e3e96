// The channel information pop-up of an HMI element (template 343): the logger and channel, the
// newest point's date, time and value, and the channel's alarm settings.
#pragma once

#include "client/live/CInfoPopup.h"

#include <string>

class CInforDlg : public CInfoPopup {
    Q_OBJECT
public:
    enum : int {
        IDD = 343,
        IDC_DEVICE_ID = 1083,
        IDC_DEVICE_NAME = 1236,
        IDC_CHANNEL = 1237,
        IDC_CHANNEL_NAME = 1238,
        IDC_DATE = 1307,
        IDC_TIME = 1239,
        IDC_VALUE = 1240,
        IDC_ALARM_1 = 1241,
        IDC_ALARM_2 = 1242,
    };
    explicit CInforDlg(QWidget* page);
    bool OnInitDialog() override;

    std::string m_deviceId, m_deviceName, m_channel, m_channelName;
    std::string m_uploadTime, m_uploadDate, m_currentValue;
    double m_highLimit = 0, m_lowLimit = 0;
    int m_alarmSoundSeconds = 0, m_alarmType = 0;
};
