/*
 * Runs the main window: it starts the centre's services, and shows arriving frames in three lists
 * that scroll as one. The listener only posts a notice; the window then takes the queued batches
 * in DrainFrames, ShowBatches turns them into blocks in m_blocks, and ShowTaken tells the lists
 * how many lines came and went. The lists draw their rows from m_blocks, so each change there must
 * be followed by a call that tells them. Two timers drive the rest: one for the clock, scrolling
 * and status line, one that empties the queue while frames keep coming.
 */
#include "centre/window/CTollmarkDlg.h"

#include "centre/listen/FrameTools.h"
#include "centre/log/FrameLog.h"
#include "centre/log/LogText.h"
#include "centre/window/FrameList.h"
#include "platform/net/LocalAddresses.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "platform/ui/AboutBox.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Prompt.h"
#include "shared/protocol/LinkText.h"
#include "shared/protocol/LinkWords.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace centre {

namespace {
// The parent owns the label, as Qt parents do, so callers may drop the pointer.
QLabel* Label(plat::Window* parent, const char* text, const QRect& rect) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(rect);
    return label;
}

// The hex dump's own line breaks only lay out the log; in a list line they would split it.
std::string OneLine(const std::string& dump) {
    std::string out;
    for (char c : dump)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}
} // namespace

CTollmarkDlg::CTollmarkDlg(QWidget* parent)
    : plat::Dialog(parent), m_clock([] { return std::time(nullptr); }) {
    g_DataMode = 0;
    setWindowTitle(QStringLiteral("Kelmar_Centre(TCP)"));
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);
    CreateControls();

    // The callbacks take their own copy of the port, and the one for queued frames does not touch
    // the window object at all.
    auto port = Port();
    m_blocks.SetGiveBack(m_centre.Listener().Shown());
    m_centre.Listener().SetClock([this] { return m_clock(); });
    m_centre.Listener().SetOnFramesQueued([port] { port->Post(WM_FRAME_RECEIVED, 0, 0); });
    // One notice until the window has shown the newest connection: a thousand loggers
    // reconnecting at once are not a thousand messages.
    m_centre.Listener().SetOnClientAccepted([this, port] {
        // exchange returns the old value, so only the connection that turns the flag from false to
        // true posts; ShowLastClient turns it back.
        if (!m_clientNoticePending.exchange(true))
            port->Post(WM_SHOW_LAST_CLIENT, 0, 0);
    });
    OnMessage(WM_FRAME_RECEIVED, [this](plat::WPARAM, plat::LPARAM) { return OnFrameReceived(); });
    OnMessage(WM_FRAME_RECEIVED_HEX, [this](plat::WPARAM, plat::LPARAM) { return OnFrameReceivedHex(); });
    OnMessage(WM_SHOW_LAST_CLIENT, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
        ShowLastClient();
        return 0;
    });

    OnCommand(IDC_CONNECT, [this] { OnBnClickedConnect(); });
    OnCommand(IDC_BUFFER_CLEAR, [this] { OnBnClickedBufferClear(); });
    OnCommand(IDC_SAVE_PATH, [this] { OnBnClickedSavePath(); });
    OnCommand(IDC_GPRS_DATA, [this] { OnBnClickedGprsData(); });
    OnCommand(IDC_ETHERNET_DATA, [this] { OnBnClickedEthernetData(); });
    OnCommand(IDC_HEX, [this] { OnBnClickedHex(); });
    OnNotify(IDC_DATA_LIST, plat::Notify::KillFocus, [] {});
    OnNotify(IDC_COMMAND, plat::Notify::EditChange, [this] { OnEnChangeCommand(); });
    OnCommand(IDC_CLEAR_SEND_BUFFER, [this] { OnBnClickedClearSendBuffer(); });
    OnCommand(IDC_SEND, [this] { OnBnClickedSend(); });
}

