/*
 * Builds the wizard window and moves it between the address book, the Wi-Fi page and the device
 * pages over one serial link. Pages ask for work through WM_SETUP_REQUEST, which OnSetupRequest
 * sorts by code; calls towards the pages mostly go through the functions in m_hooks, which may be
 * empty and are tested first. ConnectPort and OnTabSelChange put a command's id into
 * g_CurrentCommandId and the command record before its text goes out. m_deviceId ties the rest
 * together: it is the connected logger's key in g_AddressBook, and while it is empty the wizard
 * does not leave the address book.
 */
#include "setup/kelmar/CKelvaro_SetupDlg.h"

#include "platform/net/LocalAddresses.h"
#include "platform/system/System.h"
#include "platform/ui/AboutBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CDataLog.h"
#include "setup/common/CMyTableCtrl.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ModulePacket.h"
#include "setup/common/SetupMessages.h"
#include "setup/kelmar/CAddressBook.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarGlobals.h"
#include "setup/kelmar/KelmarText.h"
#include "setup/kelmar/pages/CEthernetSetting.h"
#include "setup/kelmar/pages/CKelvaroSetup.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

const char* const TitleAddressBook = " Setup  >  Address Book";
const char* const TitleNetwork = " Setup  >  Network ";

} // namespace

using kelmar_text::SixAfter;

CKelvaro_SetupDlg::CKelvaro_SetupDlg(QWidget* parent)
    : plat::Dialog(parent), m_clock([] { return std::time(nullptr); }) {
    setWindowTitle(QStringLiteral("Kelmar_Setup"));
    CreateControls();
    m_addressBook = new CAddressBook(this, this);
    m_wifiPage = new CEthernetSetting(this, this);
    m_devicePages = new CKelvaroSetup(this, this);
    m_dataLog = m_devicePages->DataLog();
    m_devicePages->RegisterHooks(m_hooks);
    // These three are assigned after RegisterHooks has received m_hooks, so the Wi-Fi page's
    // functions are the ones that stand when the constructor ends.
    m_hooks.parseModuleReply = [this](int id, const std::string& reply) {
        return m_wifiPage->ParseModuleReply(id, reply);
    };
    m_hooks.clearWifiPage = [this] { m_wifiPage->ClearPage(); };
    m_hooks.resetWifiModeControls = [this] { m_wifiPage->ShowCommandModeReached(); };
    // The pages stay hidden until OnInitDialog has created and placed them.
    for (plat::Dialog* page : std::initializer_list<plat::Dialog*>{m_addressBook, m_wifiPage, m_devicePages})
        page->hide();

    OnMessage(WM_SETUP_REQUEST, [this](plat::WPARAM code, plat::LPARAM text) {
        return OnSetupRequest(static_cast<int>(code), MessageText(text));
    });
    OnMessage(WM_TRANSPORT_NOTIFY, [this](plat::WPARAM code, plat::LPARAM text) {
        return OnTransportNotify(static_cast<int>(code), MessageText(text));
    });
    OnMessage(WM_TRANSPORT_NOTIFY_POST, [this](plat::WPARAM code, plat::LPARAM text) {
        return OnTransportNotifyPost(static_cast<int>(code), MessageText(text));
    });
    OnCommand(IDC_STOP, [this] { OnBnClickedStop(); });
    OnCommand(IDC_NEXT, [this] { OnBnClickedNext(); });
    OnCommand(IDC_BACK, [this] { OnBnClickedBack(); });
    OnCommand(plat::IDOK, [] {});
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
    OnCommand(IDC_BUTTON2, [] {});
    OnCommand(IDC_BUTTON3, [] {});
    OnCommand(IDC_CHECK, [this] { OnHiddenCheck(); });
    OnCommand(IDC_CLEAR, [this] { OnHiddenClear(); });
    OnCommand(IDC_BATCH, [] {});
    OnCommand(IDC_EXIT, [this] { EndDialog(plat::IDOK); });
    OnCommand(IDC_VER, [this] {
        if (m_deviceId.empty())
            return;
        if (!MayStart(CMD_VERSION)) {
            plat::MessageBox(this, "Command Running...");
            return;
        }
        SendNext(CMD_VERSION, CSetupCodes::EnquiryCode() + "#VAR#");
        if (m_hooks.showFirstTab)
            m_hooks.showFirstTab();
    });
    OnCommand(IDC_STATUS, [this] {
        if (!m_deviceId.empty() && !MayStart(CMD_STATUS))
            plat::MessageBox(this, "Command Running...");
        else if (!m_deviceId.empty())
            SendNext(CMD_STATUS, CSetupCodes::EnquiryCode() + "#STATUS#");
    });
    // The reset goes out only while Ctrl is held, and under the setup code where Ver and Status
    // use the enquiry code. A plain click only tells the user about the key.
    OnCommand(IDC_INIT, [this] {
        if (m_deviceId.empty())
            return;
        if (QApplication::keyboardModifiers() & Qt::ControlModifier)
            SendNext(CMD_RESET, CSetupCodes::SetupCode() + "#RESET#");
        else
            plat::MessageBox(this, "Press <Ctrl> Key + Init");
    });
    m_comm.Port().SetOnComm([this] { OnCommEvent(); });
    m_socket.SetOwner(this);
    m_configSocket.SetOwner(this);
}

