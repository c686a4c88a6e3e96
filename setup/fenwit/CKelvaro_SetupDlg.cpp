/*
 * Runs the wizard window and the command batch its pages share through g_Batch. A button or page
 * fills the batch; RunCommandBatch opens the link and starts CommandBatchThread, which sends the
 * head command and waits. Replies arrive on the window's side, from the serial port through
 * OnCommEvent and the read timer or as WM_TRANSPORT_NOTIFY, and DispatchReply routes them by
 * batch. Ending the head's wait lets the thread go on, and WM_BATCH_FINISHED shows the result.
 * Several steps change page only after the device has answered, in OnLinkReply.
 */
#include "setup/fenwit/CKelvaro_SetupDlg.h"

#include "platform/net/LocalAddresses.h"
#include "platform/ui/AboutBox.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CDataLog.h"
#include "setup/common/CDeviceSensor.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/CSetupPage.h"
#include "setup/common/CommandLogText.h"
#include "setup/common/IdentityReply.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupMessages.h"
#include "setup/common/SetupPictures.h"
#include "setup/fenwit/CAddressBook.h"
#include "setup/fenwit/CEthernetSetting.h"
#include "setup/fenwit/CKelvaroSetup.h"
#include "setup/fenwit/CSelectCommDlg.h"
#include "setup/fenwit/CSelectModel.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"
#include "setup/fenwit/NetDevices.h"
#include "setup/fenwit/pages/CDeviceAnalog.h"
#include "setup/fenwit/pages/CDeviceBatchSetup.h"
#include "setup/fenwit/pages/CDeviceDataRecord.h"
#include "setup/fenwit/pages/CDeviceOutRelay.h"
#include "setup/fenwit/pages/CDevicePulse.h"
#include "setup/fenwit/pages/CDeviceSetup.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// "AT+WMODE=STA" refused again and again is not asked for without end.
constexpr int WorkModeRetryLimit = 5;
// Counts rounds of RoundMs: 20 rounds are about 2 seconds at 100 ms, or 6 seconds at 300 ms.
constexpr int ReadRoundLimit = 20;

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The module's set and scan commands take longer to answer.
bool IsSlowModuleCommand(int id) {
    return id == 6017 || id == 6019 || id == 6021 || id == 6024 || id == 6026 || id == CMD_WIFI_SCAN;
}

} // namespace

// Builds the controls and the five step pages, all hidden, and connects the messages by which
// worker threads reach the window. The pages' own controls are set up later, by Create in
// OnInitDialog.
CKelvaro_SetupDlg::CKelvaro_SetupDlg(QWidget* parent)
    : plat::Dialog(parent), m_clock([] { return std::time(nullptr); }), m_socket(this),
      m_broadcastSocket(this) {
    setFont(CSetupPage::DialogFont());
    setWindowTitle(QStringLiteral("FenwitTool"));
    CreateControls();
    m_selectComm = new CSelectCommDlg(this);
    m_addressBook = new CAddressBook(this, this);
    m_selectModel = new CSelectModel(this);
    m_network = new CEthernetSetting(this, this);
    m_devicePages = new CKelvaroSetup(this, this);
    for (int step = 0; step <= 4; ++step)
        StepPage(step)->hide();

    OnMessage(WM_SETUP_REQUEST,
              [this](plat::WPARAM code, plat::LPARAM) { return OnSetupRequest(static_cast<int>(code)); });
    OnMessage(WM_TRANSPORT_NOTIFY, [this](plat::WPARAM code, plat::LPARAM text) {
        return OnTransportNotify(static_cast<int>(code), MessageText(text));
    });
    OnMessage(WM_BATCH_SENDING, [this](plat::WPARAM, plat::LPARAM text) {
        LogSentCommand(MessageText(text));
        return 0;
    });
    // Ends a batch on the window's side. The batch is finished before the pages are told, while
    // its id is still read afterwards to pick the page that was waiting.
    OnMessage(WM_BATCH_FINISHED, [this](plat::WPARAM, plat::LPARAM) {
        g_Batch.Finish();
        ShowCommandResult();
        ++m_batchesFinished;
        // The page workers wait for an answer; one that never came must not hold them.
        if (g_Batch.Id() == BATCH_RECORDS)
            m_devicePages->RecordPage()->OnRequestBatchEnded();
        else if (g_Batch.Id() == BATCH_SETUP_ROWS)
            m_devicePages->BatchPage()->OnRowBatchEnded();
        // The sending thread compares the answer with 0: a 1 tells it that the window has finished
        // the batch, so it need not do so itself.
        return 1;
    });
    OnMessage(WM_RUN_ON_UI_THREAD, [](plat::WPARAM, plat::LPARAM change) {
        (*reinterpret_cast<const std::function<void()>*>(change))();
        // The message carries only the address of the sender's function object, so it must be run
        // before the answer goes back, while the sender still holds it.
        return 1;
    });
    OnMessage(WM_MODULE_BROADCAST, [this](plat::WPARAM code, plat::LPARAM text) {
        if (code == 1)
            BroadcastConfigPacket(m_broadcastSocket, MessageText(text));
        return 0;
    });
    OnCommand(IDC_BACK, [this] { OnBnClickedBack(); });
    OnCommand(IDC_NEXT, [this] { OnBnClickedNext(); });
    OnCommand(IDC_STOP, [this] { OnBnClickedStop(); });
    // OK does nothing here: the window ends through OnClose, which first checks the step and the
    // running batch.
    OnCommand(plat::IDOK, [] {});
    OnCommand(IDC_HIDDEN_1024, [] {});
    m_comm.Port().SetOnComm([this] { OnCommEvent(); });
}

CKelvaro_SetupDlg::~CKelvaro_SetupDlg() {
    // The batch thread is released first: its wait ends, and its requests to this window
    // return at once.
    m_stopping = true;
    // The network workers watch this flag, so it is set before JoinAll waits for them.
    m_netStop.Stop();
    g_Batch.ClearCommands();
    g_Batch.EndHeadWait();
    ClosePort();
    m_batchWorker.JoinAll();
    m_netWorkers.JoinAll();
    // With both sets of workers joined, no thread is left that could still use the batch.
    g_Batch.Finish();
    // The callback holds a pointer to this window, so it is taken off before the port is closed.
    m_comm.Port().SetOnComm(nullptr);
    m_comm.Port().Close();
}

