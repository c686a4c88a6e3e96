#include "setup/kelmar/CKelvaro_SetupDlg.h"

#include "platform/net/LocalAddresses.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CDataLog.h"
#include "setup/common/CMyTableCtrl.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupMessages.h"
#include "setup/kelmar/CAddressBook.h"
#include "setup/kelmar/CEmptyPage.h"
#include "setup/kelmar/CKelmarAboutDlg.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarGlobals.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
constexpr int WorkModeRetryLimit = 5;

const char* const TitleAddressBook = " Setup  >  Address Book";
const char* const TitleNetwork = " Setup  >  Network ";

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

bool InRange(int id, int low, int high) {
    return id >= low && id <= high;
}

QPixmap ResultPixmap(bool success) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(success ? QColor(0, 170, 0) : QColor(200, 40, 40));
    painter.drawEllipse(2, 2, 16, 16);
    return pixmap;
}

// The n characters after `key` in `text`; empty when the key is missing or fewer follow.
std::string SixAfter(const std::string& text, const std::string& key, std::size_t skip = 0) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t from = at + key.size() + skip;
    if (from + 6 > text.size())
        return std::string();
    const std::string six = text.substr(from, 6);
    return six.find_first_of("#;,") == std::string::npos ? six : std::string();
}

int WorkModeRetries = 0;
} // namespace

CKelvaro_SetupDlg::CKelvaro_SetupDlg(QWidget* parent)
    : plat::Dialog(parent), m_clock([] { return std::time(nullptr); }) {
    setWindowTitle(QStringLiteral("Kelmar_Setup"));
    CreateControls();
    m_addressBook = new CAddressBook(this, this);
    m_wifiPage = new CEmptyPage(this);
    m_devicePages = new CEmptyPage(this);
    m_dataLog = new CDataLog(m_devicePages);
    m_dataLog->hide();
    for (plat::Dialog* page : {static_cast<plat::Dialog*>(m_addressBook), m_wifiPage, m_devicePages})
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
        SendNext(CMD_VERSION, CSetupCodes::EnquiryCode() + "#VAR#");
        if (m_hooks.showFirstTab)
            m_hooks.showFirstTab();
    });
    OnCommand(IDC_STATUS, [this] {
        if (!m_deviceId.empty())
            SendNext(CMD_STATUS, CSetupCodes::EnquiryCode() + "#STATUS#");
    });
    OnCommand(IDC_INIT, [this] {
        if (m_deviceId.empty())
            return;
        if (QApplication::keyboardModifiers() & Qt::ControlModifier)
            SendNext(CMD_RESET, CSetupCodes::SetupCode() + "#RESET#");
        else
            plat::MessageBox(this, "Press <Ctrl> Key + Init");
    });
    m_comm.Port().SetOnComm([this] { OnCommEvent(); });
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        g_ScreenDpi = static_cast<int>(screen->logicalDotsPerInch());
        FitToScreen(screen->availableGeometry().size());
    }
}

CKelvaro_SetupDlg::~CKelvaro_SetupDlg() {
    ClosePort();
    m_comm.Port().SetOnComm(nullptr);
    m_comm.Port().Close();
}

void CKelvaro_SetupDlg::CreateControls() {
    const QRect frame = plat::DialogUnitsToPixels(font(), 0, 0, 575, 390);
    resize(frame.size());
    const int w = frame.width(), h = frame.height();
    g_DisplayScale = w / 1024.0;
    m_fullSize = frame.size();

    AddControl(IDC_TITLE, new QLabel, QRect(10, 6, w - 20, 24));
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

void CKelvaro_SetupDlg::FitToScreen(const QSize& available) {
    if (m_fullSize.width() <= available.width() && m_fullSize.height() <= available.height())
        return;
    move(0, 0);
    resize(m_fullSize.boundedTo(available));
    // Twenty steps over the part that does not fit, one per line, five per page.
    for (QScrollBar** bar : {&m_vScroll, &m_hScroll}) {
        if (!*bar) {
            *bar = new QScrollBar(bar == &m_vScroll ? Qt::Vertical : Qt::Horizontal, this);
            (*bar)->setRange(0, 20);
            (*bar)->setSingleStep(1);
            (*bar)->setPageStep(5);
            connect(*bar, &QScrollBar::valueChanged, this, [this] { ScrollClientArea(); });
        }
        (*bar)->show();
        (*bar)->raise();
    }
    const int thick = m_vScroll->sizeHint().width();
    m_vScroll->setGeometry(width() - thick, 0, thick, height() - thick);
    m_hScroll->setGeometry(0, height() - thick, width() - thick, thick);
    ScrollClientArea();
}

QPoint CKelvaro_SetupDlg::ScrollStep() const {
    return QPoint(std::max(0, m_fullSize.width() - width()) / 20,
                  std::max(0, m_fullSize.height() - height()) / 20);
}

void CKelvaro_SetupDlg::ScrollClientArea() {
    const QPoint step = ScrollStep();
    const QPoint offset(m_hScroll ? m_hScroll->value() * step.x() : 0,
                        m_vScroll ? m_vScroll->value() * step.y() : 0);
    const QPoint delta = m_scrollOffset - offset;
    if (delta.isNull())
        return;
    m_scrollOffset = offset;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != m_vScroll && child != m_hScroll)
            child->move(child->pos() + delta);
}

