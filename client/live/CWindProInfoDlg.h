// The information pop-up of a wind element (template 487): its speed and direction channels
// with the newest point's values.
#pragma once

#include "client/live/CInfoPopup.h"

#include <string>

// Carries its content as public members that must be filled before OnInitDialog, which copies them
// into the labels; changing a member afterwards does not alter a label by itself.
class CWindProInfoDlg : public CInfoPopup {
    Q_OBJECT
public:
    enum : int {
        IDD = 487,
        IDC_DEVICE_ID = 1328,
        IDC_DEVICE_NAME = 1329,
        IDC_SPEED_CHANNEL = 1330,
        IDC_SPEED_NAME = 1331,
        IDC_SPEED_DATE = 1332,
        IDC_SPEED_TIME = 1333,
        IDC_SPEED_VALUE = 1334,
        // Shown among the speed rows although numbered after the direction ids, so the ids do not
        // give the display order.
        IDC_SPEED_HIGH = 1340,
        IDC_DIRECTION_CHANNEL = 1335,
        IDC_DIRECTION_NAME = 1336,
        IDC_DIRECTION_DATE = 1337,
        IDC_DIRECTION_TIME = 1338,
        IDC_DIRECTION_VALUE = 1339,
    };
    explicit CWindProInfoDlg(QWidget* page);
    bool OnInitDialog() override;

    std::string m_deviceId, m_deviceName;
    std::string m_speedChannel, m_speedChannelName, m_speedValue;
    std::string m_directionChannel, m_directionChannelName, m_directionValue;
    // One upload moment, shown in both the speed and the direction rows.
    std::string m_uploadTime, m_uploadDate;
    double m_speedHighLimit = 0;
};