void CKelvaro_SetupDlg::CreateControls() {
    const QRect frame = plat::DialogUnitsToPixels(font(), 0, 0, 573, 390);
    resize(frame.size());
    m_fit.SetFullSize(frame.size());
    // Scale against a width of 1024 pixels: a frame 1280 wide gives 1.25.
    g_DisplayScale = frame.width() / 1024.0;
    const int w = frame.width(), h = frame.height();

    // The row is placed from the bottom edge and in thirds of the width. With w = 1024 the bar is
    // 341 wide, the lamp starts at 361 and the status text at 389. LayOut repeats these numbers,
    // so a change here belongs there too.
    auto* progress = AddControl(IDC_PROGRESS, new QProgressBar, QRect(10, h - 40, w / 3, 20));
    progress->setTextVisible(false);
    AddControl(IDC_RESULT_PICTURE, new QLabel, QRect(20 + w / 3, h - 40, 22, 22));
    AddControl(IDC_STATUS_TEXT, new QLabel, QRect(48 + w / 3, h - 40, 260, 22));
    AddControl(IDC_STOP, new QPushButton(QStringLiteral("Stop")), QRect(w - 300, h - 42, 70, 26));
    AddControl(IDC_BACK, new QPushButton(QStringLiteral("<<  Back")), QRect(w - 210, h - 44, 95, 30));
    AddControl(IDC_NEXT, new QPushButton(QStringLiteral("Next >>")), QRect(w - 108, h - 44, 95, 30));
    // Held: created hidden, nothing shows them.
    AddControl(IDC_LOCAL_IP, new QLabel(QStringLiteral("Kelvaro_Setup")));
    AddControl(IDC_STEP_LABEL, new QLabel(QStringLiteral("     >     Select Device ID")));
    AddControl(IDC_VERSION, new QLabel(QStringLiteral("Version 1.0.2")));
    AddControl(IDC_PRINT_INFO, new QLabel(QStringLiteral("Print info")));
    AddControl(IDC_HIDDEN_1024, new QPushButton);
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("ok")));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    for (int id : {IDC_STOP, IDC_LOCAL_IP, IDC_STEP_LABEL, IDC_VERSION, IDC_PRINT_INFO, IDC_HIDDEN_1024,
                   plat::IDOK, plat::IDCANCEL})
        ShowItem(id, false);
}

// Sizes the window for the given screen area. A screen of at least 1024 x 768 at 96 dpi gets the
// fixed size, and everything else is left to m_fit. g_ScreenDpi has to be set before the call.
void CKelvaro_SetupDlg::FitToScreen(const QRect& area) {
    // The frame counts as part of the 1024 x 768, so its border is taken off the client size, and
    // m_fit then learns the size that is left.
    if (area.width() >= 1024 && area.height() >= 768 && g_ScreenDpi == 96) {
        // 1024 x 768 with its frame, at the corner of its own screen.
        resize(QSize(1024, 768) - m_fit.FrameBorder());
        plat::MoveFrame(*this, area.topLeft());
        m_fit.SetFullSize(size());
        return;
    }
    m_fit.Fit(area);
}

// Maps the step number to its page. Numbers outside 0 to 4 give nullptr, which SetPageShown
// accepts; the loops that use the result directly stay within 0 to 4.
plat::Dialog* CKelvaro_SetupDlg::StepPage(int step) const {
    switch (step) {
    case 0:
        return m_selectComm;
    case 1:
        return m_addressBook;
    case 2:
        return m_selectModel;
    case 3:
        return m_network;
    case 4:
        return m_devicePages;
    default:
        return nullptr;
    }
}

// Places the pages and the bottom row from the full size, not the visible one, and shifts each by
// the scroll offset so that a scrolled window keeps its layout. A full size of 1024 x 768 gives
// pages of 1014 x 688 at 5, 25.
void CKelvaro_SetupDlg::LayOut() {
    // The pages fill the client area less 5 pixels left and right, 25 at the top, 55 at the bottom.
    const QRect pages =
        QRect(QPoint(0, 0), m_fit.FullSize()).adjusted(5, 25, -5, -55).translated(-m_fit.Offset());
    for (int step = 0; step <= 4; ++step)
        StepPage(step)->setGeometry(pages);
    // The bottom row follows the window's size.
    const int w = m_fit.FullSize().width(), h = m_fit.FullSize().height();
    MoveItem(IDC_PROGRESS, QRect(10, h - 40, w / 3, 20).translated(-m_fit.Offset()));
    MoveItem(IDC_RESULT_PICTURE, QRect(20 + w / 3, h - 40, 22, 22).translated(-m_fit.Offset()));
    MoveItem(IDC_STATUS_TEXT, QRect(48 + w / 3, h - 40, 260, 22).translated(-m_fit.Offset()));
    MoveItem(IDC_BACK, QRect(w - 210, h - 44, 95, 30).translated(-m_fit.Offset()));
    MoveItem(IDC_NEXT, QRect(w - 108, h - 44, 95, 30).translated(-m_fit.Offset()));
}

void CKelvaro_SetupDlg::OnFrameOffScreen(const QRect& area) {
    // The window manager's frame is known only now: fitted again with it, and laid out anew.
    FitToScreen(area);
    LayOut();
}

// Prepares the window before it is first used: size, codes, empty status row, created pages, then
// the shared state and step 0.
bool CKelvaro_SetupDlg::OnInitDialog() {
    // Fitted to the screen the window opens on, which is known only now.
    if (const QScreen* screen = plat::OwnerScreen(this)) {
        // Stored first, because FitToScreen chooses its case by this value.
        g_ScreenDpi = static_cast<int>(screen->logicalDotsPerInch());
        FitToScreen(screen->availableGeometry());
    }
    m_bStopRequested = 0;
    CSetupCodes::Load(FenwitSettingsPath());
    ShowItem(IDC_PROGRESS, false);
    ShowItem(IDC_STOP, false);
    SetResultPicture(false);
    SetItemText(IDC_STATUS_TEXT, "");
    const std::vector<std::string> addresses = plat::LocalIPv4Addresses();
    // The last address in the list is taken; without one the label keeps only its prefix.
    SetItemText(IDC_LOCAL_IP, "Local IP : " + (addresses.empty() ? std::string() : addresses.back()));

    for (int step = 0; step <= 4; ++step) {
        StepPage(step)->Create(this);
        StepPage(step)->hide();
    }
    LayOut();

    // The shared state is reset before ShowStep, because showing the first page runs its
    // OnShowWindow.
    g_WizardStep = 0;
    g_ConnectionType = ConnectionUsb;
    g_CurrentProfile = ProfileBeingRead;
    g_Batch.Finish();
    ShowStep(0);
    return true;
}

