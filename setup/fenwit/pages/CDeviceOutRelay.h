// The "Relay Control" tab: the two relays' overview (state, delays, associated alarms of AD01 to
// AD04 and IN01 to IN04) and the settings of one chosen relay. A relay's display changes when the
// logger confirms a setting or reports its state, never before.
#pragma once

#include "setup/common/CSetupPage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class CListCtrl;
class CListCtrlComboBox;

inline constexpr int IDC_RELAY_ALARM_DELAY = 1026;
inline constexpr int IDC_RELAY_COMMAND_DELAY = 1027;
inline constexpr int IDC_RELAY_CHOICE = 1238;
inline constexpr int IDC_RELAY_SET_ALARM_DELAY = 1239;
inline constexpr int IDC_RELAY_ON_OFF = 1240;
inline constexpr int IDC_RELAY_SET_ON_OFF = 1241;
inline constexpr int IDC_RELAY_OVERVIEW = 1242;
inline constexpr int IDC_RELAY_ASSOCIATED = 1243;
inline constexpr int IDC_RELAY_SET_ASSOCIATED = 1244;
inline constexpr int IDC_RELAY_SET_COMMAND_DELAY = 1245;
inline constexpr int RelayTestButtons[4] = {1246, 1248, 1249, 1250};

class CDeviceOutRelay : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 149 };
    static constexpr int Relays = 2;
    static constexpr int Channels = 8; // AD01-AD04, IN01-IN04

    explicit CDeviceOutRelay(plat::Window* mainWindow, QWidget* parent = nullptr);
    ~CDeviceOutRelay() override;

    bool OnInitDialog() override;
    void ResetRelayList();
    void ParseRelaySettings(const std::string& reply);
    void ParseRelayStatus(const std::string& reply);
    void ShowRelayState(int relay, bool on);
    void OnSelectRelay();
    void OnClickAlarmList(const QPoint& point);
    void SendRelayMode();
    void SendAlarmTrigger();
    void SendCommandTrigger();
    void OnBnClickedTurnOnOff();
    void OnBnClickedManualTest(int relay);
    void SwitchRelay(int relay, int state);
    void NormaliseDelayTime(int editId);
    bool QueueCommand(const std::string& text, int commandId);
    // The dispatcher's word on a one-command batch of this page: what waits for it is shown now.
    void OnCommandAnswered(int commandId, bool succeeded);

    CListCtrl* Overview() const;
    CListCtrl* Associated() const;
    CListCtrlComboBox* Editor() const { return m_editor.get(); }
    bool RelayFlag(int relay) const { return m_flags[relay] != 0; }

private:
    int ChosenRelay() const; // 0 or 1, -1 for none
    void SendDelay(int editId, const char* word, int idBase, int row, const char* emptyMessage,
                   const char* field);

    plat::Window* m_main;
    std::unique_ptr<CListCtrlComboBox> m_editor;
    unsigned char m_flags[4] = {0, 0, 0, 0};
    // Display changes that wait for the logger to confirm their command.
    std::map<int, std::function<void()>> m_confirmed;
};
