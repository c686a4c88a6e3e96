// "Chart %d Setup" (template 133): what one split-screen pane of the current profile shows: the
// logger and channel (and for the wind chart a second channel for the direction), the chart
// style, three colours, the value range, the alarm limits and the alarm sound time, kept in the
// pane's ChartFolder%d\Chart%d.ini. OK (the button or Enter) checks and saves, and the dialog
// ends with OK only when the file was written; Cancel writes nothing.
#pragma once

#include "client/charts/ChartPaneSetting.h"
#include "client/live/CLiveTemplateDlg.h"
#include "client/live/ChannelEntries.h"

#include <string>
#include <vector>

class QSlider;

class CLiveSetupDlg : public CLiveTemplateDlg {
    Q_OBJECT
public:
    enum : int {
        IDD = 133,
        IDC_CHANNEL_COLOUR = 1001,
        IDC_HIGH_COLOUR = 1002,
        IDC_LOW_COLOUR = 1007,
        IDC_MAX_MINUS = 1024,
        IDC_MIN_MINUS = 1025,
        IDC_HIGH_MINUS = 1026,
        IDC_LOW_MINUS = 1027,
        IDC_MINEX_MINUS = 1028,
        IDC_DEVICE_HEADING = 1029,
        IDC_CHANNEL_HEADING = 1030,
        IDC_SECOND_HEADING = 1031,
        IDC_OK = 1037,
        IDC_MAX_EDIT = 1054,
        IDC_MIN_EDIT = 1055,
        IDC_HIGH_EDIT = 1056,
        IDC_LOW_EDIT = 1057,
        IDC_MINEX_EDIT = 1058,
        IDC_GROUP = 1070,
        IDC_HIGH_COLOUR_LABEL = 1076,
        IDC_CHANNEL_COLOUR_LABEL = 1077,
        IDC_LOW_COLOUR_LABEL = 1078,
        IDC_DEVICES = 1174,
        IDC_CHANNELS = 1175,
        IDC_SECOND_CHANNELS = 1176,
        IDC_MAX_SLIDER = 1177,
        IDC_MIN_SLIDER = 1178,
        IDC_HIGH_SLIDER = 1179,
        IDC_LOW_SLIDER = 1180,
        IDC_MAX_LABEL = 1181,
        IDC_MIN_LABEL = 1182,
        IDC_HIGH_LABEL = 1183,
        IDC_LOW_LABEL = 1184,
        IDC_ALARM_TIME_LABEL = 1185,
        IDC_MINEX_LABEL = 1186,
        IDC_MINEX_SLIDER = 1187,
        IDC_MAX_PLUS = 1204,
        IDC_MIN_PLUS = 1213,
        IDC_HIGH_PLUS = 1214,
        IDC_LOW_PLUS = 1215,
        IDC_MINEX_PLUS = 1216,
        IDC_ALARM_TIME = 1226,
        IDC_STYLE_GROUP = 1300,
        IDC_SPEED_LABEL = 1331,
        IDC_DIRECTION_LABEL = 1332,
    };
    static constexpr int kWindStyle = 112;

    explicit CLiveSetupDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override { OnSave(); }

    void ReadPaneFile();
    bool WritePaneFile();
    void FillControls();
    void ChooseStyle(int style);
    void OnSelectDevice();
    void OnSelectChannel(bool second);
    void OnSlider(int id);
    void OnStep(int id);
    void OnEditDone(int id);
    void OnColour(int id);
    void OnSave();

    // The style button of a chart style; 0 for a style without one.
    static int StyleButton(int style);
    std::string PaneFile() const;
    std::string ChartFolder() const;

    int m_pane = 0;
    ChartPaneSetting m_setting;

private:
    void ApplyLayout();
    void FillChannelLists(bool select);
    void ShowValue(int editId, double value);
    int SliderPos(int id) const;
    void SetSliderPos(int id, int position);
    void SetSliderRange(int id, int low, int high);
    void PaintColourButtons();
    bool Check(bool failed, const char* text);

    std::vector<ChannelEntry> m_deviceLines;
    std::vector<std::string> m_deviceTypes;
    std::vector<ChannelEntry> m_channelLines;
    bool m_settingSlider = false; // the dialog itself moves a thumb
};
