// The main window of FenwitTool: a five-step wizard (connection type, device, input profile,
// network module, device pages) whose every exchange with the logger is a command batch. The
// batch thread writes the commands one at a time; the replies arrive on the UI thread and are
// routed by batch id and the id of the command in flight to the page that asked, or to the wizard.
#pragma once

#include "platform/ui/Window.h"
#include "platform/ui/WorkerSet.h"
#include "setup/common/CMyComm.h"
#include "setup/common/ScreenFit.h"
#include "setup/fenwit/CMysocket.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/ModuleNetwork.h"
#include "setup/fenwit/StopSignal.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

class CAddressBook;
class CEthernetSetting;
class CKelvaroSetup;
class CSelectCommDlg;
class CSelectModel;
class QScrollBar;

inline constexpr int IDC_PROGRESS = 1008;
inline constexpr int IDC_RESULT_PICTURE = 1023;
inline constexpr int IDC_HIDDEN_1024 = 1024;
inline constexpr int IDC_STOP = 1029;
inline constexpr int IDC_PRINT_INFO = 1030;
inline constexpr int IDC_LOCAL_IP = 1289;
inline constexpr int IDC_SEPARATOR_1 = 1312;
inline constexpr int IDC_SEPARATOR_2 = 1313;
inline constexpr int IDC_BACK = 1314;
inline constexpr int IDC_NEXT = 1315;
inline constexpr int IDC_STEP_LABEL = 1316;
inline constexpr int IDC_VERSION = 1317;
inline constexpr int IDC_STATUS_TEXT = 1318;

inline constexpr unsigned IDM_ABOUTBOX = 16; // "&About FenwitTool..." of the window menu
inline constexpr unsigned WM_MODULE_BROADCAST = plat::WM_USER + 12;
// The batch thread's requests to the UI thread: log the command it sends, end the batch.
inline constexpr unsigned WM_BATCH_SENDING = plat::WM_USER + 60;
inline constexpr unsigned WM_BATCH_FINISHED = plat::WM_USER + 61;
// A network thread's change of the wizard's fields, run on the UI thread (lParam a
// std::function<void()>*).
inline constexpr unsigned WM_RUN_ON_UI_THREAD = plat::WM_USER + 62;

inline constexpr unsigned IDT_BATCH_TIMEOUT = 100;
inline constexpr unsigned IDT_READ_REPLY = 101; // the wait and the read rounds of one reply

class CKelvaro_SetupDlg : public plat::Dialog {
    Q_OBJECT
public:
    explicit CKelvaro_SetupDlg(QWidget* parent = nullptr);
    ~CKelvaro_SetupDlg() override;

    bool OnInitDialog() override;
    void OnOK() override {} // Enter does nothing
    void OnCancel() override;
    void OnTimer(unsigned id) override;
    void OnSysCommand(unsigned id);

    // ---- the wizard
    void OnBnClickedNext();
    void OnBnClickedBack();
    void OnBnClickedStop() { m_bStopRequested = 1; }
    plat::LRESULT OnSetupRequest(int code);
    plat::LRESULT OnTransportNotify(int code, const std::string& text);
    void ConnectDevice();
    bool OpenPort();
    // The network path (connection type 1): the scan, the re-query of the current module, and
    // one batch command over TCP.
    void StartRequeryThread();
    bool StartTcpCommand(const BatchCommand& head);

    // ---- the batch runner
    void RunCommandBatch();
    void OnCommEvent();
    void DispatchReply(const std::string& text);
    void ShowCommandResult();
    void LogSentCommand(const std::string& text);
    void LogReceivedReply(const std::string& text);
    // The profile programming batch and the module reads (the batch id 30040).
    void QueueProfileSetupBatch();
    void QueueWiFiReadBatch();
    void AppendWiFiReadCommands();

    // ---- what tests and the pages look at
    CMyComm& Comm() { return m_comm; }
    CSelectCommDlg* SelectCommPage() const { return m_selectComm; }
    CAddressBook* AddressBookPage() const { return m_addressBook; }
    CSelectModel* SelectModelPage() const { return m_selectModel; }
    CEthernetSetting* NetworkPage() const { return m_network; }
    CKelvaroSetup* DevicePages() const { return m_devicePages; }
    plat::Dialog* StepPage(int step) const;
    std::string StatusText() const { return GetItemText(IDC_STATUS_TEXT); }
    bool ResultShowsSuccess() const { return m_resultSuccess; }
    bool ReadingReply() const { return m_reading; }
    int RepliesDispatched() const { return m_dispatched; }
    int BatchesFinished() const { return m_batchesFinished; }
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    void FitToScreen(const QRect& area);
    void LayOut();
    QScrollBar* VerticalScrollBar() const { return m_fit.Vertical(); }

protected:
    void OnClose() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void OnFrameOffScreen(const QRect& area) override;

private:
    void CreateControls();
    void ShowStep(int step);
    void SwitchStep(int from, int to);
    void RunLinkBatch(bool moduleRestart);
    void StartBatchProgress();
    void CommandBatchThread(int connectionType);
    void FinishReading();
    int RoundMs() const;
    bool BatchRefused() const;
    // Routing of one reply; true when it ends the head's wait.
    bool RouteReply(int batchId, int headId, const std::string& text);
    bool OnLinkReply(int headId, const std::string& text);
    bool OnModuleReply(int headId, const std::string& text);
    void OnConnectReply(int headId, const std::string& text);
    void UpdateCurrentDevice(int headId);
    // The humidity calibration's status answer: the factor replaces the place-holder, or the
    // batch ends as failed.
    void OnCalibrationStatus(const std::string& text);
    void SetResultPicture(bool success);

    CMyComm m_comm;
    CSelectCommDlg* m_selectComm = nullptr;
    CAddressBook* m_addressBook = nullptr;
    CSelectModel* m_selectModel = nullptr;
    CEthernetSetting* m_network = nullptr;
    CKelvaroSetup* m_devicePages = nullptr;
    std::function<std::time_t()> m_clock;

    unsigned char m_bForward = 1;
    unsigned char m_bModuleRestart = 0;
    unsigned char m_bStopRequested = 0;
    bool m_resultSuccess = false;

    CMysocket m_socket;          // the network threads' notices
    CMysocket m_broadcastSocket; // sends the module broadcasts
    TcpCommandSession m_tcpSession;
    StopSignal m_netStop;
    WorkerSet m_netWorkers;
    WorkerSet m_batchWorker; // one batch thread at a time: a batch starts only after the last ended
    std::atomic<bool> m_stopping{false};
    int m_batchesFinished = 0;
    int m_workModeRetries = 0;

    // One reply being read: the wait after the receive event, then the rounds.
    bool m_reading = false;
    bool m_readIsReceive = false;
    bool m_waited = false;
    int m_rounds = 0;
    std::string m_readReply;
    int m_dispatched = 0;

    // One pixel more per step than the other tool.
    ScreenFit m_fit{*this, {.extraStepPixels = 1, .scrollAfterFit = false}};
};
