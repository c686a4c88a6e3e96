// The analog element property dialog (template 340) of the thermometers, scales, charts,
// dials, pie and fan: the logger and analog channel from two lists, the text and three alarm
// colours, the alarm buzzer time and the four limits (scale maximum and minimum, high and low
// alarm), each with a trackbar and step buttons; Delete asks for the element's removal. The
// element copies its settings in before the run and takes them back after OK.
#pragma once

#include "client/hmi/CElementPropertyDlg.h"
#include "client/records/TextTriple.h"
#include "client/settings/TextPair.h"

#include <string>

class CTemperatureproperity : public CElementPropertyDlg {
    Q_OBJECT
public:
    enum : int {
        IDD = 340,
        IDC_DEVICE_HEADING = 1037,
        IDC_DEVICE_LIST = 1002,
        IDC_CHANNEL_HEADING = 1038,
        IDC_CHANNEL_LIST = 1003,
        IDC_TEXT_COLOUR = 1027,
        IDC_HIGH_COLOUR = 1024,
        IDC_LOW_COLOUR = 1025,
        IDC_NORMAL_COLOUR = 1026,
        IDC_BUZZER = 1172,
        IDC_MAX = 1048,
        IDC_MIN = 1049,
        IDC_HIGH = 1050,
        IDC_LOW = 1051,
        IDC_MAX_SLIDER = 1332,
        IDC_MIN_SLIDER = 1333,
        IDC_HIGH_SLIDER = 1334,
        IDC_LOW_SLIDER = 1335,
        IDC_MAX_MINUS = 1336,
        IDC_MIN_MINUS = 1337,
        IDC_HIGH_MINUS = 1338,
        IDC_LOW_MINUS = 1339,
        IDC_MAX_PLUS = 1340,
        IDC_MIN_PLUS = 1341,
        IDC_HIGH_PLUS = 1342,
        IDC_LOW_PLUS = 1343,
        IDC_DELETE = 1001,
    };

    explicit CTemperatureproperity(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_deviceId;
    std::string m_deviceName;
    std::string m_channel;
    std::string m_channelName;
    plat::COLORREF m_textColor = plat::RGB(255, 255, 255);
    plat::COLORREF m_highAlarmColor = plat::RGB(250, 0, 0);
    plat::COLORREF m_lowAlarmColor = plat::RGB(51, 107, 225);
    plat::COLORREF m_normalColor = plat::RGB(50, 205, 50);
    int m_buzzerSeconds = 20;
    std::string m_maxText;
    std::string m_minText;
    std::string m_highText;
    std::string m_lowText;
    bool m_deleteRequested = false;

private:
    // Carried as by the other channel dialogs; the pair's construction resets the trend
    // chart's grouping.
    TextTriple m_triple;
    TextPair m_pair;
    void FillChannels(bool select);
    void ShowLimitTexts();
    void TakeLimitEdits();
    void OnDeviceChosen();
    void OnStep(int button);
    void OnTrackbar(int slider);
};
