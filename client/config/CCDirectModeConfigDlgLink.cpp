// The configuration page's link settings: the passive and active control sets, Connect and
// Disconnect, and the link state the device link reports.
#include "client/config/CCDirectModeConfigDlg.h"

#include "client/records/ClientGlobals.h"
#include "platform/net/LocalAddresses.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The chosen text itself is stored in g_Settings.UploadInterval and later looked up again by
// exact, case-sensitive match. Respelling an entry, even "05 Minute" to "05 Minutes", leaves an
// already saved setting with no match and the list with nothing selected.
const char* const kUploadIntervals[] = {"00",        "05 Seconds", "15 Seconds", "30 Seconds", "01 Minute",
                                        "05 Minute", "15 Minute",  "30 Minute",  "01 Hour",    "02 Hour",
                                        "06 Hour",   "12 Hour",    "24 Hour"};

// ShowLinkModeControls shows one of these two sets and hides the other, since both occupy the same
// strip of the group box. A control left out of its set would stay visible in both modes.
// IDC_LINK_TROUBLE belongs to neither, because OnLinkState alone decides when it shows after
// construction.
constexpr int kPassiveSet[] = {
    CCDirectModeConfigDlg::IDC_LOCAL_IP_LABEL,        CCDirectModeConfigDlg::IDC_LOCAL_IP,
    CCDirectModeConfigDlg::IDC_LISTEN_PORT_LABEL,     CCDirectModeConfigDlg::IDC_LISTEN_PORT,
    CCDirectModeConfigDlg::IDC_LISTEN_PROTOCOL_LABEL, CCDirectModeConfigDlg::IDC_LISTEN_PROTOCOL,
    CCDirectModeConfigDlg::IDC_SERVER_CONNECT,        CCDirectModeConfigDlg::IDC_SERVER_DISCONNECT};
constexpr int kActiveSet[] = {
    CCDirectModeConfigDlg::IDC_UPLOAD_INTERVAL_LABEL, CCDirectModeConfigDlg::IDC_UPLOAD_INTERVAL,
    CCDirectModeConfigDlg::IDC_UPLOAD_PROTOCOL_LABEL, CCDirectModeConfigDlg::IDC_UPLOAD_PROTOCOL,
    CCDirectModeConfigDlg::IDC_UPLOAD_CONNECT,        CCDirectModeConfigDlg::IDC_UPLOAD_DISCONNECT};

} // namespace

// Creates the passive and active controls on top of each other, for example both first labels at x
// 11, so the page is readable only once ShowLinkModeControls has hidden one set. The values come
// later, from InitLinkControls.
void CCDirectModeConfigDlg::BuildLinkControls() {
    auto label = [this](int id, const char* text, int x, int y, int w) {
        AddControl(id, new QLabel(QString::fromLatin1(text)), Dlu(x, y, w, 10));
    };
    auto button = [this](int id, const char* text, int x, int y) {
        AddControl(id, new QPushButton(QString::fromLatin1(text)), Dlu(x, y, 48, 14));
    };
    AddControl(IDC_DATA_PROTOCOL_GROUP, new QGroupBox(QStringLiteral("Data Protocol")), Dlu(4, 0, 637, 31));
    label(IDC_LOCAL_IP_LABEL, "Local IP :", 11, 16, 38);
    QRect ipRect = Dlu(50, 13, 66, 13);
    // Replaces the height converted from dialog units with a fixed 25.
    ipRect.setHeight(25);
    // The address list is rebuilt each time it opens, so an adapter that appears while the page is
    // up can be chosen. It is editable, so an address can also be typed.
    m_localIpCombo = AddControl(IDC_LOCAL_IP, MakeDropDown([this] { FillLocalAddresses(); }, true), ipRect);
    label(IDC_LISTEN_PORT_LABEL, "Listen Port:", 135, 15, 42);
    AddControl(IDC_LISTEN_PORT, new QLineEdit, Dlu(178, 13, 40, 12));
    label(IDC_LISTEN_PROTOCOL_LABEL, "Protocal:", 239, 16, 37);
    m_listenProtocolCombo = AddControl(IDC_LISTEN_PROTOCOL, new QComboBox, Dlu(277, 13, 40, 13));
    button(IDC_SERVER_CONNECT, "Connect", 336, 11);
    button(IDC_SERVER_DISCONNECT, "Disconnect", 394, 11);
    label(IDC_LINK_TROUBLE, "", 450, 15, 185);
    ItemAs<QLabel>(IDC_LINK_TROUBLE)->setStyleSheet(QStringLiteral("color: rgb(255, 80, 80);"));
    ShowItem(IDC_LINK_TROUBLE, false);

    label(IDC_UPLOAD_INTERVAL_LABEL, "Upload Interval:", 11, 15, 72);
    AddControl(IDC_UPLOAD_INTERVAL, new QComboBox, Dlu(85, 13, 66, 13));
    label(IDC_UPLOAD_PROTOCOL_LABEL, "Protocal:", 167, 15, 42);
    AddControl(IDC_UPLOAD_PROTOCOL, new QComboBox, Dlu(211, 13, 40, 13));
    button(IDC_UPLOAD_CONNECT, "Connect", 269, 11);
    button(IDC_UPLOAD_DISCONNECT, "Disconnect", 329, 11);
    // Puts the group box behind its sibling controls, so that it neither covers them nor takes
    // their mouse clicks.
    Item(IDC_DATA_PROTOCOL_GROUP)->lower();

    OnCommand(IDC_SERVER_CONNECT, [this] { OnServerConnect(); });
    OnCommand(IDC_UPLOAD_CONNECT, [this] { OnUploadConnect(); });
    OnCommand(IDC_SERVER_DISCONNECT, [this] { OnDisconnect(); });
    OnCommand(IDC_UPLOAD_DISCONNECT, [this] { OnDisconnect(); });
}