CTollmarkDlg::~CTollmarkDlg() {
    // The port closes before the shutdown, as the listener still has callbacks that post to it.
    // After OnClose this is the second Shutdown, so Shutdown has to bear being called twice.
    ClosePort();
    m_centre.Shutdown();
}

// Places the controls at fixed pixel positions and gives each an id, by which the other methods
// find them again. It must run before OnInitDialog or a handler asks for one of them.
void CTollmarkDlg::CreateControls() {
    QFont title = font();
    title.setPointSize(16);
    title.setBold(true);
    Label(this, "GPRS Ethernet Data Logger", QRect(20, 8, 480, 32))->setFont(title);
    Label(this, "Data Receiving Centre V1.1.6", QRect(520, 8, 480, 32))->setFont(title);

    Label(this, "Local IP:", QRect(20, 58, 70, 24));
    auto* ip = AddControl(IDC_LOCAL_IP, new QLineEdit, QRect(90, 58, 140, 24));
    ip->setReadOnly(true);
    Label(this, "Port:", QRect(250, 58, 40, 24));
    AddControl(IDC_PORT, new QLineEdit, QRect(290, 58, 80, 24));
    AddControl(IDC_CONNECT, new QPushButton(QStringLiteral("Connect")), QRect(390, 55, 100, 30));
    auto* lamp = AddControl(IDC_LAMP, new QLabel, QRect(505, 62, 15, 15));
    lamp->setPixmap(LampPixmap(false));
    AddControl(IDC_GPRS_DATA, new QCheckBox(QStringLiteral("GPRS Data")), QRect(545, 58, 110, 24));
    AddControl(IDC_ETHERNET_DATA, new QCheckBox(QStringLiteral("Ethernet Data")), QRect(660, 58, 120, 24));
    AddControl(IDC_HEX, new QCheckBox(QStringLiteral(" Hex")), QRect(785, 58, 60, 24));
    AddControl(IDC_CLOCK, new QLabel, QRect(850, 58, 165, 24));

    AddControl(IDC_SAVE_PATH, new QPushButton(QStringLiteral("Save Path")), QRect(20, 95, 100, 30));
    auto* path = AddControl(IDC_LOG_PATH, new QLineEdit, QRect(130, 98, 700, 24));
    path->setReadOnly(true);
    AddControl(IDC_BUFFER_CLEAR, new QPushButton(QStringLiteral("Buffer Clear")), QRect(850, 95, 120, 30));

    AddControl(IDC_LIST_GROUP, new QGroupBox(QStringLiteral("Live Data Display ")),
               QRect(10, 135, 1004, 620));
    // Time at the left, source in the middle, data at the right; the data list scrolls the rest.
    AddControl(IDC_TIME_LIST, new FrameList(false, m_blocks.Rows(FrameBlocks::TimeList)),
               QRect(20, 160, 90, 563));
    // The lists meet without a gap: 20 + 90 = 110, 110 + 170 = 280, and the data list ends at 280
    // + 724 = 1004. Their top and height must stay equal, or one scroll value would no longer put
    // a frame's time, source and data side by side.
    AddControl(IDC_SOURCE_LIST, new FrameList(false, m_blocks.Rows(FrameBlocks::SourceList)),
               QRect(110, 160, 170, 563));
    AddControl(IDC_DATA_LIST, new FrameList(true, m_blocks.Rows(FrameBlocks::DataList)),
               QRect(280, 160, 724, 563));
    AddControl(IDC_STATUS, new QLabel, QRect(20, 726, 984, 24));

    // Command sending: built and wired, but nothing shows it.
    AddControl(IDC_SEND_GROUP, new QGroupBox(QStringLiteral("Send Command")), QRect(10, 640, 1004, 110));
    // These labels have no id, so ShowItem cannot reach them; they are kept here just long enough
    // to be hidden.
    QLabel* sendLabels[] = {Label(this, "Destination IP:", QRect(20, 660, 100, 24)),
                            Label(this, "Port:", QRect(280, 660, 40, 24)),
                            Label(this, "Sending Buffer:", QRect(20, 700, 100, 24))};
    for (QLabel* label : sendLabels)
        label->hide();
    AddControl(IDC_DEST_IP, new QLineEdit, QRect(120, 660, 140, 24));
    AddControl(IDC_DEST_PORT, new QLineEdit, QRect(320, 660, 80, 24));
    AddControl(IDC_COMMAND, new QLineEdit, QRect(120, 700, 500, 24));
    AddControl(IDC_CLEAR_SEND_BUFFER, new QPushButton(QStringLiteral("Clear Sending Buffer")),
               QRect(630, 698, 150, 28));
    AddControl(IDC_SEND, new QPushButton(QStringLiteral("SEND")), QRect(790, 698, 80, 28));
    AddControl(IDC_SEND_GPRS, new QCheckBox(QStringLiteral("GPRS Data")), QRect(420, 660, 110, 24));
    AddControl(IDC_SEND_HEX, new QCheckBox(QStringLiteral(" HEX")), QRect(540, 660, 70, 24));
    // Hidden controls still work as storage: ShowLastClient writes the destination fields and
    // OnBnClickedSend reads them, so they cannot simply be removed.
    for (int id : {IDC_SEND_GROUP, IDC_DEST_IP, IDC_DEST_PORT, IDC_COMMAND, IDC_CLEAR_SEND_BUFFER, IDC_SEND,
                   IDC_SEND_GPRS, IDC_SEND_HEX})
        ShowItem(id, false);
}

