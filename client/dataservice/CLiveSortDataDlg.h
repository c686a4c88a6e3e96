// The data and e-mail setup page (template 132): the data service's address and account
// (ServerPara.ini) with its log-in, the channel names of the data service's
// device types and the channel cofactors of its devices (ChannelCofactor.xml), the data and
// alarm recipient lists (UserE-mail.xml, UserAlarmE-mail.xml) and the mail account
// (HostE-mail.xml) with their test e-mails, the timed export of received records to workbooks
// with an optional report e-mail (settingtime.ini), and a second thread that mails queued
// alarm texts with the page's account.
//
// The page's threads start in OnInitDialog and are stopped and joined by the destructor.
// "Cancel" of the timed export ends the export worker only.
#pragma once

#include "client/dataservice/ProportionalLayout.h"
#include "client/records/ClientMessages.h"
#include "platform/ui/TextCodec.h"
#include "platform/ui/Window.h"
#include "platform/ui/WorkerSet.h"
#include "shared/protocol/tagdatastruct.h"

#include <QRect>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CMailSender;
class QTableWidget;

class CLiveSortDataDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 132,
        // channel settings
        IDC_CHANNEL_GROUP = 1131,
        IDC_MODIFY_NAME = 1012,
        IDC_COFACTOR_MODE = 1013,
        IDC_DEVICE_TYPE_LABEL = 1126,
        IDC_DEVICE_TYPE = 1088,
        IDC_ANALOG_BUTTON = 1138,
        IDC_PULSE_BUTTON = 1139,
        IDC_DIGITAL_BUTTON = 1140,
        IDC_RELAY_BUTTON = 1141,
        IDC_CHANNEL_LIST = 1086,
        IDC_CHANNEL_ID_LABEL = 1124,
        IDC_CHANNEL_ID = 1127,
        IDC_CHANNEL_NAME_LABEL = 1125,
        IDC_CHANNEL_NAME = 1128,
        IDC_OP_ADD = 1009,
        IDC_OP_MUL = 1008,
        IDC_FACTOR_LABEL = 1129,
        IDC_FACTOR = 1132,
        IDC_CHANNEL_SAVE = 1037,
        IDC_CHANNEL_RESET = 1058,
        IDC_COFACTOR_TOGGLE = 1039,
        IDC_CHANNEL_RESULT = 1130,
        // recipients
        IDC_RECIPIENT_GROUP = 1159,
        IDC_DATA_EMAIL = 1351,
        IDC_ALARM_EMAIL = 1352,
        IDC_RECIPIENT_LIST = 1089,
        IDC_ADDRESS_LABEL = 1160,
        IDC_ADDRESS = 1162,
        IDC_DESCRIPTION_LABEL = 1050,
        IDC_DESCRIPTION = 1049,
        IDC_RECIPIENT_ADD = 1003,
        IDC_RECIPIENT_DELETE = 1005,
        IDC_RECIPIENT_TEST = 1025,
        IDC_RECIPIENT_CLEAR = 1026,
        IDC_RECIPIENT_RESULT = 1161,
        // mail server
        IDC_SERVER_GROUP = 1174,
        IDC_SENDER_LABEL = 1163,
        IDC_SENDER_ADDRESS = 1168,
        IDC_SERVER_LABEL = 1164,
        IDC_SERVER = 1169,
        IDC_PORT_LABEL = 1165,
        IDC_PORT = 1170,
        IDC_PASSWORD_LABEL = 1166,
        IDC_PASSWORD = 1171,
        IDC_METHOD_LABEL = 1167,
        IDC_METHOD = 1172,
        IDC_SERVER_SAVE = 1006,
        IDC_SERVER_TEST = 1007,
        IDC_SERVER_RESULT = 1180,
        // timed export
        IDC_EXPORT_GROUP = 1175,
        IDC_INTERVAL_30MIN = 1014, // ... 1019 "Daily"
        IDC_INTERVAL_DAILY = 1019,
        IDC_PATH_LABEL = 1176,
        IDC_EXPORT_PATH = 1051,
        IDC_NEW_PATH = 1038,
        IDC_EXPORT_ONLY = 1045,
        IDC_EXPORT_AND_MAIL = 1177,
        IDC_EXPORT_SET = 1178,
        IDC_EXPORT_CANCEL = 1179,
        IDC_EXPORT_RESULT = 1173,
        // data service
        IDC_SERVICE_GROUP = 1190,
        IDC_SERVICE_HOST_LABEL = 1191,
        IDC_SERVICE_HOST = 1192,
        IDC_SERVICE_PORT_LABEL = 1193,
        IDC_SERVICE_PORT = 1194,
        IDC_SERVICE_USER_LABEL = 1195,
        IDC_SERVICE_USER = 1196,
        IDC_SERVICE_PASSWORD_LABEL = 1197,
        IDC_SERVICE_PASSWORD = 1198,
        IDC_SERVICE_LOGIN = 1199,
        IDC_SERVICE_LOGOUT = 1200,
        IDC_SERVICE_RESULT = 1201,
    };
    static constexpr unsigned kFirstBoundaryTimer = 3;
    static constexpr unsigned kBoundaryTimer = 4;
    // What the page says of a stored account password this user's key cannot open.
    static constexpr const char* kUnopenedMailPassword =
        "The stored e-mail password could not be opened with this user's key (HostE-mail.xml was "
        "written by another user or on another machine); type it again.";

    explicit CLiveSortDataDlg(QWidget* parent = nullptr);
    ~CLiveSortDataDlg() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(unsigned id) override;
    // True once OnInitDialog has run: the page has a window.
    bool HasWindow() const { return m_initialised; }

    // ---- rules of the page
    static int IntervalIndexToSeconds(int index);
    static int SecondsToNextExport(int index, int hour, int minute, int second);
    // The first failing check of a factor for the channel code, empty when it passes.
    static std::string CheckFactor(const std::string& code, const std::string& factor);
    // The workbook of a period: folder, separator unless the folder ends in one, stamp.
    static std::string WorkbookPath(const std::string& folder, const std::string& stamp);
    // The export's column names and one record's row.
    static std::vector<std::string> ExportColumns();
    static std::vector<std::string> ExportRow(const tagdatastruct& record);

    // ---- the data service
    // Where the log-in and log-out requests go (the main window, WM_CENTRE_REQUEST). Not owned.
    void SetMainWindow(plat::Window* mainWindow) { m_mainWindow = mainWindow; }
    // The outcome of a log-in or log-out, in the data service group.
    void ShowServiceStatus(const std::string& text) { SetStatus(IDC_SERVICE_RESULT, text); }

    // ---- for tests and the holder
    using Clock = std::function<std::tm()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Replaces the pause between two rounds of the export worker and the alarm thread (2 s).
    void SetWorkerPauseForTest(int ms);
    int ExportMode() const { return m_exportMode; }
    int IntervalIndex() const { return m_intervalIndex; }
    bool Collecting() const { return m_collecting; }
    bool ExportRunning() const;
    bool MailBusy() const { return m_busy.load(); }
    bool AlarmThreadRunning() const { return m_alarmThread.joinable(); }
    // Counts the exports the worker has finished (written or failed).
    unsigned ExportsDone() const { return m_exportsDone.load(); }
    // Waits (serving what the workers send) until the test or report e-mails have ended.
    bool WaitMail(int timeoutMs);
    QTableWidget* ChannelList() const { return m_channelList; }
    QTableWidget* RecipientList() const { return m_recipientList; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // construction
    void BuildServiceControls();
    void BuildChannelControls();
    void BuildMailControls();
    void BuildExportControls();
    QRect Dlu(int x, int y, int w, int h) const;
    std::tm Now() const;
    void SetStatus(int id, const std::string& text);
    // From a worker: the text goes to the box on the UI thread.
    void StatusFromWorker(int id, const std::string& text);

    // channel settings
    void SwitchChannelMode(int mode);
    void FillDeviceCombo();
    void OnDeviceSelected();
    void ShowGroup(int group);
    void FillCofactorList(int group);
    void FillNameList(int group);
    void OnChannelClicked();
    void OnNameEdited();
    void OnOperator(int choice);
    void OnFactorEdited();
    void OnChannelSave();
    void OnChannelReset();
    void OnCofactorToggle();
    void LoadCofactors();
    void SaveCofactors();
    void WriteTypeNames(const std::string& typeName, int group);
    int SelectedChannelRow() const;
    void SetChannelColumns(const std::vector<std::pair<const char*, int>>& columns);

    // recipients and server
    void LoadRecipientList();
    void SaveRecipientList();
    void LoadAlarmRecipients();
    void LoadHostAccount();
    bool SaveHostAccount();
    void OnListChoice(int choice);
    void OnRecipientClicked();
    void OnRecipientAdd();
    void OnRecipientDelete();
    void OnRecipientTest();
    // The server fields' check; on success the page's account members take the fields.
    bool CheckServerFields();
    std::string AccountPassword() const;
    void OnServerSave();
    void OnServerTest();
    void AlarmMailThread();
    void StopAlarmThread();

    // data service
    void LoadServiceFields();
    void OnServiceLogIn();
    void OnServiceLogOut();

    // timed export
    void OnSet();
    void OnExportCancel();
    void OnNewPath();
    void OnModeBox(int id);
    void LoadExportSettings();
    void StartTimedExport();
    // The export period `at` lies in, counted from year 0.
    long PeriodAt(const std::tm& at) const;
    void StopWorker();
    void ExportWorkerThread();
    void ExportPeriod(int mode);
    void SendReport(const std::string& workbook, const std::string& endStamp);
    std::string StampNow() const;
    void EnableExportControls(bool enable);

    // ---- state
    struct Account {
        std::string senderAddress, server, port, loginName, password, method;
    };
    struct ReportTexts { // what the report sender last carried; a recipient test sends them
        std::string senderName = "Test Name";
        std::string subject = "Test Title";
        std::string body = "Test Letter";
        std::string attachments;
    };

    plat::Window* m_mainWindow = nullptr;
    QTableWidget* m_channelList = nullptr;
    QTableWidget* m_recipientList = nullptr;
    ProportionalLayout m_layout;
    bool m_initialised = false;
    Clock m_clock;

    bool m_cofactorsLoaded = false;
    std::string m_selectedDeviceId, m_selectedDeviceName, m_selectedDeviceType;
    std::string m_selectedTypeName;
    int m_channelGroup = 0;
    int m_operatorChoice = 1; // 0 "Mul", 1 "Add"
    int m_channelMode = 1;    // 0 names, 1 cofactors

    int m_listChoice = 0; // 0 data recipients, 1 alarm recipients
    std::string m_listFilePath;
    // What the shown recipient file and HostE-mail.xml declare: their texts are shown and typed
    // in it, and the files written back under it.
    plat::TextEncoding m_recipientEncoding = plat::TextEncoding::Latin1;
    plat::TextEncoding m_accountEncoding = plat::TextEncoding::Latin1;
    std::atomic<bool> m_busy{false};

    int m_intervalIndex = 0;
    int m_intervalSeconds = 0;
    int m_waitSeconds = 0;
    int m_exportMode = 0;
    std::string m_exportFolder;
    std::string m_settingsPath;
    bool m_collecting = false;
    int m_lastPeriod = -1;     // the period of the last boundary tick
    long m_waitingPeriod = -1; // the period the export was set in, before its first boundary

    mutable std::mutex m_mutex; // guards the members below, shared with the workers
    Account m_account;
    std::vector<std::string> m_shownAddresses; // column 1 of the recipient list
    ReportTexts m_reportTexts;
    std::string m_startStamp;
    int m_workerMode = 0;
    int m_workerSeconds = 0;
    std::string m_workerFolder;
    bool m_tick = false;
    bool m_exportStop = false;
    bool m_alarmStop = false;
    int m_pauseMs = 2000;
    std::condition_variable m_wake;

    std::unique_ptr<CMailSender> m_reportSender; // the export worker's
    std::unique_ptr<CMailSender> m_testSender;   // the test threads'
    std::unique_ptr<CMailSender> m_alarmSender;  // the alarm thread's
    std::atomic<unsigned> m_exportsDone{0};
    std::thread m_worker;
    std::thread m_alarmThread;
    WorkerSet m_testThreads;
};