CKelvaro_SetupDlg::~CKelvaro_SetupDlg() {
    ClosePort();
    // The callback captures this window, so it is removed before the port is closed; an event
    // raised by Close then finds no handler.
    m_comm.Port().SetOnComm(nullptr);
    m_comm.Port().Close();
}

void CKelvaro_SetupDlg::CreateControls() {
    const QRect frame = plat::DialogUnitsToPixels(font(), 0, 0, 575, 390);
    resize(frame.size());
    const int w = frame.width(), h = frame.height();
    // The floating divisor matters: a window 512 pixels wide gives 0.5, where an integer division
    // would give 0.
    g_DisplayScale = w / 1024.0;
    m_fit.SetFullSize(frame.size());

    AddControl(IDC_TITLE, new QLabel, QRect(10, 6, w - 20, 24));
    // The bottom row is laid out from the bar's width, w / 3. With w = 900 the bar covers 10 to
    // 310, Stop 320 to 400, the picture 410 to 432, and the result line starts at 440. A change to
    // the bar's width has to be made in all four rectangles.
    AddControl(IDC_PROGRESS, new QProgressBar, QRect(10, h - 36, w / 3, 22));
    ItemAs<QProgressBar>(IDC_PROGRESS)->setRange(0, 100);
    AddControl(IDC_STOP, new QPushButton(QStringLiteral("Stop")), QRect(20 + w / 3, h - 38, 80, 26));
    AddControl(IDC_RESULT_PICTURE, new QLabel, QRect(110 + w / 3, h - 36, 22, 22));
    AddControl(IDC_RESULT_LINE, new QLabel(QStringLiteral("Print info")),
               QRect(140 + w / 3, h - 36, 260, 22));
    AddControl(IDC_VERSION, new QLabel(QStringLiteral("Version 1.0.4")), QRect(w - 330, h - 36, 100, 22));
    AddControl(IDC_BACK, new QPushButton(QStringLiteral("Back")), QRect(w - 210, h - 38, 90, 28));
    AddControl(IDC_NEXT, new QPushButton(QStringLiteral("Next")), QRect(w - 110, h - 38, 90, 28));

    // Held: created hidden, nothing shows them.
    AddControl(IDC_MAIN_DEVICE_ID, new QLineEdit);
    AddControl(IDC_MAIN_MODEL, new QLineEdit);
    AddControl(IDC_MAIN_CONNECTION, new QLineEdit);
    const std::pair<int, const char*> buttons[] = {
        {IDC_CHECK, "   Check"}, {IDC_BUTTON2, "#2"},        {IDC_BUTTON3, "#3"},
        {IDC_VER, "Ver"},        {IDC_STATUS, "    Status"}, {IDC_CLEAR, "   Clear"},
        {IDC_BATCH, "   Batch"}, {IDC_INIT, "Init"},         {IDC_EXIT, ""}};
    for (const auto& [id, text] : buttons)
        AddControl(id, new plat::ImageButton(QString::fromLatin1(text)));
    m_tab = AddControl(IDC_MAIN_TAB, new CMyTableCtrl);
    m_tab->onSelChange = [this] { OnTabSelChange(); };
    AddControl(IDC_LOCAL_IP, new QLabel(QStringLiteral("Kelvaro_Setup")));
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    for (int id : {IDC_MAIN_DEVICE_ID, IDC_MAIN_MODEL, IDC_MAIN_CONNECTION, IDC_CHECK, IDC_BUTTON2,
                   IDC_BUTTON3, IDC_VER, IDC_STATUS, IDC_CLEAR, IDC_BATCH, IDC_INIT, IDC_EXIT, IDC_MAIN_TAB,
                   IDC_LOCAL_IP, plat::IDOK, plat::IDCANCEL})
        ShowItem(id, false);
}