bool CKelvaro_SetupDlg::OnInitDialog() {
    m_stop = 0;
    setWindowTitle(QStringLiteral("KelmarTool"));
    CSetupCodes::Load(plat::JoinPath(plat::GetExeFolder(), "KelmarTool.ini"));
    m_connecting = 0;
    m_restartPending = 0;
    ShowProgressControls(false);
    ShowTitle(TitleAddressBook);

    const QRect client = QRect(QPoint(0, 0), m_fullSize).adjusted(0, 34, 0, -46).translated(-m_scrollOffset);
    for (plat::Dialog* page : {static_cast<plat::Dialog*>(m_addressBook), m_wifiPage, m_devicePages}) {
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
    SetItemText(IDC_LOCAL_IP, "Local IP : " + (addresses.empty() ? std::string() : addresses.back()));
    g_SelectedDeviceId.clear();
    EnableItem(IDC_BACK, false);
    return true;
}

void CKelvaro_SetupDlg::OnClose() {
    if (m_wizardStep == 1 || m_wizardStep == 2)
        return;
    EndDialog(plat::IDOK);
}

void CKelvaro_SetupDlg::OnSysCommand(unsigned id) {
    if (id != IDM_ABOUTBOX)
        return;
    CKelmarAboutDlg about(this);
    about.DoModal();
}

void CKelvaro_SetupDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* about = menu.addAction(QStringLiteral("&About KelmarTool..."));
    if (menu.exec(event->globalPos()) == about)
        OnSysCommand(IDM_ABOUTBOX);
}

void CKelvaro_SetupDlg::ShowProgressControls(bool show) {
    ShowItem(IDC_PROGRESS, show);
    ShowItem(IDC_STOP, show);
}

void CKelvaro_SetupDlg::SetResultPicture(bool success) {
    m_resultSuccess = success;
    if (auto* picture = ItemAs<QLabel>(IDC_RESULT_PICTURE))
        picture->setPixmap(ResultPixmap(success));
}

void CKelvaro_SetupDlg::EnableHiddenButtons(bool on) {
    for (int id : {IDC_STATUS, IDC_VER, IDC_BATCH, IDC_INIT})
        EnableItem(id, on);
}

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
    if (m_hooks.setDeviceId)
        m_hooks.setDeviceId(deviceId);
}

int CKelvaro_SetupDlg::CurrentTab() const {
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
    switch (code) {
    case 0: {
        if (text.empty())
            break;
        g_SelectedDeviceId = text;
        auto it = g_AddressBook.find(text);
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
    case 4:
        SendDeviceCommand(text);
        break;
    case 5:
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
            it->second.Device_ID = newId;
            RefreshBook();
            SetItemText(IDC_MAIN_DEVICE_ID, newId);
        }
        break;
    }
    case 9: {
        const std::string enquiry = SixAfter(text, "#PS:");
        const std::string setup = SixAfter(text, "#PS:", 7);
        if (!enquiry.empty() && !setup.empty())
            StoreConnectedPasswords(enquiry, setup);
        break;
    }
    case 11:
        SendRawCommand(text);
        break;
    case 12:
        if (text == "0") {
            m_wifiPage->show();
            ShowTitle(" Setup  >  Setup Select  >  Setup WiFi");
        }
        break;
    default: // 7 and 10 belong to transports that this tool never opens
        break;
    }
    return 0;
}

