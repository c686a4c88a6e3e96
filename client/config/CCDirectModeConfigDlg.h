// The configuration page (template 308), page 0 of the main window's tab sheet: the link
// settings with Connect and Disconnect at the top, the alarm e-mail account and recipients in
// the middle, the device list and the channel names of one logger below. It also runs the
// alarm e-mail thread for as long as the page lives.
//
// Messages it handles (register nothing else for them on the page):
//   WM_CONFIG_MODE   (0, 0)      show the control set of g_Settings.LinkMode
//   WM_CONFIG_RELOAD (0, 1 or 0) lParam 1: set the two address-book files again; then refresh
//   WM_LINK_STATE    (n, state)  from the device link: 0 running, 1 stopped, 2 running but
//                                refusing loggers (n refused so far), 3 running but losing
//                                datagrams (n lost so far)
// Messages it sends (synchronously) to the window given by SetMainWindow:
//   WM_LINK_START (0, 0) after a successful Connect, WM_LINK_STOP (0, 0) on Disconnect.
#pragma once

#include "client/book/AddressBook.h"
#include "client/records/ClientMessages.h"
#include "client/records/TextTriple.h"
#include "client/settings/Settings.h"
#include "platform/ui/Window.h"
#include "platform/ui/WorkerSet.h"

#include <QRect>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CEditListCtrl;
class CMailSender;
class QComboBox;
class QPushButton;
class QTableWidget;

class CCDirectModeConfigDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 308,
        // link settings
        IDC_DATA_PROTOCOL_GROUP = 1070,
        IDC_LOCAL_IP_LABEL = 1227,
        IDC_LOCAL_IP = 1173,
        IDC_LISTEN_PORT_LABEL = 1228,
        IDC_LISTEN_PORT = 1048,
        IDC_LISTEN_PROTOCOL_LABEL = 1232,
        IDC_LISTEN_PROTOCOL = 1353,
        IDC_SERVER_CONNECT = 1001,
        IDC_SERVER_DISCONNECT = 1037,
        IDC_UPLOAD_INTERVAL_LABEL = 1244,
        IDC_UPLOAD_INTERVAL = 1354,
        IDC_UPLOAD_PROTOCOL_LABEL = 1245,
        IDC_UPLOAD_PROTOCOL = 1355,
        IDC_UPLOAD_CONNECT = 1007,
        IDC_UPLOAD_DISCONNECT = 1041,
        IDC_LINK_TROUBLE = 1390, // shown while the passive link refuses loggers or loses datagrams
        // e-mail
        IDC_EMAIL_GROUP = 1071,
        IDC_EMAIL_SERVER_GROUP = 1072,
        IDC_SENDER_ADDRESS_LABEL = 1163,
        IDC_SENDER_ADDRESS = 1168,
        IDC_MAIL_SERVER_LABEL = 1164,
        IDC_MAIL_SERVER = 1169,
        IDC_MAIL_PORT_LABEL = 1165,
        IDC_MAIL_PORT = 1170,
        IDC_MAIL_PASSWORD_LABEL = 1166,
        IDC_MAIL_PASSWORD = 1171,
        IDC_MAIL_METHOD_LABEL = 1167,
        IDC_MAIL_METHOD = 1179,
        IDC_RECIPIENT_GROUP = 1073,
        IDC_RECIPIENT1_LABEL = 1206,
        IDC_RECIPIENT1 = 1162,
        IDC_RECIPIENT2_LABEL = 1207,
        IDC_RECIPIENT2 = 1180,
        IDC_RECIPIENT3_LABEL = 1208,
        IDC_RECIPIENT3 = 1181,
        IDC_RECIPIENT1_ENABLE = 1045,
        IDC_RECIPIENT2_ENABLE = 1046,
        IDC_RECIPIENT3_ENABLE = 1047,
        IDC_MAIL_TEST1 = 1004,
        IDC_MAIL_TEST2 = 1005,
        IDC_MAIL_TEST3 = 1006,
        IDC_RESULT_GROUP = 1075,
        IDC_MAIL_RESULT = 1310,
        IDC_MAIL_SAVE = 1003,
        // device list
        IDC_DEVICE_GROUP = 1076,
        IDC_DEVICE_ID_LABEL = 1236,
        IDC_DEVICE_ID = 1049,
        IDC_DEVICE_NAME_LABEL = 1237,
        IDC_DEVICE_NAME = 1050,
        IDC_DATA_TYPE_LABEL = 1241,
        IDC_DATA_TYPE = 1231,
        IDC_SETUP_PW_LABEL = 1243,
        IDC_SETUP_PW = 1055,
        IDC_QUERY_PW_LABEL = 1238,
        IDC_QUERY_PW = 1051,
        IDC_DEVICE_IP_LABEL = 1239,
        IDC_DEVICE_IP = 1052,
        IDC_DEVICE_PORT_LABEL = 1240,
        IDC_DEVICE_PORT = 1054,
        IDC_DEVICE_ADD = 1229,
        IDC_DEVICE_EDIT = 1234,
        IDC_DEVICE_DELETE = 1235,
        IDC_DEVICE_LIST = 1178,
        // channel setup
        IDC_CHANNEL_GROUP = 1242,
        IDC_SELECT_ID_LABEL = 1233,
        IDC_SELECT_ID = 1226,
        IDC_CHANNEL_EDIT = 1230,
        IDC_ANALOG_HEADER = 1002,
        IDC_DIGITAL_HEADER = 1038,
        IDC_PULSE_HEADER = 1039,
        IDC_RELAY_HEADER = 1040,
        IDC_ANALOG_LIST = 1174,
        IDC_DIGITAL_LIST = 1175,
        IDC_PULSE_LIST = 1176,
        IDC_RELAY_LIST = 1177,
    };

    // Sends one alarm e-mail with `account` to `recipients` (";" between), the alarm text as
    // the body; true when it left. `resultText` receives the sender's result text.
    using AlarmMailSend = std::function<bool(const MailSettings& account, const std::string& recipients,
                                             const std::string& body, std::string& resultText)>;

    // Builds every control; the page is set up by OnInitDialog (CPageSheet::AddPage runs it).
    explicit CCDirectModeConfigDlg(QWidget* parent = nullptr);
    // Stops and joins the alarm e-mail thread and a running test e-mail thread.
    ~CCDirectModeConfigDlg() override;

    bool OnInitDialog() override;
    // A page does not close on Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}

    // Where WM_LINK_START and WM_LINK_STOP go (the main window). Not owned.
    void SetMainWindow(plat::Window* mainWindow) { m_mainWindow = mainWindow; }

    // The Connect actions; the main window also runs them at start-up (Auto Run) and after the
    // start-up dialog. Each starts nothing when a field is missing.
    void OnServerConnect();
    void OnUploadConnect();
    // Both Disconnect buttons: WM_LINK_STOP unless the link is stopped.
    void OnDisconnect();
    // Shows the control set of g_Settings.LinkMode (WM_CONFIG_MODE).
    void ShowLinkModeControls();
    // Reloads the address book and shows it in the device list.
    void RefreshDeviceList();
    bool IsInitialised() const { return m_initialised; }

    // ---- rules of the page, also used by the tests
    struct DeviceFields {
        std::string id, name, dataType, setupPassword, enquiryPassword, ip, port;
    };
    // The first failing check of the device fields (message text), empty when they pass.
    static std::string CheckDeviceFields(const DeviceFields& fields, int linkMode);
    // The first failing check of the e-mail account, empty when it passes.
    static std::string CheckMailAccount(const std::string& address, const std::string& server,
                                        const std::string& port, const std::string& password,
                                        const std::string& method);
    // The enabled, non-empty recipients 1, 2, 3 in order, ";" between.
    static std::string AlarmRecipients(const MailSettings& settings);
    // "A01:name;A02:name;..." from the names of rows 1, 2, ...
    static std::string BuildChannelNameList(char letter, const std::vector<std::string>& names);
    // The names that a "code:name;" list gives for codes letter01..letter<count>, in code
    // order; codes not found add nothing.
    static std::vector<std::string> ParseChannelNameList(const std::string& list, char letter, int count);

    // ---- alarm e-mail thread
    // Replaces how an alarm e-mail is sent (tests: a fake, so no mail server is needed).
    void SetAlarmMailSend(AlarmMailSend send);
    // The pause between two rounds of the alarm thread (1000 ms).
    void SetAlarmIntervalForTest(int milliseconds);
    bool AlarmThreadRunning() const;
    // Ends the alarm thread and waits for it (also done by the destructor).
    void StopAlarmThread();
    // How often an alarm e-mail is tried before it is given up.
    static constexpr int kAlarmMailTries = 3;
    // How many alarm texts wait to be mailed at most; beyond it the oldest are dropped.
    static constexpr std::size_t kAlarmQueueBound = 1000;
    // Alarm texts taken from AlarmMailQueue that wait for their (next) try.
    std::size_t AlarmMailsWaiting() const;
    // What the result box says of a stored e-mail password this user's key cannot open.
    static constexpr const char* kUnopenedMailPassword =
        "The stored e-mail password could not be opened with this user's key (EmailPara.ini was "
        "written by another user or on another machine); type it again.";

    // ---- test e-mail
    bool TestMailBusy() const { return m_testBusy.load(); }
    // The sender the test thread uses; touch it only while no test runs.
    CMailSender& TestMailSender() { return *m_testSender; }
    // Waits (running what workers send to the UI thread) for a test e-mail to end.
    bool WaitTestMail(int timeoutMs);

    // What the device list shows for a stored password that could not be opened.
    static constexpr const char* kUnopenedMark = "(not opened)";
    static std::string MaskedPassword(const std::string& password);
    // The message shown when such a device is chosen.
    static std::string UnopenedPasswordText(const std::string& deviceId);

    // The channel lists, for tests and the layout.
    CEditListCtrl* ChannelList(int index) const { return m_channelLists[index]; }
    QTableWidget* DeviceList() const { return m_deviceList; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // construction of the three areas
    void BuildLinkControls();
    void BuildMailControls();
    void BuildDeviceControls();
    QRect Dlu(int x, int y, int w, int h) const;

    // device list and channel names
    void SetupDeviceList();
    void SetupChannelLists();
    void UpdateDeviceFields(bool fromControls);
    bool ValidateDeviceFields();
    void OnAddDevice();
    void OnEditDevice();
    void OnDeleteDevice();
    void OnDeviceSelChange();
    void OnDeviceIdKillFocus();
    void OnPasswordKillFocus(int id, const char* message);
    void OnSelectIdDropDown();
    void OnSelectIdChange();
    void OnChannelEdit();
    void OnChannelHeader(int index);
    QRect ChannelSetupArea() const;
    void LayoutChannelGroups();
    // A drop-down list that runs `onDropDown` each time it opens.
    static QComboBox* MakeDropDown(std::function<void()> onDropDown, bool editable);

    // link settings
    void InitLinkControls();
    void FillLocalAddresses();
    void OnLinkState(int state, std::size_t count = 0);
    void SendToMain(unsigned msg);

    // e-mail
    void InitMailControls();
    bool SaveMailAccount();
    void OnSaveMail() { SaveMailAccount(); }
    void OnTestMail(int recipient);
    void OnRecipientEnable(int recipient);
    void SetResultText(const std::string& text);
    void TestMailThread();
    void StartAlarmThread();
    void AlarmMailThread();
    // One round of the alarm thread: false when the page is stopping.
    void AlarmMailRound();
    bool SendAlarmWithSender(const MailSettings& account, const std::string& recipients,
                             const std::string& body, std::string& resultText);
    void ReportFromWorker(const std::string& text);

    // device fields exchanged with the controls
    std::string m_deviceId;
    std::string m_deviceName;
    std::string m_setupPassword;
    std::string m_enquiryPassword;
    std::string m_deviceIp;
    std::string m_devicePort;
    std::string m_dataType;
    TextTriple m_folder;
    // The chosen device's stored passwords that could not be opened (sealed texts), kept for an
    // Edit that leaves the password fields empty.
    std::string m_unopenedId;
    std::string m_unopenedSetup;
    std::string m_unopenedEnquiry;
    std::vector<DeviceBookRowProblem> m_bookRowProblems; // as last told

    QTableWidget* m_deviceList = nullptr;
    CEditListCtrl* m_channelLists[4] = {};
    QComboBox* m_dataTypeCombo = nullptr;
    QComboBox* m_selectIdCombo = nullptr;
    QComboBox* m_listenProtocolCombo = nullptr;
    QComboBox* m_localIpCombo = nullptr;

    std::unique_ptr<CMailSender> m_testSender;
    std::unique_ptr<CMailSender> m_alarmSender;

    plat::Window* m_mainWindow = nullptr;
    int m_initWidth = 0;
    int m_initHeight = 0;
    std::vector<std::pair<QWidget*, QRect>> m_baseRects; // layout at initialisation
    QRect m_headerRects[4];
    QRect m_channelGroupRect;
    int m_openGroup = -1;
    bool m_accordionUsed = false;
    bool m_initialised = false;
    std::atomic<bool> m_testBusy{false};

    // The alarm e-mail thread and the test e-mail threads; joined when the page goes.
    WorkerSet m_workers;
    mutable std::mutex m_alarmMutex; // guards the six below
    std::condition_variable m_alarmWake;
    bool m_alarmRunning = false;
    bool m_alarmStop = false;
    bool m_alarmKick = false; // a new interval takes effect at once
    int m_alarmIntervalMs = 1000;
    AlarmMailSend m_alarmSend;
    struct PendingAlarm {
        std::string text;
        int tries = 0; // failed tries so far
    };
    mutable std::mutex m_pendingMutex;
    std::deque<PendingAlarm> m_alarmPending;
};