void CKelvaro_SetupDlg::FitToScreen(const QRect& area) {
    m_fit.Fit(area);
}

void CKelvaro_SetupDlg::OnFrameOffScreen(const QRect& area) {
    // The window manager's frame is known only now: the scroll bars take what no longer fits.
    FitToScreen(area);
}

// Resets the wizard's state and lays the three pages over the same area, with only the address
// book visible. The fit to the screen comes first because the page area below depends on its
// scroll offset.
bool CKelvaro_SetupDlg::OnInitDialog() {
    // Fitted to the screen the window opens on, which is known only now.
    if (const QScreen* screen = plat::OwnerScreen(this)) {
        g_ScreenDpi = static_cast<int>(screen->logicalDotsPerInch());
        FitToScreen(screen->availableGeometry());
    }
    m_stop = 0;
    setWindowTitle(QStringLiteral("KelmarTool"));
    // Loaded before the pages are created, because the codes are put in front of commands such as
    // #VAR# and #RESET#.
    CSetupCodes::Load(plat::JoinPath(plat::GetExeFolder(), "KelmarTool.ini"));
    m_connecting = 0;
    m_restartPending = 0;
    ShowProgressControls(false);
    ShowTitle(TitleAddressBook);

    // The page area is the full window less 34 pixels for the title and 46 for the button row: a
    // height of 700 leaves 620, starting at y = 34. It is taken from the size before fitting, so
    // pages keep their full size on a small screen, and is shifted back by the scroll offset to
    // stay in line with the other controls.
    const QRect client =
        QRect(QPoint(0, 0), m_fit.FullSize()).adjusted(0, 34, 0, -46).translated(-m_fit.Offset());
    for (plat::Dialog* page :
         std::initializer_list<plat::Dialog*>{m_addressBook, m_wifiPage, m_devicePages}) {
        page->Create(this);
        page->setGeometry(client);
    }
    m_addressBook->show();
    m_wifiPage->hide();
    m_devicePages->hide();
    ShowItem(IDC_MAIN_TAB, false);

    m_tickCount = 0;
    SetItemText(IDC_RESULT_LINE, "");
    ShowItem(IDC_RESULT_PICTURE, false);
    const std::vector<std::string> addresses = plat::LocalIPv4Addresses();
    // The last address found is the one shown. The test for an empty list is needed because back()
    // on an empty vector is undefined.
    SetItemText(IDC_LOCAL_IP, "Local IP : " + (addresses.empty() ? std::string() : addresses.back()));
    g_SelectedDeviceId.clear();
    EnableItem(IDC_BACK, false);
    return true;
}

// The window closes only from the address book step. In steps 1 and 2 the request is dropped, and
// the user gets back to step 0 through Next.
void CKelvaro_SetupDlg::OnClose() {
    if (m_wizardStep == 1 || m_wizardStep == 2)
        return;
    EndDialog(plat::IDOK);
}

void CKelvaro_SetupDlg::OnSysCommand(unsigned id) {
    if (id != IDM_ABOUTBOX)
        return;
    plat::AboutBox about("About KelmarTool", "KelmarTool Version 1.0.4", this);
    about.DoModal();
}

void CKelvaro_SetupDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (plat::WindowMenuEntryChosen(this, event->globalPos(), "&About KelmarTool..."))
        OnSysCommand(IDM_ABOUTBOX);
}

void CKelvaro_SetupDlg::ShowProgressControls(bool show) {
    ShowItem(IDC_PROGRESS, show);
    ShowItem(IDC_STOP, show);
}