void CKelvaro_SetupDlg::ConnectPort(int, const std::string& portText) {
    m_linkMode = -1;
    g_EnquiryCache.clear();
    if (m_comm.PortOpen())
        DisconnectPort("USB");
    const int number = portText.size() > 3 ? static_cast<int16_t>(std::atoi(portText.c_str() + 3)) : 0;
    plat::SerialPort& port = m_comm.Port();
    m_comm.SetOwner(this);
    if (number < 1 || !port.SetCommPort(number) || !port.Open()) {
        // Nothing is sent through a port that did not open.
        const std::string why =
            port.ErrorText().empty() ? portText + ": no such serial port" : port.ErrorText();
        plat::MessageBox(this, why, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    port.SetSettings("9600,n,8,1");
    port.SetRTSEnable(false);
    m_comm.SetFirstText("");
    m_comm.Record().m_transport = 3;
    m_comm.SetPortText(portText);
    if (m_comm.PortOpen()) {
        m_connecting = 1;
        m_comm.Record().m_currentId = CMD_LINK_LOGGER;
        g_CurrentCommandId = CMD_LINK_LOGGER;
        SendRawCommand("#TORTU#");
    }
}

void CKelvaro_SetupDlg::DisconnectPort(const std::string& text) {
    std::string message;
    if (text == "USB") {
        m_linkMode = -1;
        if (m_comm.PortOpen()) {
            m_comm.Port().Close();
            m_comm.Port().SetRTSEnable(true);
        }
        KillTimer(IDT_READ_ROUND);
        m_reading = false;
        m_readReply.clear();
        m_comm.Record().m_keepWaiting = 0;
        message = "Disconnect success";
    }
    auto it = g_AddressBook.find(m_deviceId);
    if (it != g_AddressBook.end())
        it->second.m_usbLink = 0;
    RefreshBook();
    SetConnectedLogger("", "", "");
    SetItemText(IDC_RESULT_LINE, message);
    ShowProgressControls(false);
    SetResultPicture(false);
}

void CKelvaro_SetupDlg::OnBnClickedNext() {
    switch (m_wizardStep) {
    case 0:
        if (m_deviceId.empty()) {
            plat::MessageBox(this, "Please connect device first!");
            return;
        }
        m_wizardStep = 1;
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
        m_restartPending = 1;
        SendNext(CMD_LINK_LOGGER, "#TORTU#");
        break;
    default:
        m_wizardStep = 0;
        m_addressBook->show();
        m_devicePages->hide();
        ShowTitle(TitleAddressBook);
        SetItemText(IDC_NEXT, "Next");
        EnableItem(IDC_BACK, false);
        m_addressBook->OnBnClickedDisconnect();
        break;
    }
}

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
    m_notifyText = text;
    PostMessage(WM_TRANSPORT_NOTIFY, static_cast<plat::WPARAM>(code), TextParam(m_notifyText));
    return 0;
}

void CKelvaro_SetupDlg::OnBnClickedStop() {
    m_stop = 1;
    g_WifiReadQueue.clear();
}

void CKelvaro_SetupDlg::OnTabSelChange() {
    const int tab = m_tab->GetCurSel();
    if (m_modelName.empty()) {
        if (tab != 0)
            m_tab->SetCurSel(0);
        return;
    }
    const int id = tab == 2 ? CMD_LINK_MODULE : CMD_LINK_LOGGER;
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
        g_WifiReadQueue = {{6009, "AT+WMODE\r\n"}, {6013, "AT+WMODE\r\n"}, {6016, "AT+WSSSID\r\n"},
                           {6018, "AT+WSKEY\r\n"}, {6020, "AT+WANN\r\n"},  {6023, "AT+NETP\r\n"},
                           {6025, "AT+TCPTO\r\n"}};
        SendNext(6010, "+++");
    }
}

