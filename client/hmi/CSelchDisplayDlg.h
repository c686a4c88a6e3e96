// The wind element's property dialog (template 415): the logger, the wind speed and the wind
// direction channels, four colours, the alarm sound time, the speed scale with its alarm limit
// and the direction range; Delete asks for the element's removal.
#pragma once

#include "client/hmi/CElementPropertyDlg.h"

#include <string>

// Carries its data in public members, which the caller sets before the run and reads after it.
// Limits are kept as texts and turned into numbers just for steps and checks, so an accepted text
// keeps the form it was given.
class CSelchDisplayDlg : public CElementPropertyDlg {
    Q_OBJECT
public:
    // OnStep and OnTrackbar switch on these ids, so the buttons and the trackbars must each keep
    // distinct values.
    enum : int {
        IDD = 415,
        IDC_DEVICE_HEADING = 1038,
        IDC_DEVICE_LIST = 1174,
        IDC_SPEED_HEADING = 1039,
        IDC_SPEED_LIST = 1175,
        IDC_DIRECTION_HEADING = 1040,
        IDC_DIRECTION_LIST = 1176,
        IDC_TEXT_COLOUR = 1001,
        IDC_NORMAL_COLOUR = 1002,
        IDC_HIGH_COLOUR = 1003,
        IDC_LOW_COLOUR = 1004,
        IDC_BUZZER = 1227,
        IDC_MAX_MINUS = 1336,
        IDC_MAX_SLIDER = 1332,
        IDC_MAX_PLUS = 1233,
        IDC_MAX = 1049,
        IDC_MIN_MINUS = 1337,
        IDC_MIN_SLIDER = 1333,
        IDC_MIN_PLUS = 1234,
        IDC_MIN = 1050,
        IDC_HIGH_MINUS = 1338,
        IDC_HIGH_SLIDER = 1334,
        IDC_HIGH_PLUS = 1235,
        IDC_HIGH = 1051,
        IDC_DIR_MAX_MINUS = 1339,
        IDC_DIR_MAX_SLIDER = 1335,
        IDC_DIR_MAX_PLUS = 1236,
        IDC_DIR_MAX = 1052,
        IDC_DIR_MIN_MINUS = 1340,
        IDC_DIR_MIN_SLIDER = 1341,
        IDC_DIR_MIN_PLUS = 1237,
        IDC_DIR_MIN = 1053,
        IDC_CANCEL = 1024,
        IDC_DELETE = 1037,
    };

    explicit CSelchDisplayDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_elementId;
    std::string m_deviceId;
    std::string m_channel;
    // Direction channel. OnOK refuses it when its first three characters equal those of m_channel,
    // the speed channel.
    std::string m_channelEx;
    std::string m_deviceName;
    std::string m_channelName;
    std::string m_channelExName;
    // Seconds, written back only by an accepted OK.
    int m_buzzerSeconds = 20;
    plat::COLORREF m_textColor = plat::RGB(255, 255, 255);
    plat::COLORREF m_normalColor = plat::RGB(50, 205, 50);
    plat::COLORREF m_highAlarmColor = plat::RGB(250, 0, 0);
    plat::COLORREF m_lowAlarmColor = plat::RGB(51, 107, 225);
    std::string m_maxText;
    std::string m_minText;
    std::string m_highText;
    // The two Ex texts bound the direction; the three before them serve the speed.
    std::string m_maxExText;
    std::string m_minExText;
    // Has meaning only after IDOK, which both OK and Delete return.
    bool m_deleteRequested = false;

private:
    // `select` is true at opening, to mark the stored channels, and false after a new logger is
    // chosen.
    void FillChannels(bool select);
    void ShowLimitTexts();
    void OnDeviceChosen();
    void OnChannelChosen(int listId, std::string& code, std::string& name);
    void OnStep(int button);
    void OnTrackbar(int slider);
};