void CKelvaro_SetupDlg::SetResultPicture(bool success) {
    // Kept beside the picture so that ResultShowsSuccess can answer without looking at the label,
    // and is right even when the label is not there.
    m_resultSuccess = success;
    if (auto* picture = ItemAs<QLabel>(IDC_RESULT_PICTURE))
        picture->setPixmap(CDevicePage::LampPixmap(success));
}

void CKelvaro_SetupDlg::EnableHiddenButtons(bool on) {
    for (int id : {IDC_STATUS, IDC_VER, IDC_BATCH, IDC_INIT})
        EnableItem(id, on);
}

// Sets the three members and their hidden fields together so they cannot drift apart. Three empty
// strings mean that no logger is connected, which is how DisconnectPort calls it; Next, Back, Ver,
// Status and Init all test m_deviceId for that.
void CKelvaro_SetupDlg::SetConnectedLogger(const std::string& deviceId, const std::string& model,
                                           const std::string& connection) {
    m_deviceId = deviceId;
    m_modelName = model;
    m_connection = connection;
    SetItemText(IDC_MAIN_DEVICE_ID, deviceId);
    SetItemText(IDC_MAIN_MODEL, model);
    SetItemText(IDC_MAIN_CONNECTION, connection);
}

void CKelvaro_SetupDlg::RefreshBook() {
    m_addressBook->RefreshDeviceList();
}

void CKelvaro_SetupDlg::TellPagesDeviceId(const std::string& deviceId) {
    // Calling an empty std::function throws std::bad_function_call, hence the test here and before
    // the other hooks.
    if (m_hooks.setDeviceId)
        m_hooks.setDeviceId(deviceId);
}

int CKelvaro_SetupDlg::CurrentTab() const {
    // Without a hook the first tab, 0, is reported.
    return m_hooks.currentTab ? m_hooks.currentTab() : 0;
}

void CKelvaro_SetupDlg::PageReply(int id, const std::string& text) {
    if (m_hooks.pageContainer)
        m_hooks.pageContainer->SendMessage(WM_PAGE_REPLY, static_cast<plat::WPARAM>(id), TextParam(text));
}

void CKelvaro_SetupDlg::RecordReply(int id, const std::string& text) {
    if (m_hooks.recordPage)
        m_hooks.recordPage->SendMessage(WM_RECORD_REPLY, static_cast<plat::WPARAM>(id), TextParam(text));
}

// ---------------------------------------------------------------- requests

plat::LRESULT CKelvaro_SetupDlg::OnSetupRequest(int code, const std::string& text) {
    // Only code 4 can return 1. The other codes return 0 whatever they did, so their senders
    // cannot read 0 as a failure.
    switch (code) {
    case 0: {
        if (text.empty())
            break;
        g_SelectedDeviceId = text;
        auto it = g_AddressBook.find(text);
        // An ID that is not in the book still becomes the selection, but the fields and the model
        // name keep what they held.
        if (it != g_AddressBook.end()) {
            SetItemText(IDC_MAIN_DEVICE_ID, it->second.Device_ID);
            SetItemText(IDC_MAIN_MODEL, it->second.Device_Type);
            m_modelName = it->second.Device_Type;
            if (m_hooks.setModelName)
                m_hooks.setModelName(m_modelName);
        }
        break;
    }
    case 1:
    case 2:
    case 3:
        ConnectPort(code, text);
        break;
    // The request carries only the command's text; its id is read from g_CurrentCommandId. When
    // the command is refused, that global goes back to the id in the command record, which belongs
    // to the command still waiting.
    case 4:
        // One command at a time: a second one would take the first one's reply, or lose its own.
        if (!MayStart(g_CurrentCommandId)) {
            g_CurrentCommandId = m_comm.Record().m_currentId; // the reply awaited keeps its reader
            plat::MessageBox(this, "Command Running...");
            return 0;
        }
        // The batch worker and the record page learn whether their command went out.
        return SendDeviceCommand(text) ? 1 : 0;
    case 5:
        // Only the selected entry's fields are emptied. m_deviceId is not touched, so this request
        // does not end a connection.
        if (text == g_SelectedDeviceId) {
            SetItemText(IDC_MAIN_DEVICE_ID, "");
            SetItemText(IDC_MAIN_MODEL, "");
            SetItemText(IDC_MAIN_CONNECTION, "");
            m_modelName.clear();
        }
        break;
    case 6:
        DisconnectPort(text);
        EnableItem(IDC_BATCH, false);
        EnableItem(IDC_INIT, false);
        break;
    case 8: {
        // A confirmed station-ID row of a batch: the connected logger's entry takes the ID.
        const std::string newId = SixAfter(text, "#ST:");
        auto it = g_AddressBook.find(m_deviceId);
        if (!newId.empty() && it != g_AddressBook.end()) {
            // Only the record's Device_ID changes. The map key and m_deviceId keep the earlier
            // value, so look-ups by m_deviceId go on finding this entry; setting m_deviceId to the
            // new ID here would break them.
            it->second.Device_ID = newId;
            RefreshBook();
            SetItemText(IDC_MAIN_DEVICE_ID, newId);
        }
        break;
    }
    case 9: {
        const std::string enquiry = SixAfter(text, "#PS:");
        const std::string setup = SixAfter(text, "#PS:", 7);
        // Both passwords have to be present. If either comes back empty nothing is stored, so the
        // book never takes half a pair from this request.
        if (!enquiry.empty() && !setup.empty())
            StoreConnectedPasswords(enquiry, setup);
        break;
    }
    case 7:
        BroadcastModuleConfigs();
        break;
    case 11:
        SendRawCommand(text);
        break;
    case 12:
        // Shows the Wi-Fi page and its title without changing m_wizardStep, so Next and Back still
        // act for the step they were in.
        if (text == "0") {
            m_wifiPage->show();
            ShowTitle(" Setup  >  Setup Select  >  Setup WiFi");
        }
        break;
    default: // 10 belongs to the raw serial port that this tool never opens
        break;
    }
    return 0;
}