void CKelvaro_SetupDlg::OnHiddenClear() {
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

// ---------------------------------------------------------------- the engine

void CKelvaro_SetupDlg::SendNext(int id, const std::string& text) {
    g_CurrentCommandId = id;
    m_comm.Record().m_currentId = id;
    SendDeviceCommand(text);
}

void CKelvaro_SetupDlg::SendDeviceCommand(const std::string& text) {
    if (!m_comm.PortOpen()) {
        plat::MessageBox(this, "Please connect usb first!");
        return;
    }
    if (g_AddressBook.find(m_deviceId) == g_AddressBook.end())
        return;
    const int id = g_CurrentCommandId;
    CommandRecord& record = m_comm.Record();
    record.m_transport = 3;
    record.m_currentId = id;
    record.m_lastCommand = text;
    // Awaited from now on: the progress waits for this command's own reply.
    record.m_keepWaiting = 1;
    record.m_resultCode = RESULT_NONE;
    StartCommandProgress();
    const bool written = m_comm.Port().Output(text);
    if (!KeepsChainCount(id))
        g_ChainedCommandCount = 0;
    if (IsRememberedCommand(id, text))
        g_LastCommandMap.Set(id, text);
    std::string shown;
    if (SentLogText(text, shown))
        LogSentCommand(shown);
    if (!written) {
        record.m_resultCode = RESULT_COMMUNICATION;
        record.m_keepWaiting = 0;
        if (id != CMD_BATCH)
            ShowCommandResult(3);
    }
}

void CKelvaro_SetupDlg::SendRawCommand(const std::string& text) {
    if (!m_comm.PortOpen()) {
        plat::MessageBox(this, "Please connect usb first!");
        return;
    }
    const int id = g_CurrentCommandId;
    if (!IsRawSendId(id))
        return;
    CommandRecord& record = m_comm.Record();
    record.m_transport = 3;
    record.m_currentId = id;
    record.m_lastCommand = text;
    record.m_resultCode = RESULT_NONE;
    StartCommandProgress();
    if (!m_comm.Port().Output(text)) {
        record.m_resultCode = RESULT_COMMUNICATION;
        ShowCommandResult(3);
    }
}

void CKelvaro_SetupDlg::StartCommandProgress() {
    if (g_CurrentCommandId == CMD_BATCH) {
        if (g_BatchProgressShown)
            return;
        g_BatchProgressShown = true;
    }
    m_stop = 0;
    m_tickCount = 0;
    ItemAs<QProgressBar>(IDC_PROGRESS)->setValue(0);
    ShowItem(IDC_PROGRESS, true);
    SetItemText(IDC_RESULT_LINE,
                g_CurrentCommandId == CMD_WIFI_RESTART ? "WiFi Reset ..." : "Command Progressing ...");
    SetResultPicture(false);
    ShowItem(IDC_RESULT_PICTURE, true);
    ShowItem(IDC_STOP, true);
    SetTimer(IDT_COMMAND_PROGRESS, 1000);
    ++g_ChainedCommandCount;
}

void CKelvaro_SetupDlg::ShowCommandResult(int transport) {
    ShowItem(IDC_PROGRESS, false);
    m_tickCount = 0;
    ShowItem(IDC_STOP, false);
    g_ChainedCommandCount = 0;
    std::string text;
    bool success = false;
    if (transport == 3) {
        CommandRecord& record = m_comm.Record();
        text = ResultText(record.m_resultCode, record.m_currentId);
        success = record.m_resultCode == RESULT_SUCCESS;
        record.m_keepWaiting = 0;
    }
    if (m_stop) {
        text = "Command Stop";
        success = false;
    }
    SetResultPicture(success);
    SetItemText(IDC_RESULT_LINE, text);
}

void CKelvaro_SetupDlg::OnTimer(unsigned id) {
    if (id == IDT_READ_ROUND) {
        ReadRound();
        return;
    }
    if (id != IDT_COMMAND_PROGRESS)
        return;
    CommandRecord& record = m_comm.Record();
    const bool batch = g_CurrentCommandId == CMD_BATCH;
    const bool ends =
        m_stop || (record.m_keepWaiting == 0 && g_ChainedCommandCount == 0) || m_tickCount >= 90;
    if (ends && !batch) {
        if (m_tickCount >= 90)
            record.m_resultCode = RESULT_TIME_OUT;
        KillTimer(IDT_COMMAND_PROGRESS);
        ShowCommandResult(3);
        return;
    }
    if (ends && batch) {
        if (m_tickCount >= 300)
            record.m_resultCode = RESULT_TIME_OUT;
        if (!g_BatchProgressShown) {
            KillTimer(IDT_COMMAND_PROGRESS);
            ShowCommandResult(3);
            return;
        }
    }
    const int limit = batch ? 300 : 90;
    ItemAs<QProgressBar>(IDC_PROGRESS)->setValue(m_tickCount * 100 / limit);
    SetItemText(IDC_STOP, "Stop " + std::to_string(limit - m_tickCount));
    ++m_tickCount;
}

int CKelvaro_SetupDlg::RoundMs() const {
    const int id = g_CurrentCommandId;
    return id == 6024 || id == CMD_WIFI_SCAN ? 400 : 200;
}

void CKelvaro_SetupDlg::OnCommEvent() {
    if (m_comm.Port().CommEvent() != plat::SerialPort::CommEventReceive)
        return;
    // Rounds under way take these bytes with their next read.
    if (m_reading)
        return;
    m_reading = true;
    m_readReply.clear();
    m_readElapsedMs = 0;
    SetTimer(IDT_READ_ROUND, static_cast<unsigned>(10 + RoundMs()));
}

void CKelvaro_SetupDlg::ReadRound() {
    KillTimer(IDT_READ_ROUND);
    if (!m_reading)
        return;
    const std::string piece = m_comm.Port().Input();
    m_readElapsedMs += RoundMs();
    bool more = !piece.empty();
    if (more) {
        m_readReply += piece;
        if (m_readReply.compare(0, 3, "#ST") == 0 && m_readReply.back() == '#')
            more = false;
    }
    // A reply that keeps coming is read to its end, but never past the command's time-out.
    const int limitMs = (g_CurrentCommandId == CMD_BATCH ? 300 : 90) * 1000;
    if (more && m_readElapsedMs < limitMs) {
        SetTimer(IDT_READ_ROUND, static_cast<unsigned>(RoundMs()));
        return;
    }
    m_reading = false;
    const std::string reply = std::move(m_readReply);
    m_readReply.clear();
    if (g_CurrentCommandId == CMD_WIFI_SCAN && Contains(reply, "AT+WSCAN"))
        return;
    if (reply.empty())
        return;
    DispatchReply(3, reply);
    EnableHiddenButtons(m_linkMode == 0);
}

void CKelvaro_SetupDlg::LogSentCommand(const std::string& text) {
    m_dataLog->PrependEntry(IDC_SEND_LOG, text, m_clock());
}

void CKelvaro_SetupDlg::LogReceivedReply(const std::string& text) {
    const std::string shown = text == "initialize succesed!" ? "Initialization Completed!"
                                                             : ReceivedLogText(text, g_CurrentCommandId);
    m_dataLog->PrependEntry(IDC_RECV_LOG, shown, m_clock());
}

// ---------------------------------------------------------------- the dispatcher

void CKelvaro_SetupDlg::DispatchReply(int transport, const std::string& text) {
    if (transport != 3)
        return; // the datagram and raw serial transports are never opened
    ++m_dispatched;
    const CommandRecord copy = m_comm.GetRecord();
    CommandRecord& record = m_comm.Record();
    const int id = copy.m_currentId;
    const int current = g_CurrentCommandId;

    if (id == CMD_LINK_LOGGER) {
        record.m_keepWaiting = 0;
        if (text == "OK:0") {
            record.m_resultCode = RESULT_SUCCESS;
            ShowCommandResult(3);
            m_linkMode = 0;
            if (m_connecting) {
                g_CurrentCommandId = CMD_FIRST_ENQUIRY;
                record.m_currentId = CMD_FIRST_ENQUIRY;
                SendRawCommand(CSetupCodes::EnquiryCode() + "#CHEACK1#\r\n");
            } else {
                record.m_keepWaiting = 1;
                if (m_restartPending)
                    SendNext(CMD_WIFI_RESTART, CSetupCodes::SetupCode() + "#RSTWIF#\r\n");
                else
                    SendNext(CMD_GROUP1, CSetupCodes::EnquiryCode() + "#CHEACK1#\r\n");
            }
            return;
        }
        m_linkMode = -1;
        record.m_resultCode = RESULT_FAIL;
        ShowCommandResult(3);
    } else if (id == CMD_LINK_MODULE) {
        record.m_keepWaiting = 0;
        if (text == "OK:1") {
            record.m_resultCode = RESULT_SUCCESS;
            ShowCommandResult(3);
            m_linkMode = 1;
            WorkModeRetries = 0;
            g_WifiReadQueue = {{6016, "AT+WSSSID\r\n"},
                               {6018, "AT+WSKEY\r\n"},
                               {6020, "AT+WANN\r\n"},
                               {6023, "AT+NETP\r\n"},
                               {6025, "AT+TCPTO\r\n"}};
            SendNext(CMD_WIFI_ESCAPE, "+++");
            return;
        }
        record.m_resultCode = RESULT_FAIL;
        ShowCommandResult(3);
        m_linkMode = -1;
    } else if (current == CMD_WIFI_RESTART) {
        m_restartPending = 0;
        LogReceivedReply(text);
        record.m_keepWaiting = 0;
        if (Contains(text, "Set success")) {
            record.m_resultCode = RESULT_SUCCESS;
            ShowCommandResult(3);
            m_wizardStep = 2;
            if (m_hooks.clearDevicePages)
                m_hooks.clearDevicePages();
            m_devicePages->show();
            m_wifiPage->hide();
            ShowTitle(" Setup  >  " + m_modelName);
            SetItemText(IDC_NEXT, "Finish");
            EnableItem(IDC_BACK, true);
            SendNext(CMD_LINK_LOGGER, "#TORTU#");
        } else {
            record.m_resultCode = RESULT_PASSWORD;
            ShowCommandResult(3);
            plat::MessageBox(this, "WiFi Reset fail!");
        }
        return;
    } else if (IsWifiCommandId(current)) {
        std::string reply = text;
        if (current == 6017 || current == 6019 || current == 6021 || current == 6024 || current == 6026) {
            g_WifiReplyBuffer += reply;
            if (!Contains(g_WifiReplyBuffer, "+ok"))
                return;
            reply = g_WifiReplyBuffer;
            g_WifiReplyBuffer.clear();
        }
        LogReceivedReply(reply);
        auto judge = [&] {
            const int parsed = m_hooks.parseModuleReply ? m_hooks.parseModuleReply(current, reply) : 0;
            record.m_resultCode = parsed == -1 && current != CMD_WIFI_FIRST ? RESULT_FAIL : RESULT_SUCCESS;
            record.m_keepWaiting = 0;
            ShowCommandResult(3);
        };
        if (current == CMD_WIFI_ESCAPE) {
            if (reply == "a") {
                SendNext(CMD_WIFI_ESCAPE, "a");
                return;
            }
            judge();
            WorkModeRetries = 0;
            SendNext(CMD_WIFI_WORK_MODE, "AT+WMODE=STA\r\n");
            return;
        }
        if (current == CMD_WIFI_WORK_MODE) {
            if (Contains(reply, "AT+WMODE=STA") && Contains(reply, "+ERR=-1")) {
                judge();
                // A module that keeps refusing is not asked for ever.
                if (++WorkModeRetries <= WorkModeRetryLimit) {
                    SendNext(CMD_WIFI_WORK_MODE, "AT+WMODE=STA\r\n");
                } else {
                    record.m_resultCode = RESULT_FAIL;
                    ShowCommandResult(3);
                    g_WifiReadQueue.clear();
                }
                return;
            }
            if (m_hooks.resetWifiModeControls)
                m_hooks.resetWifiModeControls();
        }
        judge();
        if (!g_WifiReadQueue.empty()) {
            const auto next = *g_WifiReadQueue.begin();
            g_WifiReadQueue.erase(g_WifiReadQueue.begin());
            SendNext(next.first, next.second);
        }
        return;
    }

    // The general path.
    const bool passwordError = text == "Password is error!";
    if (passwordError) {
        record.m_resultCode = RESULT_PASSWORD;
        record.m_keepWaiting = 0;
    } else {
        record.m_keepWaiting = 1;
    }
    if (m_connecting) {
        if (passwordError) {
            ShowCommandResult(3);
            return;
        }
        m_connecting = 0;
    }
    if (passwordError) {
        // The refusal stands: no handler turns it into another result, nothing is chained.
        g_ChainedCommandCount = 0;
        if (id == CMD_BATCH) {
            if (m_hooks.onBatchReply)
                m_hooks.onBatchReply(text);
        } else {
            ShowCommandResult(3);
        }
    } else if (id == CMD_RESET) {
        OnInitReply(text, id, transport);
    } else if (InRange(id, 10000, 10010) || id == CMD_GROUP0 || id == CMD_RELAY_STATUS ||
               id == CMD_SENSOR_GROUP3) {
        OnEnquiryReply(text, id, transport);
    } else if (id == CMD_STATUS || id == CMD_RECORD_QUERY || id == CMD_RECORD_RANGE) {
        OnRecordDataReply(text, id, transport);
    } else if (InRange(id, 11002, 11029) || InRange(id, 15031, 15034) || InRange(id, 16001, 16009)) {
        OnSetReply(text, id, transport);
    } else if (InRange(id, 12000, 12060) || InRange(id, 12080, 12083) || InRange(id, 13001, 13107) ||
               InRange(id, 14001, 14106) || InRange(id, 15000, 15024) || InRange(id, 19000, 19045) ||
               id == 19055 || InRange(id, 20031, 20038)) {
        OnSettingReply(text, id, transport);
    } else if (InRange(id, 19100, 19146)) {
        OnAlertTextReadReply(text, id, transport);
    } else if (id == CMD_ALERT_TEXT_SET) {
        OnAlertTextSetReply(text, id, transport);
    } else if (id == CMD_CALIBRATION || id == CMD_CALIBRATION_STATUS) {
        OnCalibrationReply(text, id, transport);
    } else if (id == CMD_BATCH) {
        OnBatchCommandReply(text, id, transport);
        if (m_hooks.onBatchReply)
            m_hooks.onBatchReply(text);
    } else {
        // Nobody reads this reply: nothing is left to wait for.
        record.m_keepWaiting = 0;
    }
    LogReceivedReply(ShortenStationFields(text));
}

void CKelvaro_SetupDlg::OnEnquiryReply(const std::string& text, int id, int transport) {
    CommandRecord& record = m_comm.Record();
    if (id == CMD_FIRST_ENQUIRY) {
        std::string deviceId, model, enquiry, setup;
        if (Contains(text, "#STC1:")) {
            const std::size_t colon = text.find(':');
            deviceId = text.substr(colon + 1, 6);
            if (deviceId.find_first_of(",;#") != std::string::npos)
                deviceId.clear();
            const std::size_t dc = text.find("DC:");
            if (dc == std::string::npos)
                model = "Kelmar-B";
            else if (dc + 3 < text.size() && text[dc + 3] != ';')
                model = text[dc + 3] == '0'   ? "Kelmar-A"
                        : text[dc + 3] == '1' ? "Kelmar-B"
                                              : std::string(1, text[dc + 3]);
            const std::size_t ps = text.find("PS:");
            if (ps != std::string::npos) {
                const std::size_t comma = text.find(',', ps + 3);
                if (comma != std::string::npos) {
                    enquiry = text.substr(ps + 3, comma - ps - 3);
                    const std::size_t semi = text.find(';', comma + 1);
                    if (semi != std::string::npos)
                        setup = text.substr(comma + 1, semi - comma - 1);
                }
            }
        }
        if (deviceId.empty() || model.empty())
            return;
        SetConnectedLogger(deviceId, model, transport == 3 ? "USB" : "");
        AddressBookRecord entry;
        entry.Device_ID = deviceId;
        entry.Device_Type = model;
        entry.Enquiry_PWD = enquiry;
        entry.Setup_PWD = setup;
        entry.Device_USBCom = record.m_portText;
        entry.m_usbLink = transport == 3 ? 1 : 0;
        g_AddressBook[deviceId] = entry;
        if (m_hooks.setModelName)
            m_hooks.setModelName(model);
        TellPagesDeviceId(deviceId);
        RefreshBook();
        m_addressBook->ShowEntry(deviceId, enquiry, setup, record.m_portText);
        record.m_resultCode = RESULT_SUCCESS;
        record.m_lastAnsweredId = CMD_FIRST_ENQUIRY;
        record.m_keepWaiting = 0;
        ShowCommandResult(3);
        g_ChainedCommandCount = 0;
        return;
    }

    PageReply(id, text);
    const int tab = CurrentTab();
    int nextId = 0;
    std::string word;
    if (id == CMD_GROUP1) {
        nextId = CMD_GROUP2, word = "#CHEACK2#";
    } else if (id == CMD_GROUP3 && tab == 3) {
        nextId = CMD_GROUP4, word = "#CHEACK4#";
    } else if (id == CMD_GROUP4 && tab == 2) {
        nextId = CMD_SENSOR_GROUP3, word = "#CHEACK3#";
    } else if ((id == CMD_GROUP4 || id == CMD_GROUP5) && Contains(text, "#STC5:")) {
        nextId = CMD_RELAY_STATUS, word = "#STATUS#";
    } else if (id == CMD_GROUP8) {
        nextId = CMD_GROUP8_AGAIN, word = "#CHEACK8#";
    }
    if (nextId) {
        record.m_keepWaiting = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SendNext(nextId, CSetupCodes::EnquiryCode() + word);
        return;
    }
    record.m_resultCode = RESULT_SUCCESS;
    record.m_lastAnsweredId = id;
    record.m_keepWaiting = 0;
    ShowCommandResult(3);
    g_ChainedCommandCount = 0;
}

void CKelvaro_SetupDlg::StoreConnectedId(const std::string& newId) {
    auto it = g_AddressBook.find(m_deviceId);
    if (newId == m_deviceId || it == g_AddressBook.end())
        return;
    AddressBookRecord moved = it->second;
    g_AddressBook.erase(it);
    moved.Device_ID = newId;
    moved.m_usbLink = 1;
    g_AddressBook[newId] = moved;
    m_deviceId = newId;
    SetItemText(IDC_MAIN_DEVICE_ID, newId);
    RefreshBook();
    TellPagesDeviceId(newId);
}

void CKelvaro_SetupDlg::StoreConnectedPasswords(const std::string& enquiry, const std::string& setup) {
    auto it = g_AddressBook.find(m_deviceId);
    if (it == g_AddressBook.end())
        return;
    it->second.Enquiry_PWD = enquiry;
    it->second.Setup_PWD = setup;
    RefreshBook();
    m_addressBook->SetItemText(IDC_BOOK_ENQUIRY_PWD, MaskedSecret(enquiry));
    m_addressBook->SetItemText(IDC_BOOK_SETUP_PWD, MaskedSecret(setup));
}

void CKelvaro_SetupDlg::OnSetReply(const std::string& text, int id, int) {
    CommandRecord& record = m_comm.Record();
    std::string sent;
    if (Contains(text, "Set success!")) {
        if (id == CMD_SET_STATION && g_LastCommandMap.Get(id, sent)) {
            const std::string newId = SixAfter(sent, "#ST:");
            if (!newId.empty())
                StoreConnectedId(newId);
        } else if (id == CMD_SET_PASSWORDS && g_LastCommandMap.Get(id, sent)) {
            // The new passwords belong to the logger they were set on: the connected one.
            const std::string enquiry = SixAfter(sent, "#PS:");
            const std::string setup = SixAfter(sent, "#PS:", 7);
            if (!enquiry.empty() && !setup.empty())
                StoreConnectedPasswords(enquiry, setup);
        } else if ((id == 11009 || id == 11021 || InRange(id, 15031, 15034) || InRange(id, 16001, 16009)) &&
                   g_LastCommandMap.Get(id, sent)) {
            PageReply(id, sent);
        }
        record.m_resultCode = RESULT_SUCCESS;
        record.m_keepWaiting = 0;
    } else if (Contains(text, "fail")) {
        record.m_resultCode = RESULT_FAIL;
        record.m_keepWaiting = 0;
    } else if (Contains(text, "initialize succesed!")) {
        record.m_keepWaiting = 0;
    } else {
        record.m_resultCode = RESULT_DATA;
        record.m_keepWaiting = 0;
    }
    g_ChainedCommandCount = 0;
}

void CKelvaro_SetupDlg::OnSettingReply(const std::string& text, int, int) {
    CommandRecord& record = m_comm.Record();
    record.m_resultCode = Contains(text, "Set success!") ? RESULT_SUCCESS
                          : Contains(text, "fail")       ? RESULT_FAIL
                                                         : RESULT_DATA;
    ShowCommandResult(3);
}

void CKelvaro_SetupDlg::OnBatchCommandReply(const std::string& text, int, int) {
    CommandRecord& record = m_comm.Record();
    if (text.size() == 25 && text.compare(0, 5, "#STS:") == 0 &&
        text.compare(text.size() - 13, 13, "Set success!#") == 0) {
        const std::string newId = text.substr(5, 6);
        if (newId != m_deviceId) {
            auto it = g_AddressBook.find(m_deviceId);
            if (it != g_AddressBook.end()) {
                it->second.m_usbLink = 0;
                AddressBookRecord copy = it->second;
                copy.Device_ID = newId;
                copy.Enquiry_PWD = CSetupCodes::FactoryEnquiryPassword();
                copy.Setup_PWD = CSetupCodes::FactorySetupPassword();
                copy.m_usbLink = 1;
                g_AddressBook[newId] = copy;
            }
            m_deviceId = newId;
            SetItemText(IDC_MAIN_DEVICE_ID, newId);
            RefreshBook();
            TellPagesDeviceId(newId);
        }
    }
    if (Contains(text, "Set success!"))
        record.m_resultCode = RESULT_SUCCESS;
    else if (Contains(text, "fail"))
        record.m_resultCode = RESULT_FAIL;
    record.m_keepWaiting = 0;
    g_ChainedCommandCount = 0;
}

void CKelvaro_SetupDlg::OnRecordDataReply(const std::string& text, int id, int) {
    CommandRecord& record = m_comm.Record();
    record.m_lastAnsweredId = id;
    record.m_keepWaiting = 0;
    if (Contains(text, "STD:") || (Contains(text, "STA:") && id == CMD_STATUS)) {
        record.m_resultCode = RESULT_SUCCESS;
        ShowCommandResult(3);
        std::string shortened = text;
        int pos = 0;
        while (true) {
            int at = -1;
            GetReplyField(shortened, "STD:", pos, &at);
            if (at < 0)
                break;
            const std::string field = GetReplyField(shortened, ":", at + 3);
            if (field.size() >= 10)
                for (std::size_t f = shortened.find(field); f != std::string::npos;
                     f = shortened.find(field, f + 6))
                    shortened.replace(f, field.size(), field.substr(0, 6));
            pos = at + 4;
        }
        RecordReply(id, shortened);
        return;
    }
    record.m_resultCode = RESULT_FAIL;
    ShowCommandResult(3);
}

void CKelvaro_SetupDlg::OnInitReply(const std::string& text, int id, int) {
    CommandRecord& record = m_comm.Record();
    if (text == "initialize succesed!") {
        auto it = g_AddressBook.find(m_deviceId);
        if (it != g_AddressBook.end()) {
            it->second.Device_ID = "000000";
            it->second.Enquiry_PWD = CSetupCodes::FactoryEnquiryPassword();
            it->second.Setup_PWD = CSetupCodes::FactorySetupPassword();
            it->second.m_usbLink = 1;
            RefreshBook();
            TellPagesDeviceId(m_deviceId);
        }
        PageReply(id, text);
        record.m_resultCode = RESULT_SUCCESS;
    } else {
        record.m_resultCode = RESULT_FAIL;
    }
    ShowCommandResult(3);
}

void CKelvaro_SetupDlg::OnCalibrationReply(const std::string& text, int id, int) {
    if (id == CMD_CALIBRATION) {
        SendNext(CMD_CALIBRATION_STATUS, CSetupCodes::EnquiryCode() + "#STATUS#");
        return;
    }
    PageReply(CMD_CALIBRATION_STATUS, text);
    ShowCommandResult(3);
}

void CKelvaro_SetupDlg::OnAlertTextReadReply(const std::string& text, int id, int) {
    if (!Contains(text, "->"))
        return;
    const int group = InRange(id, 19100, 19110)   ? 19100
                      : InRange(id, 19111, 19121) ? 19111
                      : InRange(id, 19122, 19132) ? 19122
                      : InRange(id, 19133, 19143) ? 19133
                                                  : 0;
    if (group)
        PageReply(group, text);
    m_comm.Record().m_resultCode = RESULT_SUCCESS;
    ShowCommandResult(3);
}

void CKelvaro_SetupDlg::OnAlertTextSetReply(const std::string& text, int, int) {
    CommandRecord& record = m_comm.Record();
    if (Contains(text, "Set success!"))
        record.m_resultCode = RESULT_SUCCESS;
    else if (Contains(text, "fail"))
        record.m_resultCode = RESULT_FAIL;
    record.m_keepWaiting = 0;
}
