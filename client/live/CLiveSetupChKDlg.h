// "LED %d Setup" (template 264): binds one LED row of the current profile to a digital input or
// a relay output of a logger, with its lamp style, alarm type and alarm sound time, kept in
// LedCellTable and in the profile's LightFolder\ChKSetup%d.ini. OK means the row was stored or
// emptied; Cancel that nothing changed.
#pragma once

#include "client/live/CLiveTemplateDlg.h"
#include "client/live/ChannelEntries.h"
#include "client/live/LedCellConfig.h"

#include <string>
#include <vector>

class CLiveSetupChKDlg : public CLiveTemplateDlg {
    Q_OBJECT
public:
    enum : int {
        IDD = 264,
        IDC_DEVICE_HEADING = 1029,
        IDC_CHANNEL_HEADING = 1030,
        IDC_SAVE = 1037,
        IDC_DEVICES = 1174,
        IDC_CHANNELS = 1175,
        IDC_ALARM_GROUP = 1185,
        IDC_STYLE_GROUP = 1186,
        IDC_LEGEND_GROUP = 1189,
        IDC_LEGEND_ALERT = 1191,
        IDC_LEGEND_NORMAL = 1193,
        IDC_LEGEND_NONE = 1194,
        IDC_ALARM_TIME = 1226,
        IDC_OPEN_LOSS = 1292,
        IDC_CLOSE_RESUME = 1293,
        IDC_ALARM_TIME_LABEL = 1329,
        IDC_ALARM_TYPE_LABEL = 1330,
        IDC_STYLE_1 = 1345, // 1345-1348: lamp styles 1 to 4
        IDC_DELETE = 1349,
        IDC_LEGEND_ALERT_ICON = 1190,
        IDC_LEGEND_NORMAL_ICON = 1192,
        IDC_LEGEND_NONE_ICON = 1195,
    };

    explicit CLiveSetupChKDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    // Enter saves as the OK button does.
    void OnOK() override { OnSave(); }

    void ReadRowSettings();
    void WriteRowSettings();
    bool StoreRowSettings();
    void ClearRowSettings();
    void PutRowInTable();
    void FillLists();
    void FillListsDirect();
    void FillListsServer();

    void OnSave();
    void OnDelete();
    void OnSelchangeDeviceList();
    void OnSelchangeChannelList();
    void OnOpenLoss();
    void OnCloseResume();
    void OnLampStyle(int style);

    int m_row = 0;
    LedCellConfig m_setting;
    int m_alarmType = 0;   // 0 Open / Loss, 1 Close / Resume
    int m_lightType = 1;   // 1 to 4
    int m_channelType = 1; // 1 digital input, 2 relay output

private:
    std::string RowFile() const;
    void EnableAlarmControls(bool enable);
    void ShowAlarmType(int type);
    void ShowLampStyle();
    void FillChannelList(const std::string& deviceId, const std::string& deviceType, bool selectStored);

    // What each line of the two lists stands for, so a pick takes the whole ID and code.
    std::vector<ChannelEntry> m_deviceLines;
    std::vector<std::string> m_deviceTypes;
    std::vector<ChannelEntry> m_channelLines;
};
