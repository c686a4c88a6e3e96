// The main window of KelmarTool: a three-step wizard over one logger on the USB serial link
// (address book, Wi-Fi module page, device pages). It owns the serial port and the command in
// progress, writes commands, reads and judges the replies, and shows the result line.
#pragma once

#include "platform/ui/Window.h"
#include "setup/common/CMyComm.h"
#include "setup/common/ScreenFit.h"
#include "setup/kelmar/CMysocket.h"
#include "setup/kelmar/KelmarPageHooks.h"

#include <ctime>
#include <functional>
#include <string>

class CAddressBook;
class CDataLog;
class CEthernetSetting;
class CKelvaroSetup;
class CMyTableCtrl;
class QScrollBar;

inline constexpr int IDC_MAIN_DEVICE_ID = 1000;
inline constexpr int IDC_MAIN_MODEL = 1001;
inline constexpr int IDC_MAIN_CONNECTION = 1002;
inline constexpr int IDC_PROGRESS = 1008;
inline constexpr int IDC_CHECK = 1009;
inline constexpr int IDC_BUTTON2 = 1010;
inline constexpr int IDC_BUTTON3 = 1011;
inline constexpr int IDC_VER = 1012;
inline constexpr int IDC_STATUS = 1013;
inline constexpr int IDC_CLEAR = 1014;
inline constexpr int IDC_BATCH = 1015;
inline constexpr int IDC_INIT = 1016;
inline constexpr int IDC_MAIN_TAB = 1017;
inline constexpr int IDC_RESULT_PICTURE = 1023;
inline constexpr int IDC_EXIT = 1024;
inline constexpr int IDC_STOP = 1029;
inline constexpr int IDC_RESULT_LINE = 1030;
inline constexpr int IDC_LOCAL_IP = 1289;
inline constexpr int IDC_TITLE = 1329;
inline constexpr int IDC_NEXT = 1332;
inline constexpr int IDC_BACK = 1333;
inline constexpr int IDC_VERSION = 1334;

inline constexpr unsigned IDM_ABOUTBOX = 16; // "&About KelmarTool..." of the window menu

inline constexpr unsigned IDT_COMMAND_PROGRESS = 3;
inline constexpr unsigned IDT_READ_ROUND = 5; // the read rounds of one reply

class CKelvaro_SetupDlg : public plat::Dialog {
    Q_OBJECT
public:
    explicit CKelvaro_SetupDlg(QWidget* parent = nullptr);
    ~CKelvaro_SetupDlg() override;

    bool OnInitDialog() override;
    void OnOK() override {} // Enter does nothing
    void OnTimer(unsigned id) override;
    // The window menu's commands: IDM_ABOUTBOX opens the About box.
    void OnSysCommand(unsigned id);

    // ---- requests of the pages (WM_SETUP_REQUEST)
    plat::LRESULT OnSetupRequest(int code, const std::string& text);
    void ConnectPort(int code, const std::string& portText);
    void DisconnectPort(const std::string& text);
    void OnBnClickedNext();
    void OnBnClickedBack();
    void OnBnClickedStop();
    // Request code 7: the configuration packet of every client-mode module of g_ModuleList.
    void BroadcastModuleConfigs();
    CMysocket& ConfigSocket() { return m_configSocket; }
    // Notices of the held network and raw serial transports (nothing in this tool sends them).
    plat::LRESULT OnTransportNotify(int code, const std::string& text);
    plat::LRESULT OnTransportNotifyPost(int code, const std::string& text);

    // ---- the command engine
    // True when the text was written to the port.
    bool SendDeviceCommand(const std::string& text);
    // Whether a command under `id` may go out now: none waits for its reply and no run of
    // another holds the link.
    bool MayStart(int id) const;
    void SendRawCommand(const std::string& text);
    void StartCommandProgress();
    void ShowCommandResult(int transport);
    void OnCommEvent();
    void LogSentCommand(const std::string& text);
    void LogReceivedReply(const std::string& text);

    // ---- the reply dispatcher
    void DispatchReply(int transport, const std::string& text);
    void OnEnquiryReply(const std::string& text, int id, int transport);
    void OnSetReply(const std::string& text, int id, int transport);
    void OnSettingReply(const std::string& text, int id, int transport);
    void OnBatchCommandReply(const std::string& text, int id, int transport);
    void OnRecordDataReply(const std::string& text, int id, int transport);
    void OnInitReply(const std::string& text, int id, int transport);
    void OnCalibrationReply(const std::string& text, int id, int transport);
    void OnAlertTextReadReply(const std::string& text, int id, int transport);
    void OnAlertTextSetReply(const std::string& text, int id, int transport);