// Needs the controls from BuildLinkControls. The two upload lists are cleared before filling, so a
// second call does not duplicate their entries.
void CCDirectModeConfigDlg::InitLinkControls() {
    auto* uploadProtocol = ItemAs<QComboBox>(IDC_UPLOAD_PROTOCOL);
    uploadProtocol->clear();
    uploadProtocol->addItem(QStringLiteral("TCP"));
    uploadProtocol->setCurrentIndex(0);
    auto* interval = ItemAs<QComboBox>(IDC_UPLOAD_INTERVAL);
    interval->clear();
    for (const char* text : kUploadIntervals)
        interval->addItem(QString::fromLatin1(text));
    FillLocalAddresses();

    SetItemText(IDC_LISTEN_PORT, g_Settings.ServerPort);
    // The stored protocol number doubles as the list index. A number outside the list selects
    // nothing, and OnServerConnect then asks for a protocol instead of starting.
    m_listenProtocolCombo->setCurrentIndex(g_Settings.ServerProtocol >= 0 &&
                                                   g_Settings.ServerProtocol < m_listenProtocolCombo->count()
                                               ? g_Settings.ServerProtocol
                                               : -1);
    interval->setCurrentIndex(-1);
    // findText returns -1 for a text that is not in the list, so an unknown or empty saved
    // interval leaves nothing selected and OnUploadConnect asks for one.
    interval->setCurrentIndex(interval->findText(QString::fromStdString(g_Settings.UploadInterval),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The upload list follows the upload protocol (1 TCP, the only one it offers), not the
    // listen protocol, so that an Auto Run start in active mode finds "TCP" selected.
    uploadProtocol->setCurrentIndex(g_Settings.ClientProtocol == 1 ? 0 : -1);
}

void CCDirectModeConfigDlg::FillLocalAddresses() {
    std::vector<std::string> addresses = plat::LocalIPv4Addresses();
    std::sort(addresses.begin(), addresses.end()); // the list sorts its items as texts
    m_localIpCombo->clear();
    for (const auto& address : addresses)
        m_localIpCombo->addItem(QString::fromStdString(address));
    m_localIpCombo->setCurrentIndex(addresses.empty() ? -1 : 0);
}

void CCDirectModeConfigDlg::ShowLinkModeControls() {
    // Only 0 counts as passive; every other LinkMode value shows the active set.
    const bool passive = g_Settings.LinkMode == 0;
    for (int id : kPassiveSet)
        ShowItem(id, passive);
    for (int id : kActiveSet)
        ShowItem(id, !passive);
    // A device's IP and port can be entered only in active mode.
    EnableItem(IDC_DEVICE_IP, !passive);
    EnableItem(IDC_DEVICE_PORT, !passive);
}

// Without a main window the message is dropped silently. Otherwise the call returns only after the
// window has handled it.
void CCDirectModeConfigDlg::SendToMain(unsigned msg) {
    if (m_mainWindow)
        m_mainWindow->SendMessage(msg, 0, 0);
}

void CCDirectModeConfigDlg::OnServerConnect() {
    // A start request while the passive link runs is ignored without a message, so neither the
    // settings nor the link are touched.
    if (g_PassiveLinkRunning.load())
        return;
    UpdateDeviceFields(true);
    const std::string address = GetItemText(IDC_LOCAL_IP);
    const std::string port = GetItemText(IDC_LISTEN_PORT);
    if (address.empty() || port.empty()) {
        plat::MessageBox(this, "Please fill IP/ PORT.");
        return;
    }
    const std::string protocol = GetItemText(IDC_LISTEN_PROTOCOL);
    if (protocol.empty()) {
        plat::MessageBox(this, "Please Select Protocal.");
        return;
    }
    // Settings change only after every check has passed, so a refused Connect leaves the old ones
    // intact. They are stored and written before WM_LINK_START goes out, so its handler already
    // finds the new values in g_Settings.
    g_Settings.ServerIP = address;
    g_Settings.ServerPort = port;
    // "TCP" is stored as 1 and any other text as 0; InitLinkControls uses that number as the list
    // index.
    g_Settings.ServerProtocol = protocol == "TCP" ? 1 : 0;
    WriteSystemSettings(GetExeFolder());
    SendToMain(WM_LINK_START);
}

// Follows the same order as OnServerConnect: running check, field checks, settings, then the start
// message.
void CCDirectModeConfigDlg::OnUploadConnect() {
    if (g_ActiveLinkRunning.load())
        return;
    UpdateDeviceFields(true);
    const std::string protocol = GetItemText(IDC_UPLOAD_PROTOCOL);
    if (protocol.empty()) {
        plat::MessageBox(this, "Please Select Protocal.");
        return;
    }
    const std::string interval = GetItemText(IDC_UPLOAD_INTERVAL);
    if (interval.empty()) {
        plat::MessageBox(this, "Please Select Upload Interval.");
        return;
    }
    g_Settings.UploadInterval = interval;
    // Here 1 is not a list index: InitLinkControls maps it to entry 0, the only one in the upload
    // list.
    g_Settings.ClientProtocol = protocol == "TCP" ? 1 : 0;
    WriteSystemSettings(GetExeFolder());
    SendToMain(WM_LINK_START);
}

// Changes no buttons itself; they switch when OnLinkState receives state 1.
void CCDirectModeConfigDlg::OnDisconnect() {
    if (!g_LinkStopped.load())
        SendToMain(WM_LINK_STOP);
}

void CCDirectModeConfigDlg::OnLinkState(int state, std::size_t count) {
    // In both trouble states the link is still running, so only the text changes and the enabled
    // buttons stay as they are. The count is a running total that replaces the one shown before.
    if (state == 2 || state == 3) {
        SetItemText(IDC_LINK_TROUBLE, (state == 2 ? "Loggers refused, no descriptor left: "
                                                  : "Datagrams lost, receive buffer full: ") +
                                          std::to_string(count));
        ShowItem(IDC_LINK_TROUBLE, true);
        return;
    }
    if (state != 0 && state != 1)
        return;
    // A plain running or stopped report ends any trouble text.
    ShowItem(IDC_LINK_TROUBLE, false);
    const bool stopped = state == 1;
    // Only the controls of the current mode are switched. While the link runs its inputs and
    // Connect are locked and Disconnect is enabled; when it stops, the reverse. A LinkMode other
    // than 0 or 1 switches nothing.
    if (g_Settings.LinkMode == 1) {
        for (int id : {IDC_UPLOAD_INTERVAL, IDC_UPLOAD_PROTOCOL, IDC_UPLOAD_CONNECT})
            EnableItem(id, stopped);
        EnableItem(IDC_UPLOAD_DISCONNECT, !stopped);
    } else if (g_Settings.LinkMode == 0) {
        for (int id : {IDC_LISTEN_PORT, IDC_LOCAL_IP, IDC_LISTEN_PROTOCOL, IDC_SERVER_CONNECT})
            EnableItem(id, stopped);
        EnableItem(IDC_SERVER_DISCONNECT, !stopped);
    }
}