void CTollmarkDlg::FitToScreen() {
    // 1024 x 768 with its frame (the screen where that is larger) at the corner of the screen
    // the window opens on.
    const QScreen* screen = plat::OwnerScreen(this);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // resize counts the size without the window frame, so the border is taken off. boundedTo picks
    // the smaller value for each side: a free area of 1366 x 728 gives 1024 x 728 with the frame
    // included.
    resize(QSize(1024, 768).boundedTo(area.size()) - plat::FrameBorder(*this));
    plat::MoveFrame(*this, area.topLeft());
}

QPixmap CTollmarkDlg::LampPixmap(bool listening) {
    QPixmap pixmap(15, 15);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(listening ? QColor(0, 200, 0) : QColor(160, 160, 160));
    // One pixel stays free around the circle, so its smoothed edge is not cut off by the pixmap.
    painter.drawEllipse(1, 1, 13, 13);
    return pixmap;
}

void CTollmarkDlg::SetLamp(bool listening) {
    if (auto* lamp = ItemAs<QLabel>(IDC_LAMP))
        lamp->setPixmap(LampPixmap(listening));
}

FrameList* CTollmarkDlg::List(int id) const {
    return ItemAs<FrameList>(id);
}

// The listener's clock calls m_clock anew each time, so a clock set here also reaches the
// listener, not just the window's label and file names.
void CTollmarkDlg::SetClock(std::function<std::time_t()> clock) {
    m_clock = std::move(clock);
}

void CTollmarkDlg::OnSysCommand(unsigned id) {
    if (id < IDM_ABOUTBOX || id > 31)
        return;
    plat::AboutBox about("About Tollmere", " Tollmere Version 1.1.6", this);
    about.DoModal();
}

void CTollmarkDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (plat::WindowMenuEntryChosen(this, event->globalPos(), "&About Tollmere..."))
        OnSysCommand(IDM_ABOUTBOX);
}