// Keeps the result in m_resultSuccess as well, so it is recorded even if the picture control is
// not found.
void CKelvaro_SetupDlg::SetResultPicture(bool success) {
    m_resultSuccess = success;
    if (auto* picture = ItemAs<QLabel>(IDC_RESULT_PICTURE))
        picture->setPixmap(QPixmap::fromImage(SetupPicture(success ? IDB_LAMP_ON : IDB_LAMP_OFF)));
}

void CKelvaro_SetupDlg::OnSysCommand(unsigned id) {
    if (id != IDM_ABOUTBOX)
        return;
    plat::AboutBox about("About FenwitTool", "FenwitTool Version 1.0.2", this);
    about.DoModal();
}

void CKelvaro_SetupDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (plat::WindowMenuEntryChosen(this, event->globalPos(), "&About FenwitTool..."))
        OnSysCommand(IDM_ABOUTBOX);
}

// ---------------------------------------------------------------- the wizard

namespace {
// Shows or hides a page and tells it through its own OnShowWindow, but only on a real change, so a
// page is not told twice of the same state.
void SetPageShown(plat::Dialog* page, bool show) {
    // Visibility is asked relative to the parent: while the window itself is not yet on screen,
    // isVisible would be false for a page that has already been shown.
    if (!page || page->isVisibleTo(page->parentWidget()) == show)
        return;
    page->setVisible(show);
    if (auto* comm = qobject_cast<CSelectCommDlg*>(page))
        comm->OnShowWindow(show);
    else if (auto* book = qobject_cast<CAddressBook*>(page))
        book->OnShowWindow(show);
    else if (auto* model = qobject_cast<CSelectModel*>(page))
        model->OnShowWindow(show);
    else if (auto* network = qobject_cast<CEthernetSetting*>(page))
        network->OnShowWindow(show);
    else if (auto* pages = qobject_cast<CKelvaroSetup*>(page))
        pages->OnShowWindow(show);
}
} // namespace

// Hides the other pages before showing the wanted one. It leaves g_WizardStep alone; moves between
// steps go through SwitchStep.
void CKelvaro_SetupDlg::ShowStep(int step) {
    for (int s = 0; s <= 4; ++s)
        if (s != step)
            SetPageShown(StepPage(s), false);
    SetPageShown(StepPage(step), true);
}

void CKelvaro_SetupDlg::SwitchStep(int from, int to) {
    // Set before the pages change, so that their OnShowWindow handlers already see the new step.
    g_WizardStep = to;
    SetPageShown(StepPage(from), false);
    SetPageShown(StepPage(to), true);
}

// Asks and reports in one: true means that a batch is running and the user has been told, so the
// caller only has to return.
bool CKelvaro_SetupDlg::BatchRefused() const {
    if (!g_Batch.Running())
        return false;
    plat::MessageBox(const_cast<CKelvaro_SetupDlg*>(this), "Command Running...");
    return true;
}

// Opens the selected port afresh for the next exchange and returns whether it is open. A port left
// open by an earlier batch is closed first, so a changed selection takes effect.
bool CKelvaro_SetupDlg::OpenPort() {
    plat::SerialPort& port = m_comm.Port();
    if (port.IsOpen()) {
        port.Close();
        port.SetRTSEnable(true);
    }
    m_comm.SetOwner(this);
    // The number starts at the fourth character: "COM12" gives 12. A name of three characters or
    // fewer, or one without digits there, gives 0 and is turned down by the check for at least 1.
    const int number = g_SelectedPort.size() > 3 ? std::atoi(g_SelectedPort.c_str() + 3) : 0;
    if (number >= 1 && port.SetCommPort(number) && port.Open()) {
        // 9600 baud, no parity, 8 data bits, 1 stop bit.
        port.SetSettings("9600,n,8,1");
        port.SetRTSEnable(false);
    }
    m_comm.SetPortText(g_SelectedPort);
    return port.IsOpen();
}

// Switches the link to the logger and, with moduleRestart, then restarts the module. The answers
// change the page in OnLinkReply, not this method.
void CKelvaro_SetupDlg::RunLinkBatch(bool moduleRestart) {
    std::vector<BatchCommand> commands = {{CMD_LINK_LOGGER, "#TORTU#"}};
    if (moduleRestart)
        commands.push_back({CMD_WIFI_RESTART, CSetupCodes::SetupCode() + "#RSTWIF#\r\n"});
    // OnLinkReply reads this flag: during a restart batch the logger's "OK:0" must not move the
    // wizard from step 0 to 1, as the restart's own answer makes the move from 3 to 4.
    m_bModuleRestart = moduleRestart ? 1 : 0;
    // Fill can refuse; then nothing is started.
    if (g_Batch.Fill(BATCH_MODULE, "WiFi Para", commands))
        RunCommandBatch();
}

