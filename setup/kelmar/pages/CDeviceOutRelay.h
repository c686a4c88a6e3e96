// The "Relay Control" tab: an overview of the four relays (state, delays, the alarms each one
// follows) and the details of one chosen relay, each kind of setting sent by its own button;
// the relays can also be switched by hand.
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <string>

class CListCtrl;
class CListCtrlComboBox;

inline constexpr int IDC_RELAY_OVERVIEW = 1242;
inline constexpr int IDC_RELAY_CHOICE = 1238;
inline constexpr int IDC_RELAY_ONOFF = 1240;
inline constexpr int IDC_RELAY_SET_ONOFF = 1241;
inline constexpr int IDC_RELAY_ALARM_DELAY = 1026;
inline constexpr int IDC_RELAY_SET_ALARM_DELAY = 1239;
inline constexpr int IDC_RELAY_COMMAND_DELAY = 1027;
inline constexpr int IDC_RELAY_SET_COMMAND_DELAY = 1245;
inline constexpr int IDC_RELAY_ALARMS = 1243;
inline constexpr int IDC_RELAY_SET_ALARMS = 1244;

class CDeviceOutRelay : public CDevicePage {
    Q_OBJECT
public:
    static const int ManualButtons[4];

    explicit CDeviceOutRelay(plat::Window* mainWindow, QWidget* parent = nullptr);
    ~CDeviceOutRelay() override;

    bool OnInitDialog() override { return true; }
    void SetModelName(const std::string& model) { m_modelName = model; }
    void ResetRelayList();
    void ParseRelaySettings(const std::string& reply);
    void ParseRelayStatus(const std::string& reply);
    void ShowRelayState(int relay, bool on);
    // The sent switch command "...#O<n>:<state>#" that the logger confirmed.
    void OnSwitchConfirmed(int relay, const std::string& sentCommand);
    void OnSelectRelay();
    void OnClickAlarmList(const QPoint& point);
    void SendRelayMode();
    void SendAlarmTrigger();
    void SendCommandTrigger();
    void OnBnClickedTurnOnOff();
    void OnBnClickedManualTest(int relay);
    void SwitchRelay(int relay, int on);
    void NormaliseDelayTime(int editId);

    CListCtrl* Overview() const;
    CListCtrl* Alarms() const;
    CListCtrlComboBox* Editor() const { return m_editor; }
    bool RelayOn(int relay) const { return m_relayOn[relay] != 0; }

    // The overview's short text of an alarm code and the alarm list's long text of it.
    static std::string ShortText(bool analog, char code);
    static std::string LongText(const std::string& shortText);
    static char CodeOf(const std::string& longText);

private:
    int Channels() const { return m_modelName == "Kelmar-B" ? 16 : 22; }
    int ChosenRelay() const; // 1-4, 0 for none
    bool SendDelay(int editId, const char* word, int idBase, const char* emptyText);

    std::string m_modelName;
    unsigned char m_relayOn[4] = {0, 0, 0, 0};
    CListCtrlComboBox* m_editor = nullptr;
};