bool CTollmarkDlg::OnInitDialog() {
    FitToScreen();
    ShowLocalIp();
    // Settings handed in before DoModal keep the default settings file from being read.
    if (!m_settingsGiven)
        m_settings = CentreSettings::Read(CentreSettings::DefaultPath());
    // The folder is made and passed on before OpenStore, because the default store file and
    // relative store paths lie in the log folder.
    const std::string folder = m_settings.LogFolderInForce();
    if (!plat::DirectoryExists(folder))
        plat::CreateDirectory(folder);
    m_centre.SetLogFolder(folder);
    // The store and the data service run beside the window; what they do shows in the status
    // line under the lists.
    m_centre.OpenStore(m_settings);
    // A text that gives no port leaves the data service off without a message. A failed start does
    // not stop the window either: the reason is kept and ShowStatus repeats it in the status line.
    if (std::optional<uint16_t> dataPort = ParsePortText(m_settings.dataPort)) {
        std::string why;
        if (!m_centre.StartDataService(*dataPort, m_settings.folder, why))
            m_dataServiceError = "Data service not started: " + why;
    }
    m_LogPath = plat::JoinPath(folder, FrameLog::FileNameFor(m_clock()));
    SetItemText(IDC_LOG_PATH, folder);
    SetTimer(IDT_CLOCK, 50);
    // Called once by hand, so the clock and the status line are filled before the first tick.
    OnTimer(IDT_CLOCK);
    // Sending opens up in two steps: ShowLastClient enables the command field, and text in that
    // field enables the button.
    EnableItem(IDC_SEND, false);
    EnableItem(IDC_COMMAND, false);
    SetChecked(IDC_GPRS_DATA, g_DataMode.load() == 0);
    SetChecked(IDC_ETHERNET_DATA, g_DataMode.load() != 0);
    return true;
}

void CTollmarkDlg::OnClose() {
    // The centre stops while the window and its controls still exist; only then does the dialog
    // end.
    m_centre.Shutdown();
    EndDialog(plat::IDCANCEL);
}

void CTollmarkDlg::ShowLocalIp() {
    std::vector<std::string> addresses = plat::LocalIPv4Addresses(false);
    // With several addresses only the first is shown, and with none the field stays empty.
    SetItemText(IDC_LOCAL_IP, addresses.empty() ? std::string() : addresses.front());
}

// Both timers come through here. The display timer drains frames first, and either one then
// refreshes the clock, the scrolling and the status.
void CTollmarkDlg::OnTimer(unsigned id) {
    if (id == IDT_DISPLAY)
        DrainFrames();
    SetItemText(IDC_CLOCK, plat::FormatLocalTime("%m/%d/%Y %H:%M:%S", m_clock()));
    FrameList* data = List(IDC_DATA_LIST);
    // The data list leads and the other two follow on each tick: when its bar stands at 120,
    // theirs are set to 120. Scrolling one of the others by itself lasts only until the next tick.
    const int top = data->verticalScrollBar()->value();
    for (int id : {IDC_TIME_LIST, IDC_SOURCE_LIST})
        List(id)->verticalScrollBar()->setValue(top);
    ShowStatus();
}