void CKelvaro_SetupDlg::OnBnClickedNext() {
    // The direction is taken only from a press that is acted on: a refused Back during a link
    // batch must not turn that batch's answer into a step backwards.
    if (BatchRefused() || g_ConnectionType != ConnectionUsb)
        return;
    m_bForward = 1;
    // Steps 1 and 4 switch at once. Steps 0, 2 and 3 only start a batch and stay where they are
    // until OnLinkReply gets the right answer, so a silent device leaves the user on the same
    // page.
    switch (g_WizardStep) {
    case 0:
        if (g_SelectedPort.empty()) {
            plat::MessageBox(this, "Please select usb port!");
            return;
        }
        if (!OpenPort()) {
            plat::MessageBox(this, "USB Port Don't Open!");
            return;
        }
        RunLinkBatch(false);
        break;
    case 1:
        if (g_CurrentDevice.deviceId.empty()) {
            plat::MessageBox(this, "Please select connect device!");
            return;
        }
        SwitchStep(1, 2);
        break;
    case 2:
        // A kept profile needs only the module read. A chosen one is written first, and the read
        // is added when its last command is answered.
        if (g_RequestedProfile == ProfileKeep)
            QueueWiFiReadBatch();
        else
            QueueProfileSetupBatch();
        RunCommandBatch();
        break;
    case 3:
        RunLinkBatch(true);
        break;
    case 4:
        // The wizard starts over from step 0, so the port is released here; the next Next opens it
        // again.
        if (m_comm.PortOpen()) {
            m_comm.Port().Close();
            m_comm.Port().SetRTSEnable(true);
        }
        SetItemText(IDC_NEXT, "Next >>");
        SwitchStep(4, 0);
        break;
    default:
        break;
    }
}

// From steps 1 and 2 the page changes at once. From 3 and 4 the link has to be switched first, and
// OnLinkReply does the step back because m_bForward is 0.
void CKelvaro_SetupDlg::OnBnClickedBack() {
    if (BatchRefused() || g_ConnectionType != ConnectionUsb)
        return;
    m_bForward = 0;
    switch (g_WizardStep) {
    case 1:
        SwitchStep(1, 0);
        break;
    case 2:
        SwitchStep(2, 1);
        break;
    case 3:
        RunLinkBatch(false);
        break;
    case 4:
        QueueWiFiReadBatch();
        RunCommandBatch();
        break;
    default:
        break;
    }
}

// Ends the program only from step 0 and with no batch running; on the other steps the request is
// ignored without a message.
void CKelvaro_SetupDlg::OnClose() {
    if (g_WizardStep != 0)
        return;
    if (BatchRefused())
        return;
    // A module the network query made a server gets its own role back.
    NetDeviceRecord module;
    if (g_NetDevices.Find(g_CurrentDevice.moduleMac, module))
        SwitchModuleMode(m_broadcastSocket, module, ReportedWorkMode(module));
    EndDialog(plat::IDOK);
}

void CKelvaro_SetupDlg::OnCancel() {
    // Escape ends the program only where the close box would: a batch thread must not be left
    // writing to a closed window.
    OnClose();
}

// Takes requests by number: 10 starts a connection, 11 runs the batch that has already been
// filled.
plat::LRESULT CKelvaro_SetupDlg::OnSetupRequest(int code) {
    switch (code) {
    case 10:
        ConnectDevice();
        break;
    case 11:
        RunCommandBatch();
        break;
    case 12: // nothing sends it
        StartRequeryThread();
        break;
    default:
        break;
    }
    return 0;
}

// Finds the loggers, either by a scan of the network or by two enquiries over USB.
void CKelvaro_SetupDlg::ConnectDevice() {
    if (g_ConnectionType != ConnectionUsb) {
        // The network scan: the progress runs while the modules are found and asked.
        if (!g_Batch.Fill(BATCH_CONNECT, "Connect Device", {}) || !g_Batch.Begin())
            return;
        StartBatchProgress();
        m_netWorkers.Start([this] {
            DiscoverNetDevices(m_socket, m_netStop);
            QueryNetDevices(m_socket, m_netStop);
            // An answer of 0 means that the window's handler did not run, so the thread finishes
            // the batch itself.
            if (SendMessage(WM_BATCH_FINISHED) == 0)
                g_Batch.Finish();
        });
        return;
    }
    const std::string& enquiry = CSetupCodes::EnquiryCode();
    // The first answer brings the identity and the second the settings from which the profile is
    // recognised; OnConnectReply handles both.
    if (!g_Batch.Fill(BATCH_CONNECT, "Connect Device",
                      {{CMD_GROUP1, enquiry + "#CHEACK1#\r\n"}, {CMD_GROUP3, enquiry + "#CHEACK3#\r\n"}})) {
        // Another batch took the link meanwhile: the scan waits for it as "Auto  Scan" does.
        m_addressBook->OnBnClickedAutoScan();
        return;
    }
    RunCommandBatch();
}

// Receives what the network side reports: codes 1 and 2 carry a reply, 3 asks for a new device
// list, 5 tells of a command without an answer.
plat::LRESULT CKelvaro_SetupDlg::OnTransportNotify(int code, const std::string& text) {
    switch (code) {
    case 1:
    case 2: {
        m_devicePages->EnableItem(IDC_PAGES_TAB, true);
        const std::string reply = text;
        DispatchReply(reply);
        break;
    }
    case 3:
        m_addressBook->RefreshDeviceList();
        break;
    case 5:
        // The command in flight got no reply (no connection, no data): it did not succeed.
        if (g_Batch.HeadWaiting()) {
            g_Batch.NoteFailure();
            g_Batch.EndHeadWait();
        }
        break;
    default:
        break;
    }
    return 0;
}

void CKelvaro_SetupDlg::StartRequeryThread() {
    if (!g_Batch.Fill(BATCH_CONNECT, "Connect Device", {}) || !g_Batch.Begin())
        return;
    StartBatchProgress();
    const std::string mac = g_CurrentDevice.moduleMac;
    m_netWorkers.Start([this, mac] {
        DiscoverNetDevices(m_socket, m_netStop);
        NetDeviceRecord module;
        if (RequeryNetDevices(m_socket, m_netStop, mac, module)) {
            const std::function<void()> take = [&module] {
                g_CurrentDevice.moduleAddress = module.moduleAddress;
                g_CurrentDevice.modulePort = module.modulePort;
                g_CurrentDevice.workModeText = module.workModeText;
                g_CurrentDevice.workModeNumber = module.workModeNumber;
                g_CurrentDevice.deviceId = module.deviceId;
                g_CurrentDevice.enquiryPassword = module.enquiryPassword;
                g_CurrentDevice.setupPassword = module.setupPassword;
                g_CurrentProfile = module.profile;
            };
            SendMessage(WM_RUN_ON_UI_THREAD, 0, reinterpret_cast<plat::LPARAM>(&take));
        }
        if (SendMessage(WM_BATCH_FINISHED) == 0)
            g_Batch.Finish();
    });
}