void CKelvaro_SetupDlg::BroadcastModuleConfigs() {
    for (auto& [key, module] : g_ModuleList) {
        if (module.workModeText != "TCP Client" && module.workModeText != "UDP Client")
            continue;
        NetDeviceRecord changed = module;
        // The text is derived from the number, not from the old text: a record reading "TCP
        // Client" with workModeNumber 0 becomes "UDP Client", and any other number gives "TCP
        // Client".
        changed.workModeText = changed.workModeNumber == 0 ? "UDP Client" : "TCP Client";
        // A record whose MAC is not six bytes would make a packet of another length.
        const std::string packet = BuildModuleConfigPacket(changed, CSetupCodes::ModuleKey());
        if (packet.size() == 80)
            m_configSocket.SendConfigBroadcast(packet);
        // The pause spaces the broadcasts and blocks the calling thread: twenty client-mode
        // modules take at least a second. Skipped modules cost no pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // `module` is a reference into g_ModuleList, so this updates the list itself, also when
        // the packet was not 80 bytes and was not sent.
        module = changed;
    }
}

// Opens the port and starts the first exchange with the logger. Codes 1, 2 and 3 all arrive here
// and are treated alike, so the code has no name. What was known of the previous link is dropped
// first, and a port still open goes through DisconnectPort, which also clears the connected
// logger.
void CKelvaro_SetupDlg::ConnectPort(int, const std::string& portText) {
    m_linkMode = -1;
    g_EnquiryCache.clear();
    if (m_comm.PortOpen())
        DisconnectPort("USB");
    // The number is what follows the first three characters: "COM7" gives 7. A text of three
    // characters or fewer, or one without digits there, gives 0 and is turned down by the test for
    // numbers below 1.
    const int number = portText.size() > 3 ? static_cast<int16_t>(std::atoi(portText.c_str() + 3)) : 0;
    plat::SerialPort& port = m_comm.Port();
    m_comm.SetOwner(this);
    // The tests run in this order and stop at the first failure, so a number below 1 never reaches
    // the port. If the port then has no error text of its own, the message names the port text
    // instead.
    if (number < 1 || !port.SetCommPort(number) || !port.Open()) {
        // Nothing is sent through a port that did not open.
        const std::string why =
            port.ErrorText().empty() ? portText + ": no such serial port" : port.ErrorText();
        plat::MessageBox(this, why, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    // 9600 baud, no parity, eight data bits, one stop bit.
    port.SetSettings("9600,n,8,1");
    port.SetRTSEnable(false);
    m_comm.SetFirstText("");
    m_comm.Record().m_transport = 3;
    m_comm.SetPortText(portText);
    if (m_comm.PortOpen()) {
        // The connecting flag and both ids are set before #TORTU# goes out, so they are already in
        // place when its reply comes in.
        m_connecting = 1;
        m_comm.Record().m_currentId = CMD_LINK_LOGGER;
        g_CurrentCommandId = CMD_LINK_LOGGER;
        SendRawCommand("#TORTU#");
    }
}

void CKelvaro_SetupDlg::DisconnectPort(const std::string& text) {
    std::string message;
    // Only "USB" closes the port and stops the reading. Any other text just clears the connected
    // logger and leaves the result line empty.
    if (text == "USB") {
        m_linkMode = -1;
        if (m_comm.PortOpen()) {
            m_comm.Port().Close();
            m_comm.Port().SetRTSEnable(true);
        }
        // Stops the read rounds and throws away a partly read reply, which would otherwise stand
        // in front of the first reply of the next connection.
        KillTimer(IDT_READ_ROUND);
        m_reading = false;
        m_readReply.clear();
        m_comm.Record().m_keepWaiting = 0;
        message = "Disconnect success";
    }
    // The look-up has to come before SetConnectedLogger, which empties m_deviceId; afterwards the
    // entry could not be found and would stay marked as linked. The list is refreshed once the
    // mark is gone.
    auto it = g_AddressBook.find(m_deviceId);
    if (it != g_AddressBook.end())
        it->second.m_usbLink = 0;
    RefreshBook();
    SetConnectedLogger("", "", "");
    SetItemText(IDC_RESULT_LINE, message);
    ShowProgressControls(false);
    SetResultPicture(false);
}

// Moves the wizard on from its current step. Step 0 goes to 1 only with a connected logger and
// sends #TOWIF#. Step 1 sends #TORTU# and stays at 1 here, with m_restartPending set to mark the
// switch under way. Any other step returns to the address book and disconnects.
void CKelvaro_SetupDlg::OnBnClickedNext() {
    switch (m_wizardStep) {
    case 0:
        if (m_deviceId.empty()) {
            plat::MessageBox(this, "Please connect device first!");
            return;
        }
        m_wizardStep = 1;
        // The page is cleared before it is shown, so values read from an earlier module do not
        // appear.
        if (m_hooks.clearWifiPage)
            m_hooks.clearWifiPage();
        m_wifiPage->show();
        m_addressBook->hide();
        ShowTitle(TitleNetwork);
        SetItemText(IDC_NEXT, "Next");
        SendNext(CMD_LINK_MODULE, "#TOWIF#");
        EnableItem(IDC_BACK, false);
        break;
    case 1:
        if (m_hooks.setModelName)
            m_hooks.setModelName(m_modelName);
        TellPagesDeviceId(m_deviceId);
        // Set before the command goes out, so that the flag is up by the time the reply is
        // handled.
        m_restartPending = 1;
        SendNext(CMD_LINK_LOGGER, "#TORTU#");
        break;
    default:
        ShowAddressBookStep();
        m_addressBook->OnBnClickedDisconnect();
        break;
    }
}

// Resets only the step and what is visible. The link is left alone, which is why Next disconnects
// separately after calling this.
void CKelvaro_SetupDlg::ShowAddressBookStep() {
    m_wizardStep = 0;
    m_addressBook->show();
    m_wifiPage->hide();
    m_devicePages->hide();
    ShowTitle(TitleAddressBook);
    SetItemText(IDC_NEXT, "Next");
    EnableItem(IDC_BACK, false);
}

// The only way back is from step 2 to step 1. It repeats the switch that Next makes from step 0,
// clearing the page and sending #TOWIF#, and then disables Back because step 1 has nowhere to go
// back to.
void CKelvaro_SetupDlg::OnBnClickedBack() {
    if (m_wizardStep != 2)
        return;
    if (m_deviceId.empty()) {
        plat::MessageBox(this, "Please connect device first!");
        return;
    }
    m_wizardStep = 1;
    m_devicePages->hide();
    if (m_hooks.clearWifiPage)
        m_hooks.clearWifiPage();
    m_wifiPage->show();
    ShowTitle(TitleNetwork);
    SetItemText(IDC_NEXT, "Next>");
    SendNext(CMD_LINK_MODULE, "#TOWIF#");
    EnableItem(IDC_BACK, false);
}

plat::LRESULT CKelvaro_SetupDlg::OnTransportNotify(int code, const std::string& text) {
    // Codes 1 and 2 carry a reply and are passed on as its transport. For the others the code is
    // not the transport: 3, 4 and 5 show the result for transport 2, code 6 for 3 and code 7 for
    // 1.
    switch (code) {
    case 1:
    case 2:
        EnableItem(IDC_MAIN_TAB, true);
        DispatchReply(code, text);
        break;
    case 3:
        RefreshBook();
        ShowCommandResult(2);
        break;
    case 4:
        // The marks are cleared on all entries before the refresh, so the list is rebuilt from the
        // new state.
        for (auto& [key, record] : g_AddressBook)
            record.m_networkAnswer = 0;
        RefreshBook();
        ShowCommandResult(2);
        break;
    case 5:
        ShowCommandResult(2);
        break;
    case 6:
        ShowCommandResult(3);
        break;
    case 7:
        ShowCommandResult(1);
        break;
    default:
        break;
    }
    return 0;
}

plat::LRESULT CKelvaro_SetupDlg::OnTransportNotifyPost(int code, const std::string& text) {
    // A posted message is handled after this call has returned, when the caller's string may be
    // gone, so the text is first copied into a member.
    m_notifyText = text;
    PostMessage(WM_TRANSPORT_NOTIFY, static_cast<plat::WPARAM>(code), TextParam(m_notifyText));
    return 0;
}

void CKelvaro_SetupDlg::OnTabSelChange() {
    const int tab = m_tab->GetCurSel();
    // Without a model name only the first tab may be selected. A choice of another tab is put back
    // to 0, and nothing is sent.
    if (m_modelName.empty()) {
        if (tab != 0)
            m_tab->SetCurSel(0);
        return;
    }
    const int id = tab == 2 ? CMD_LINK_MODULE : CMD_LINK_LOGGER;
    // This writes straight to the port instead of going through SendNext, so it sets both ids and
    // starts the progress display itself. Tab 2 addresses the module with #TOWIF#; tabs 1, 3 and 4
    // go to the logger with #TORTU#.
    if (tab >= 1 && tab <= 4 && m_comm.PortOpen()) {
        g_CurrentCommandId = id;
        m_comm.Record().m_currentId = id;
        StartCommandProgress();
        m_comm.Port().Output(tab == 2 ? "#TOWIF#" : "#TORTU#");
    }
    for (int i = 0; i < m_tab->GetItemCount(); ++i)
        m_tab->SetItemImage(i, i == tab ? 1 : 0);
}

void CKelvaro_SetupDlg::OnHiddenCheck() {
    // The hidden tab control holds no tabs, so neither case is reached from the window.
    const int tab = m_tab->GetCurSel();
    if (tab == 1 && m_hooks.enquireCurrentPage) {
        m_hooks.enquireCurrentPage();
    } else if (tab == 2) {
        // Each pair is a command id and its text. The queue is filled before +++ is sent, so the
        // reads that follow are waiting when its reply arrives.
        g_WifiReadQueue = {{6009, "AT+WMODE\r\n"}, {6013, "AT+WMODE\r\n"}, {6016, "AT+WSSSID\r\n"},
                           {6018, "AT+WSKEY\r\n"}, {6020, "AT+WANN\r\n"},  {6023, "AT+NETP\r\n"},
                           {6025, "AT+TCPTO\r\n"}};
        SendNext(6010, "+++");
    }
}

void CKelvaro_SetupDlg::OnHiddenClear() {
    // A pointer avoids copying the hook. It stays null for tab 5, which clears the log directly,
    // and for tabs without a case, so the last test checks the pointer first and then whether the
    // hook is set.
    const std::function<void()>* clear = nullptr;
    switch (m_tab->GetCurSel()) {
    case 1:
        clear = &m_hooks.clearCurrentDevicePage;
        break;
    case 2:
        clear = &m_hooks.clearWifiPage;
        break;
    case 3:
        clear = &m_hooks.clearBatchList;
        break;
    case 4:
        clear = &m_hooks.clearRecordPage;
        break;
    case 5:
        m_dataLog->ClearLogs();
        break;
    default:
        break;
    }
    if (clear && *clear)
        (*clear)();
}