bool CTollmarkDlg::StartListening() {
    std::optional<uint16_t> port = ParsePortText(GetItemText(IDC_PORT));
    if (!port) {
        plat::MessageBox(this, "Please input a port number from 1 to 65535!", std::string(),
                         plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    // Only Started gives true. AlreadyListening is the one refusal without a message; the caller
    // treats it like the failed starts.
    switch (m_centre.Listener().StartListening(*port)) {
    case CentreListener::StartResult::Started:
        return true;
    case CentreListener::StartResult::AlreadyListening:
        return false;
    case CentreListener::StartResult::BindFailed:
        plat::MessageBox(this, "socket bind error!", std::string(), plat::MB_OK);
        return false;
    case CentreListener::StartResult::ListenFailed:
        plat::MessageBox(nullptr, "TCP Port is occupied!\n", "socket Error", plat::MB_OK);
        return false;
    }
    return false;
}

void CTollmarkDlg::OnBnClickedConnect() {
    // StartListening is tried only while not listening. Both a disconnect and a failed start run
    // on to the lines below, so a failure also ends with the listener stopped, the button at
    // "Connect" and the lamp grey.
    if (!m_Listening && StartListening()) {
        m_Listening = true;
        SetItemText(IDC_CONNECT, "Disconnect");
        SetLamp(true);
        return;
    }
    m_Listening = false;
    SetItemText(IDC_CONNECT, "Connect");
    m_centre.Listener().StopListening();
    SetLamp(false);
}

void CTollmarkDlg::OnBnClickedBufferClear() {
    // The blocks go first and the lists are told afterwards, since they show rows that m_blocks
    // holds. Frames still waiting in the listener are not dropped; they appear with the next take.
    m_blocks.Clear();
    for (int id : {IDC_DATA_LIST, IDC_TIME_LIST, IDC_SOURCE_LIST})
        List(id)->Cleared();
    // A count of 1 is the mark by which AddFrameBlock knows the first frame after a clear.
    m_displayCount = 1;
}

void CTollmarkDlg::OnBnClickedSavePath() {
    std::optional<std::string> folder =
        plat::Prompts().BrowseFolder(this, "Select TXT Save Folder", m_centre.Listener().LogFolder());
    // A cancelled dialog gives no folder. Nothing has changed up to the Yes below, so leaving
    // early needs no undoing.
    if (!folder || folder->empty())
        return;
    const std::string path = plat::JoinPath(*folder, FrameLog::FileNameFor(m_clock()));
    if (plat::MessageBox(this, "File new path is :   " + path + "    ", "Notice",
                         plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    SetItemText(IDC_LOG_PATH, path);
    m_LogPath = path;
    // The centre gets the folder, not the path shown: the file name depends on the day, and
    // DrainFrames later takes over the path the log reports.
    m_centre.SetLogFolder(*folder);
}

void CTollmarkDlg::OnBnClickedGprsData() {
    g_DataMode = 0;
    // The box is set again because a click on a box already checked would clear it. With the line
    // below, the two boxes act as a pair of which one is always on.
    SetChecked(IDC_GPRS_DATA, true);
    SetChecked(IDC_ETHERNET_DATA, false);
}

void CTollmarkDlg::OnBnClickedEthernetData() {
    g_DataMode = 1;
    SetChecked(IDC_GPRS_DATA, false);
    SetChecked(IDC_ETHERNET_DATA, true);
}

void CTollmarkDlg::OnBnClickedHex() {
    m_centre.Listener().SetHexDisplay(IsChecked(IDC_HEX));
}

plat::LRESULT CTollmarkDlg::OnFrameReceived() {
    // At most ten times a second: what comes in between waits in the listener's queue.
    if (std::chrono::steady_clock::now() - m_lastTake >= std::chrono::milliseconds(100))
        DrainFrames();
    // The timer fetches what the limit above holds back. If the last take was at 0 ms and a frame
    // is announced at 40 ms, nothing is taken now, but the timer fires about 100 ms later. Without
    // it, that frame would wait for another one to arrive.
    if (!HasTimer(IDT_DISPLAY))
        SetTimer(IDT_DISPLAY, 100);
    return 0;
}

plat::LRESULT CTollmarkDlg::OnFrameReceivedHex() {
    // Text and dump frames share one queue; ShowBatches tells them apart by the message kind
    // stored with each item.
    return OnFrameReceived();
}

void CTollmarkDlg::DrainFrames() {
    m_lastTake = std::chrono::steady_clock::now();
    m_centre.Listener().TakeFrames(m_took);
    // An empty take means the burst is over, so the timer stops; the next notice starts it again
    // in OnFrameReceived.
    if (m_took.empty())
        KillTimer(IDT_DISPLAY);
    else
        ShowBatches(m_took);
    m_took.clear(); // its room stays for the next take
    const LogHealth log = m_centre.Listener().Log();
    // Until the log reports a path, the one worked out earlier stays.
    if (!log.path.empty())
        m_LogPath = log.path;
    // Once per spell of failures: a message per frame would bury the window.
    if (!log.failing) {
        // A log that works again ends the spell, so a later failure is announced anew.
        m_logFailureShown = false;
    } else if (!m_logFailureShown) {
        m_logFailureShown = true;
        plat::MessageBoxAsync("The data log cannot be written: " + log.path + " (" + log.error + ")",
                              std::string(), plat::MB_OK | plat::MB_ICONERROR);
    }
    ShowStatus();
}

// Joins the parts that have something to say with five spaces, for example "Connections refused,
// no descriptor left: 3     Not logged, so not answered: 2". The reason in brackets follows only
// while the log is still failing; the count stays after it has recovered.
void CTollmarkDlg::ShowStatus() {
    std::string status;
    if (uint64_t refused = m_centre.Listener().Refused())
        status = "Connections refused, no descriptor left: " + std::to_string(refused);
    const LogHealth log = m_centre.Listener().Log();
    if (log.notLogged > 0)
        status += (status.empty() ? "" : "     ") + std::string("Not logged, so not answered: ") +
                  std::to_string(log.notLogged) + (log.failing ? " (" + log.error + ")" : std::string());
    for (const std::string& part : {m_centre.StatusText(), m_dataServiceError})
        if (!part.empty())
            status += (status.empty() ? "" : "     ") + part;
    // This runs on every timer tick, so the label is touched only when the text differs from the
    // last one.
    if (status != m_status) {
        m_status = status;
        SetItemText(IDC_STATUS, status);
    }
}

// Chooses one of three forms. A length value up to 320 with nothing to escape is shown as it came;
// up to 320 with control bytes becomes one escaped copy; from 321 on the frame is wrapped into
// several lines. In the first form the block refers to the bytes of `data`, so the caller must
// hand their batch to m_blocks.Hold.
void CTollmarkDlg::AddFrameBlock(std::time_t received, const SharedText& source, std::string_view data) {
    std::string first;
    std::vector<std::string> more;
    const bool asItCame = FrameLengthValue(data) <= 320 && !NeedsEscape(data);
    if (!asItCame && FrameLengthValue(data) > 320) {
        // Wrapping comes before escaping, so the cuts are made in the frame's own bytes and never
        // inside an escape. At least one piece is expected, as the first is taken without a test.
        std::vector<std::string> pieces = WrapFrameForDisplay(data);
        first = EscapeControlBytes(std::move(pieces.front()));
        for (std::size_t i = 1; i < pieces.size(); ++i)
            more.push_back(EscapeControlBytes(std::move(pieces[i])));
    } else if (!asItCame) {
        AppendEscaped(first, data);
    }
    // The data list's blank line above the frame is measured too, as every line is.
    FrameList& list = *List(IDC_DATA_LIST);
    // The widest line is gathered over all blocks of a take and handed to the lists once, in
    // ShowTaken.
    m_takeWidest = std::max({m_takeWidest, list.Width("   "), list.Width(asItCame ? data : first)});
    for (const std::string& piece : more)
        m_takeWidest = std::max(m_takeWidest, list.Width(piece));
    // The first frame after a clear stands on a blank line of its own.
    const bool firstAfterClear = m_displayCount == 1;
    ++m_displayCount;
    // A frame that needs no escape is shown from the listener's batch, not copied.
    if (asItCame)
        m_blocks.AddFrameIn(received, source, data, firstAfterClear);
    else
        m_blocks.AddFrame(received, source, std::move(first), std::move(more), firstAfterClear);
}

// Adds a block whose data is a single line. It leaves m_displayCount alone, so after a clear a
// dump does not use up the mark for the first text frame.
void CTollmarkDlg::AddLinesBlock(std::string time, SharedText source, const std::string& data) {
    std::string line = OneLine(data);
    FrameList* list = List(IDC_DATA_LIST);
    m_takeWidest = std::max({m_takeWidest, list->Width("  "), list->Width(line)});
    m_blocks.AddLines(std::move(time), std::move(source), std::move(line));
}

// Packs loose messages into a batch of their own, so they pass the same filter and block limit as
// the listener's frames.
void CTollmarkDlg::ShowFrames(std::vector<FrameMessage>& messages) {
    std::vector<std::unique_ptr<FrameBatch>> one;
    one.push_back(std::make_unique<FrameBatch>());
    for (FrameMessage& message : messages)
        one.front()->Add(message.message, message.source, message.data, message.received);
    ShowBatches(one);
}

void CTollmarkDlg::ShowBatches(std::vector<std::unique_ptr<FrameBatch>>& batches) {
    // A text frame without bytes gives no block, but a dump does even when it is empty. The
    // counting pass and the building pass must use this same test, or the number to skip would be
    // wrong.
    auto isBlock = [](const FrameBatch::Item& item) {
        return item.show && (item.message == WM_FRAME_RECEIVED_HEX || item.length > 0);
    };
    // Counting first shows how many of the oldest blocks to skip: with 20 blocks more than
    // DisplayedFrames in the take, the first 20 are passed over and the rest are built.
    std::size_t blocks = 0;
    for (const auto& batch : batches)
        for (std::size_t i = 0; i < batch->size(); ++i)
            blocks += isBlock((*batch)[i]);
    // Blocks that would leave the bottom at once are not made; they count all the same.
    std::size_t beyond = blocks > DisplayedFrames ? blocks - DisplayedFrames : 0;
    // Taken before the first block is added, because ShowTaken finds the growth as the difference
    // from it.
    const FrameBlocks::Lines before = LineCounts();
    for (auto& batch : batches) {
        for (std::size_t i = 0; i < batch->size(); ++i) {
            const FrameBatch::Item& item = (*batch)[i];
            if (!isBlock(item))
                continue;
            const bool dump = item.message == WM_FRAME_RECEIVED_HEX;
            if (beyond > 0) {
                --beyond;
                // A skipped text frame raises the count as AddFrameBlock would; a skipped dump
                // does not, just as AddLinesBlock does not.
                m_displayCount += dump ? 0 : 1;
            } else if (dump) {
                AddLinesBlock(plat::FormatLocalTime("  %H:%M:%S", item.received), batch->Source(item),
                              std::string(batch->Data(item)));
            } else {
                AddFrameBlock(item.received, batch->Source(item), batch->Data(item));
            }
        }
        // The batch is handed over, as blocks made from it may refer to its bytes. Moving the
        // pointer leaves the batch itself in place, so those references stay valid; the caller's
        // vector is left with empty pointers.
        m_blocks.Hold(std::move(batch));
    }
    ShowTaken(before);
}

void CTollmarkDlg::InsertFrameLines(const std::string& time, const std::string& source,
                                    const std::string& data) {
    // A single block goes through the same steps as a whole take: count, add, then report, with
    // the block limit applied too.
    const FrameBlocks::Lines before = LineCounts();
    AddLinesBlock(time, source, data);
    ShowTaken(before);
}

FrameBlocks::Lines CTollmarkDlg::LineCounts() const {
    // The order time, source, data must match the ids in ShowTaken, which pairs counts and lists
    // by index.
    return {m_blocks.LineCount(FrameBlocks::TimeList), m_blocks.LineCount(FrameBlocks::SourceList),
            m_blocks.LineCount(FrameBlocks::DataList)};
}

void CTollmarkDlg::ShowTaken(const FrameBlocks::Lines& before) {
    // The blocks of the take stand on top, the newest first; the oldest blocks beyond the
    // limit leave the bottom (never the log).
    const FrameBlocks::Lines grown = LineCounts();
    FrameBlocks::Lines left{};
    while (m_blocks.Count() > DisplayedFrames)
        m_blocks.PopOldest(left);
    const int ids[3] = {IDC_TIME_LIST, IDC_SOURCE_LIST, IDC_DATA_LIST};
    for (std::size_t l = 0; l < 3; ++l) {
        FrameList* list = List(ids[l]);
        list->Grew(grown[l] - before[l], m_takeWidest);
        list->Shrank(left[l]);
    }
    // Each take measures its own widest line, so the next one starts from zero.
    m_takeWidest = 0;
}

void CTollmarkDlg::ShowLastClient() {
    // Cleared before the newest client is read: a connection that comes in during the read then
    // posts a new notice. Cleared afterwards, that connection could go unshown.
    m_clientNoticePending = false;
    std::optional<socket_info> last = m_centre.Listener().LastClient();
    if (last) {
        SetItemText(IDC_DEST_IP, last->addressText);
        SetItemText(IDC_DEST_PORT, std::to_string(last->port));
    }
    EnableItem(IDC_COMMAND, true);
}

void CTollmarkDlg::OnEnChangeCommand() {
    EnableItem(IDC_SEND, !GetItemText(IDC_COMMAND).empty());
}

void CTollmarkDlg::OnBnClickedClearSendBuffer() {
    SetItemText(IDC_COMMAND, std::string());
    OnEnChangeCommand(); // a program's change of the text counts as a change too
}

bool CTollmarkDlg::CheckSetCommand(const std::string& command) {
    // The word is refused anywhere in the command, in exactly this spelling and in capitals.
    if (command.find("CHEACK") != std::string::npos) {
        plat::MessageBox(this, "Please input set command!", "question", plat::MB_OK | plat::MB_ICONQUESTION);
        return false;
    }
    return true;
}

void CTollmarkDlg::OnBnClickedSend() {
    const std::string command = GetItemText(IDC_COMMAND);
    const std::string address = GetItemText(IDC_DEST_IP);
    const std::optional<uint16_t> port = ParsePortText(GetItemText(IDC_DEST_PORT));
    if (!CheckSetCommand(command))
        return;
    if (!m_centre.Listener().ClientConnected()) {
        plat::MessageBox(this, "Have no client connect", "!?", plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    bool found = false;
    // Without a valid port nothing can match, so `found` stays false and the method returns; that
    // is why *port may be used further down.
    if (port)
        for (const socket_info& client : m_centre.Listener().Clients())
            if (client.addressText == address && client.port == *port)
                found = true;
    if (!found) {
        plat::MessageBox(this, "IP or Port error!", "Tollmark", plat::MB_OK | plat::MB_ICONQUESTION);
        return;
    }
    std::string bytes;
    if (IsChecked(IDC_SEND_HEX)) {
        // Only the start of the text is tested here: "38 31" passes, while "38" is too short and
        // "3831" has no space in third place.
        if (command.size() < 3 || command[2] != ' ') {
            plat::MessageBox(this, "Please into hex like :\r\n 38 38 31 02 02", "Question",
                             plat::MB_OK | plat::MB_ICONERROR);
            return;
        }
        // The room covers the four bytes of "@888" too, which leaves 508 for the command. "38 31"
        // is sent as the six bytes 40 38 38 38 38 31.
        unsigned char buffer[512];
        // The hex form of "@888" in front: "40 38 38 38 ".
        int n = ParseHexBytes(FormatHexDump(std::string(linkword::Acknowledgement)) + command, buffer,
                              sizeof buffer);
        // A negative count must not reach the cast below, which would turn it into a huge length.
        if (n < 0) {
            plat::MessageBox(this, "The hex command is longer than 512 bytes!", "Question",
                             plat::MB_OK | plat::MB_ICONERROR);
            return;
        }
        bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    } else {
        // The command follows without a separator, so "SET" goes out as "@888SET".
        bytes = std::string(linkword::Acknowledgement) + command;
    }
    int error = 0;
    switch (m_centre.Listener().SendToClient(address, *port, bytes, &error)) {
    case CentreListener::SendResult::Sent:
        return;
    // The client may have left since the search above, so the same message can be needed here once
    // more.
    case CentreListener::SendResult::NoClient:
        plat::MessageBox(this, "IP or Port error!", "Tollmark", plat::MB_OK | plat::MB_ICONQUESTION);
        return;
    case CentreListener::SendResult::Failed:
        plat::MessageBox(this, "send command fail [" + std::to_string(error) + "]", std::string(),
                         plat::MB_OK);
        return;
    }
}

} // namespace centre