    // ---- what tests and the pages look at
    CMyComm& Comm() { return m_comm; }
    CommandRecord& Record() { return m_comm.Record(); }
    CAddressBook* AddressBookPage() const { return m_addressBook; }
    CDataLog* DataLog() const { return m_dataLog; }
    CEthernetSetting* WifiPage() const { return m_wifiPage; }
    CKelvaroSetup* DevicePages() const { return m_devicePages; }
    KelmarPageHooks& Hooks() { return m_hooks; }
    std::string ResultLine() const { return GetItemText(IDC_RESULT_LINE); }
    bool ResultShowsSuccess() const { return m_resultSuccess; }
    const std::string& DeviceId() const { return m_deviceId; }
    const std::string& ModelName() const { return m_modelName; }
    const std::string& Connection() const { return m_connection; }
    int LinkMode() const { return m_linkMode; }
    int WizardStep() const { return m_wizardStep; }
    int Connecting() const { return m_connecting; }
    int TickCount() const { return m_tickCount; }
    bool Stopped() const { return m_stop != 0; }
    bool ReadingReply() const { return m_reading; }
    int RepliesDispatched() const { return m_dispatched; }
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    // A screen smaller than the window: the window takes the screen's size at its top-left
    // corner and scrolls its client area in twenty steps each way.
    void FitToScreen(const QRect& area);
    QScrollBar* VerticalScrollBar() const { return m_fit.Vertical(); }
    QScrollBar* HorizontalScrollBar() const { return m_fit.Horizontal(); }

protected:
    void OnClose() override;
    // The window menu ("&About KelmarTool...") on a right-click on the window itself.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void OnFrameOffScreen(const QRect& area) override;

private:
    void CreateControls();
    QPoint ScrollStep() const { return m_fit.Step(); }
    void SetResultPicture(bool success);
    void EnableHiddenButtons(bool on);
    void SetConnectedLogger(const std::string& deviceId, const std::string& model,
                            const std::string& connection);
    void ShowTitle(const std::string& text) { SetItemText(IDC_TITLE, text); }
    void SendNext(int id, const std::string& text); // sets the ids, then SendDeviceCommand
    void ReadRound();
    // Ends the read rounds without judging what came (it is logged).
    void AbandonRead();
    // The serial device went away: the command fails and the window is no longer connected.
    void OnDeviceLost();
    void ShowAddressBookStep();
    int RoundMs() const;
    void PageReply(int id, const std::string& text);
    void RecordReply(int id, const std::string& text);
    int CurrentTab() const;
    void TellPagesDeviceId(const std::string& deviceId);
    void RefreshBook();
    void StoreConnectedPasswords(const std::string& enquiry, const std::string& setup);
    void StoreConnectedId(const std::string& newId);
    void ShowProgressControls(bool show);
    void OnTabSelChange();
    void OnHiddenCheck();
    void OnHiddenClear();

    CMyComm m_comm;
    // The two datagram transports; only the second sends, and only for request code 7.
    CMysocket m_socket;
    CMysocket m_configSocket;
    CAddressBook* m_addressBook = nullptr;
    CEthernetSetting* m_wifiPage = nullptr;
    CKelvaroSetup* m_devicePages = nullptr;
    CDataLog* m_dataLog = nullptr;
    CMyTableCtrl* m_tab = nullptr;
    KelmarPageHooks m_hooks;
    std::function<std::time_t()> m_clock;

    std::string m_deviceId;
    std::string m_modelName;
    std::string m_connection;
    int m_linkMode = -1;
    int m_wizardStep = 0;
    int m_connecting = 0;
    int m_restartPending = 0;
    unsigned char m_stop = 0;
    int m_tickCount = 0;
    int m_batchRowTicks = 0; // seconds the batch row in flight has waited for its answer
    bool m_resultSuccess = false;

    // One reply being read in rounds.
    bool m_reading = false;
    bool m_dispatching = false; // a reply's handlers run: what they send follows that reply
    std::string m_readReply;
    int m_readElapsedMs = 0;
    int m_dispatched = 0;
    // The text a posted transport notice carries until it is handled.
    std::string m_notifyText;
    // The window's size before it was fitted to the screen, and how far the client area scrolled.
    ScreenFit m_fit{*this, {.extraStepPixels = 0, .scrollAfterFit = true}};
};