// Starts one network session for one command and returns whether it could be started. The address
// and port were put into m_tcpSession by RunCommandBatch.
bool CKelvaro_SetupDlg::StartTcpCommand(const BatchCommand& head) {
    m_tcpSession.idText = std::to_string(head.id);
    m_tcpSession.command = head.text;
    // The thread gets its own copy, as m_tcpSession is overwritten by the next command.
    const TcpCommandSession session = m_tcpSession;
    return m_netWorkers.Start([this, session] { RunTcpCommandSession(session, this, m_netStop); });
}

void CKelvaro_SetupDlg::QueueWiFiReadBatch() {
    g_Batch.Fill(BATCH_MODULE, "WiFi Para", WifiReadCommands());
}

// Uses Continue instead of Fill, because the profile batch is still running and its last command
// is still the head.
void CKelvaro_SetupDlg::AppendWiFiReadCommands() {
    g_Batch.Continue(BATCH_MODULE, "WiFi Para", WifiReadCommands());
}

// Queues the channel settings of the current profile, then the reset of four digital inputs. For n
// = 2 this adds id 13002 with "#DI02:0#" after the setup code.
void CKelvaro_SetupDlg::QueueProfileSetupBatch() {
    std::vector<BatchCommand> commands = ProfileChannelCommands(g_CurrentProfile);
    for (int n = 1; n <= 4; ++n)
        commands.push_back({13000 + n, CSetupCodes::SetupCode() + "#DI0" + std::to_string(n) + ":0#"});
    g_Batch.Fill(BATCH_PROFILE, "Profile Setup", commands);
}

// ---------------------------------------------------------------- the batch runner

void CKelvaro_SetupDlg::RunCommandBatch() {
    if (!g_Batch.Begin())
        return; // nothing was filled for this request
    // The retries are counted per batch, so refusals in an earlier one do not use up the limit.
    m_workModeRetries = 0;
    // Copied once, so that the whole batch runs over the link it was started on even if the global
    // changes.
    const int connection = g_ConnectionType;
    if (connection == ConnectionUsb && !OpenPort()) {
        plat::MessageBox(this, "USB Port Don't Open!");
        // No thread was started, so no WM_BATCH_FINISHED will come and the batch has to be ended
        // here.
        g_Batch.Finish();
        return;
    }
    if (connection != ConnectionUsb) {
        m_tcpSession.moduleAddress = g_CurrentDevice.moduleAddress;
        m_tcpSession.modulePort = std::atoi(g_CurrentDevice.modulePort.c_str());
    }
    StartBatchProgress();
    m_batchWorker.Start([this, connection] { CommandBatchThread(connection); });
}

// Sets the bar to run from 0 to the batch's time-out. The timer fires once a second and each tick
// moves the bar by one, so a time-out of 30 would fill it in half a minute.
void CKelvaro_SetupDlg::StartBatchProgress() {
    auto* bar = ItemAs<QProgressBar>(IDC_PROGRESS);
    bar->setRange(0, g_Batch.Timeout());
    bar->setValue(0);
    g_Batch.ResetTicks();
    ShowItem(IDC_PROGRESS, true);
    SetItemText(IDC_STOP, "Stop");
    SetItemText(IDC_STATUS_TEXT, "Command Progress...");
    SetTimer(IDT_BATCH_TIMEOUT, 1000);
}

// Works through the batch on its own thread, one command at a time. The head stays in the queue
// until its wait has ended, because DispatchReply reads it to learn which command a reply belongs
// to.
void CKelvaro_SetupDlg::CommandBatchThread(int connectionType) {
    BatchCommand head;
    while (!m_stopping && g_Batch.Head(head)) {
        // Marked before the text goes out: DispatchReply drops replies while no head is waiting,
        // so a quick answer would otherwise be lost.
        g_Batch.MarkHeadSent();
        SendMessage(WM_BATCH_SENDING, 0, TextParam(head.text));
        // The reading side uses this id to choose its round length and to recognise the echo of a
        // scan.
        g_CurrentCommandId = head.id;
        if (connectionType == ConnectionUsb) {
            if (!m_comm.Port().Output(head.text)) {
                // Nothing went out, so no reply will come: the command failed.
                g_Batch.NoteFailure();
                g_Batch.EndHeadWait();
            }
        } else if (!StartTcpCommand(head)) {
            g_Batch.EndHeadWait();
        }
        // Held until a reply is accepted, sending fails, the time-out strikes or the window
        // closes.
        g_Batch.WaitHeadHandled(m_stopping);
        // A pause of 200 ms between commands, slept in 20 slices of 10 ms so that a closing window
        // is noticed quickly.
        for (int slept = 0; slept < 200 && !m_stopping; slept += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Removed only now, so commands that reply handlers inserted after the head are next in
        // line.
        g_Batch.PopHead();
    }
    if (SendMessage(WM_BATCH_FINISHED) == 0)
        g_Batch.Finish(); // the window is gone
}

// Serves two timers: the one-second count of the batch and the step-by-step reading of a serial
// reply, which keeps the window responsive between rounds.
void CKelvaro_SetupDlg::OnTimer(unsigned id) {
    if (id == IDT_BATCH_TIMEOUT) {
        const int ticks = g_Batch.Tick();
        ItemAs<QProgressBar>(IDC_PROGRESS)->setValue(ticks);
        if (ticks >= g_Batch.Timeout()) {
            KillTimer(IDT_BATCH_TIMEOUT);
            // The queue is emptied before the wait ends; the other way round, the released thread
            // could still send the next command.
            g_Batch.ClearCommands();
            g_Batch.NoteTimeOut();
            g_Batch.EndHeadWait();
        }
        return;
    }
    if (id != IDT_READ_REPLY)
        return;
    // Each round arms the timer anew if it needs another, so it is stopped here first.
    KillTimer(IDT_READ_REPLY);
    if (!m_reading)
        return;
    // The first tick only ends the initial pause. A receive event then gets one more round before
    // the first read, about 1100 ms after the event, or 1300 ms for a slow module command.
    if (!m_waited) {
        m_waited = true;
        // An event of another kind brings no data to read, so the reading ends at once with an
        // empty reply.
        if (!m_readIsReceive) {
            FinishReading();
            return;
        }
        SetTimer(IDT_READ_REPLY, static_cast<unsigned>(RoundMs()));
        return;
    }
    const std::string piece = m_comm.Port().Input();
    ++m_rounds;
    // A round without new bytes normally marks the end of the reply.
    bool more = !piece.empty();
    if (more) {
        if (!AppendReplyPiece(m_readReply, piece)) {
            // A device that never stops sending: the bytes are no answer.
            m_reading = false;
            LogReceivedReply(ReplyTooLongText);
            return;
        }
        // A reply that starts with "#ST" and ends with "#" is complete, so no empty round is
        // needed. The start is compared first, which also ensures that back() is not called on an
        // empty string.
        if (m_readReply.compare(0, 3, "#ST") == 0 && m_readReply.back() == '#')
            more = false;
    }
    // A frame or a batch row's reply cut short by a pause is read on while its command waits (the
    // batch's time-out ends the wait): judged half, the row would get a piece for its status.
    const bool partial = !more && g_Batch.HeadWaiting() &&
                         (AwaitsRestOfFrame(m_readReply) ||
                          (g_Batch.Id() == BATCH_SETUP_ROWS && AwaitsRestOfRowReply(m_readReply)));
    // The round limit applies to a stream that keeps bringing bytes. A partial reply may go beyond
    // it, since its reading stops once the command no longer waits.
    if ((more && m_rounds < ReadRoundLimit) || partial) {
        SetTimer(IDT_READ_REPLY, static_cast<unsigned>(RoundMs()));
        return;
    }
    FinishReading();
}

int CKelvaro_SetupDlg::RoundMs() const {
    return IsSlowModuleCommand(g_CurrentCommandId) ? 300 : 100;
}

// Starts the reading of a reply. It only resets the reading state and arms the timer; the bytes
// themselves are fetched in OnTimer.
void CKelvaro_SetupDlg::OnCommEvent() {
    // Bytes that come while a reply is read are taken by its next round.
    if (m_reading)
        return;
    m_reading = true;
    m_waited = false;
    m_rounds = 0;
    m_readReply.clear();
    // The kind of event is kept now, because the first tick comes a second later.
    m_readIsReceive = m_comm.Port().CommEvent() == plat::SerialPort::CommEventReceive;
    // The logger's answer comes in pieces: wait a second before reading it.
    SetTimer(IDT_READ_REPLY, 1000);
}

// Closes the reading and passes the collected text on.
void CKelvaro_SetupDlg::FinishReading() {
    // Cleared before the dispatch, whose handlers can open a message box: bytes that come
    // meanwhile may then start a new reading.
    m_reading = false;
    const std::string reply = std::move(m_readReply);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    m_readReply.clear();
    // The echo does not end the head's wait, so the scan's real answer is taken by the next
    // reading.
    if (g_CurrentCommandId == CMD_WIFI_SCAN && Contains(reply, "AT+WSCAN"))
        return; // the module's echo of the scan
    DispatchReply(reply);
}

// Stops the time-out count and turns the batch's result into the status text and lamp. A result
// other than the three named ones is shown as a time-out.
void CKelvaro_SetupDlg::ShowCommandResult() {
    KillTimer(IDT_BATCH_TIMEOUT);
    g_Batch.ResetTicks();
    ItemAs<QProgressBar>(IDC_PROGRESS)->setValue(0);
    ShowItem(IDC_PROGRESS, false);
    ShowItem(IDC_STOP, false);
    switch (g_Batch.Result()) {
    case BATCH_SUCCESS:
        SetItemText(IDC_STATUS_TEXT, "Command Success");
        SetResultPicture(true);
        break;
    case BATCH_FAIL:
        SetItemText(IDC_STATUS_TEXT, "Command Fail");
        SetResultPicture(false);
        break;
    case BATCH_DATA_ERROR:
        SetItemText(IDC_STATUS_TEXT, "Data Error");
        SetResultPicture(false);
        break;
    default:
        SetItemText(IDC_STATUS_TEXT, "Command Time Out");
        SetResultPicture(false);
        break;
    }
}

void CKelvaro_SetupDlg::LogSentCommand(const std::string& text) {
    std::string shown;
    // SentLogText decides whether a command is logged at all and in what form.
    if (SentLogText(text, shown))
        m_devicePages->DataLog()->PrependEntry(IDC_SEND_LOG, shown, m_clock());
}

void CKelvaro_SetupDlg::LogReceivedReply(const std::string& text) {
    std::string shown = text == "initialize succesed!" ? "Initialization Completed!" : text;
    // The length check covers the highest index used below, 16. For example "#ST1:123456,001;"
    // with more text behind it becomes "#ST1:123456;", as four characters from index 11 are
    // removed. With "#STC" everything lies one place further on.
    if (shown.size() > 16) {
        // The three-digit code after the station id is not shown.
        if (shown.compare(0, 3, "#ST") == 0 && shown[4] == ':' && shown[11] == ',' && shown[15] == ';')
            shown.erase(11, 4);
        else if (shown.compare(0, 4, "#STC") == 0 && shown[5] == ':' && shown[12] == ',' && shown[16] == ';')
            shown.erase(12, 4);
    }
    m_devicePages->DataLog()->PrependEntry(IDC_RECV_LOG, ReceivedLogText(shown, g_CurrentCommandId),
                                           m_clock());
}

// ---------------------------------------------------------------- the dispatcher

void CKelvaro_SetupDlg::DispatchReply(const std::string& text) {
    // A reply counts only while a command waits for one.
    if (!g_Batch.HeadWaiting())
        return;
    BatchCommand head;
    if (!g_Batch.Head(head))
        return;
    ++m_dispatched;
    LogReceivedReply(text);
    // Taken before routing, because the last reply of a profile batch makes the batch go on under
    // the module's id.
    const int batchId = g_Batch.Id();
    // Module replies follow other rules and are judged in RouteReply and OnModuleReply.
    if (batchId != BATCH_MODULE)
        g_Batch.NoteReply(ReplyFailed(text));
    // When the reply does not fit the head, the command goes on waiting, and the batch's time-out
    // limits that.
    if (RouteReply(batchId, head.id, text))
        g_Batch.EndHeadWait();
}

// Hands a reply to the page or handler for its batch. True means that the head has its answer and
// the thread may go on; false keeps the head waiting. True says nothing about success, which is
// noted in g_Batch separately.
bool CKelvaro_SetupDlg::RouteReply(int batchId, int headId, const std::string& text) {
    switch (batchId) {
    case BATCH_MODULE:
        // The link commands are judged by OnLinkReply, which returns true for success; NoteReply
        // expects the opposite, whether it failed.
        if (headId == CMD_LINK_LOGGER || headId == CMD_LINK_MODULE || headId == CMD_WIFI_RESTART)
            g_Batch.NoteReply(!OnLinkReply(headId, text));
        else
            OnModuleReply(headId, text);
        return true;
    case BATCH_CONNECT:
        if (headId != CMD_GROUP1 && headId != CMD_GROUP3)
            return false;
        OnConnectReply(headId, text);
        return true;
    case BATCH_PROFILE:
        // The batch is lengthened before true is returned: once the wait ends, the thread could
        // find the queue empty and finish.
        if (headId == CMD_LAST_DIGITAL_RESET) {
            AppendWiFiReadCommands(); // the batch goes on reading the module
            return true;
        }
        // These settings need no further handling; their replies only release the next command.
        return (headId >= 12001 && headId <= 12004) || (headId >= 13001 && headId <= 13003) ||
               headId == 11015;
    case BATCH_QUERY_SETUP:
        if (headId == CMD_GROUP1) {
            // As at connect: a torn identity would show garbage as the logger's ID and passwords.
            if (!m_devicePages->SetupPage()->ParseGroup1Reply(text)) {
                g_Batch.NoteDataError();
                plat::MessageBox(this, IdentityRefusedText, std::string(),
                                 plat::MB_OK | plat::MB_ICONWARNING);
            }
        } else if (headId == CMD_GROUP2)
            m_devicePages->SetupPage()->ParseGroup2Reply(text);
        else
            return false;
        return true;
    case BATCH_QUERY_ANALOG:
        if (headId == CMD_GROUP3)
            m_devicePages->AnalogPage()->ParseAnalogReply(text);
        else if (headId == CMD_GROUP4)
            m_devicePages->AnalogPage()->ParseSensorReply(text);
        else
            return false;
        return true;
    case BATCH_QUERY_DIGITAL:
        if (headId != CMD_GROUP4)
            return false;
        m_devicePages->DigitalPage()->ParseInputReply(text);
        return true;
    case BATCH_QUERY_RELAY:
    case BATCH_RELAY_1:
    case BATCH_RELAY_2:
        // The overview keeps what it showed when the answer is no settings or status frame.
        if (headId == CMD_GROUP5 && Contains(text, "STC5:"))
            m_devicePages->RelayPage()->ParseRelaySettings(text);
        else if (headId == CMD_STATUS && Contains(text, "STA:"))
            m_devicePages->RelayPage()->ParseRelayStatus(text);
        // After a relay command any reply ends the wait. A relay query accepts only the answers to
        // its settings and status commands.
        return batchId != BATCH_QUERY_RELAY || headId == CMD_GROUP5 || headId == CMD_STATUS;
    case BATCH_STATUS:
        if (headId != CMD_STATUS)
            return false;
        m_devicePages->RecordPage()->ParseStatusReply(text);
        return true;
    case BATCH_VERSION:
        if (headId != CMD_VERSION)
            return false;
        m_devicePages->SetupPage()->ShowTips(text);
        return true;
    case BATCH_INIT:
        if (headId == CMD_RESET) {
            g_CurrentDevice.deviceId = "000000";
            g_CurrentDevice.enquiryPassword = CSetupCodes::FactoryEnquiryPassword();
            g_CurrentDevice.setupPassword = CSetupCodes::FactorySetupPassword();
        } else if (headId == CMD_LAST_DIGITAL_RESET) {
            m_devicePages->SetupPage()->ShowTips("initialize succesed!");
        }
        return true;
    case BATCH_CALIBRATION:
        if (headId == CMD_STATUS)
            OnCalibrationStatus(text);
        return true;
    case BATCH_SETUP_ROWS:
        m_devicePages->BatchPage()->OnBatchReply(text);
        // The wizard's copy of the identity follows only a change that the logger has accepted.
        if (!ReplyFailed(text))
            UpdateCurrentDevice(headId);
        return true;
    case BATCH_RECORDS:
        m_devicePages->RecordPage()->ParseRecordReply(text);
        return true;
    case BATCH_SINGLE:
        if (headId == CMD_GROUP0) {
            m_devicePages->SensorPage()->ParseTnReply(text);
        } else {
            if (!ReplyFailed(text))
                UpdateCurrentDevice(headId);
            // The page is told of refusals too, with false as the second argument.
            m_devicePages->RelayPage()->OnCommandAnswered(headId, !ReplyFailed(text));
        }
        return true;
    default:
        return false;
    }
}

// Turns the answer to a link or restart command into a page change and returns whether the answer
// was the expected one. Otherwise the page stays as it is and the caller notes a failure.
bool CKelvaro_SetupDlg::OnLinkReply(int headId, const std::string& text) {
    if (headId == CMD_LINK_MODULE) {
        if (text != "OK:1")
            return false;
        // The module's link is reached from two sides: Back from step 4 leads to 3, and Next from
        // step 2 also leads to 3.
        if (m_bForward == 0) {
            SetItemText(IDC_NEXT, "Next >>");
            SwitchStep(4, 3);
        } else {
            SwitchStep(2, 3);
        }
        return true;
    }
    if (headId == CMD_LINK_LOGGER) {
        if (text != "OK:0")
            return false;
        if (m_bForward == 1) {
            // In a restart batch the wizard stays on step 3 for now; the answer to the restart
            // command moves it on.
            if (!m_bModuleRestart)
                SwitchStep(0, 1);
        } else {
            SwitchStep(3, 2);
        }
        return true;
    }
    // What is left is the restart, whose answer only has to contain "success" somewhere.
    if (!Contains(text, "success"))
        return false;
    SetItemText(IDC_NEXT, "Finish");
    SwitchStep(3, 4);
    return true;
}

// Lets the network page read a module reply, then judges it and notes the result for the batch.
bool CKelvaro_SetupDlg::OnModuleReply(int headId, const std::string& text) {
    if (headId == CMD_WIFI_ESCAPE && Contains(text, "+++"))
        g_Batch.RemoveAfterHead(); // already in command mode: no "a"
    const int parsed = m_network->ParseModuleReply(headId, text);
    // The counter rises only on a refusal. Refusals 1 to 5 each insert a retry and return without
    // noting a failure; the sixth makes it 6, fails the comparison and is judged below.
    if (headId == CMD_WIFI_WORK_MODE && Contains(text, "ERR") && ++m_workModeRetries <= WorkModeRetryLimit) {
        // Refused: asked once more right after; the retry's answer decides.
        g_Batch.InsertAfterHead({CMD_WIFI_WORK_MODE, "AT+WMODE=STA\r\n"});
        return true;
    }
    // "a" is the module's expected answer to the escape; the "a" sent back then confirms it.
    const bool expected = headId == CMD_WIFI_ESCAPE && text == "a";
    // A reply the page could not read counts as a failure, except while the mode is being read or
    // when it is the expected "a".
    const bool failed = parsed == -1 && g_CurrentCommandId != CMD_WIFI_READ_MODE && !expected;
    g_Batch.NoteReply(failed);
    return !failed;
}

// Takes the two answers of a USB connection: the first fills the identity of g_CurrentDevice, the
// second decides the profile.
void CKelvaro_SetupDlg::OnConnectReply(int headId, const std::string& text) {
    if (headId == CMD_GROUP1) {
        // The profile counts as being read until the second answer arrives.
        g_CurrentProfile = ProfileBeingRead;
        LoggerIdentity identity;
        if (!ReadIdentityReply(text, identity))
            return;
        if (!identity.whole) {
            // Booked, a torn reply would make a logger of garbage: the connection ends here.
            g_CurrentProfile = ProfileInvalid;
            // Without this the profile enquiry would still be sent to a logger whose identity was
            // refused.
            g_Batch.ClearCommands();
            g_Batch.NoteDataError();
            plat::MessageBox(this, IdentityRefusedText, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
            return;
        }
        g_CurrentDevice.deviceId = identity.deviceId;
        g_CurrentDevice.enquiryPassword = identity.enquiryPassword;
        g_CurrentDevice.setupPassword = identity.setupPassword;
        m_addressBook->RefreshDeviceList();
        return;
    }
    // Set first, so that an answer without "#STC3:" leaves the profile invalid.
    g_CurrentProfile = ProfileInvalid;
    if (Contains(text, "#STC3:")) {
        g_CurrentProfile = RecogniseProfile(text);
        m_addressBook->RefreshDeviceList();
    }
}

// Works out the humidity correction from the measured value and the one the user gave, and queues
// the command that writes it. If no usable factor results, the batch is stopped and the user is
// told.
void CKelvaro_SetupDlg::OnCalibrationStatus(const std::string& text) {
    int at = -1;
    const std::string value = GetReplyField(text, "A04:", 0, &at);
    const double reading = std::strtod(value.c_str(), nullptr);
    const double actual = std::strtod(g_ActualHumidity.c_str(), nullptr);
    std::string factor;
    // The lower bound also prevents a division by zero, and text that is no number reads as 0 and
    // fails here too.
    if (at >= 0 && reading > 0 && reading <= 170) {
        char buf[64];
        // The factor is a percentage cut to five characters: an actual value of 60 and a reading
        // of 48 give 125.000000, sent as "125.0".
        std::snprintf(buf, sizeof buf, "%f", actual * 100 / reading);
        factor = std::string(buf).substr(0, 5);
        // With four digits before the point the cut would end in a bare point: 60 against 4 gives
        // "1500.", which becomes "01500" with the same value and length.
        if (factor.size() == 5 && factor[4] == '.')
            factor = "0" + factor.substr(0, 4);
        // A factor of six digits or more does not fit the field: cut, it would be another number.
        if (actual * 100 / reading >= 100000)
            factor.clear();
    }
    if (factor.empty()) {
        // Emptied so that the place-holder behind the status query is not sent.
        g_Batch.ClearCommands();
        g_Batch.NoteFailure();
        plat::MessageBox(
            this,
            "Calibration Actual Humidity error.\nPlease check the Humidity hardware is connected "
            "correctly.",
            "Error", plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    g_Batch.RemoveAfterHead(); // the place-holder
    // The factor takes the place-holder's position as the next command; for the example of 125 the
    // text after the setup code is "#AIN3:125.0,0.000,0.000#".
    g_Batch.Append({CMD_CALIBRATION_FACTOR, CSetupCodes::SetupCode() + "#AIN3:" + factor + ",0.000,0.000#"});
}

// Brings the wizard's copy of the identity up to date after an accepted change. The new values are
// taken from the command that was sent, looked up by its id, and not from the reply.
void CKelvaro_SetupDlg::UpdateCurrentDevice(int headId) {
    std::string sent;
    if (headId == CMD_SET_STATION && g_LastCommandMap.Get(headId, sent)) {
        const std::string id = SixCharactersAfter(sent, "#ST:");
        // An empty result leaves the known id in place.
        if (!id.empty())
            g_CurrentDevice.deviceId = id;
    } else if (headId == CMD_SET_PASSWORDS && g_LastCommandMap.Get(headId, sent)) {
        const std::string enquiry = SixCharactersAfter(sent, "#PS:");
        // The second password starts 7 characters behind the mark, after the six of the first and
        // one separator.
        const std::string setup = SixCharactersAfter(sent, "#PS:", 7);
        // Both are taken or neither, so the copy cannot end up with one new and one old password.
        if (!enquiry.empty() && !setup.empty()) {
            g_CurrentDevice.enquiryPassword = enquiry;
            g_CurrentDevice.setupPassword = setup;
        }
    }
}
