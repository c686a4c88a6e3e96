// The main window: construction, initialisation, layout, drawing and timers.
#include "client/app/CDatalogClientDlg.h"

#include "client/dataservice/ServerSettings.h"
#include "client/records/ClientGlobals.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "client/widgets/CreateCalibriFont.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Resources.h"
#include "platform/system/LocalTime.h"
#include "platform/ui/FittedPicture.h"
#include "platform/ui/ImageButton.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

#include <cstring>
#include <tuple>

int g_CurrentPage = 0;

namespace {

const char* const kVersionText = "Version : 1.0.2";
const QColor kBackground(40, 40, 40);
const QColor kPureGreen(0, 255, 0);
const QColor kPureRed(255, 0, 0);

// A static picture control showing bitmap `id` fitted to the control in its own proportions.
QLabel* PictureLabel(int id) {
    return new plat::FittedPicture(plat::LoadBitmapResource(id));
}

} // namespace

// Makes the controls and ties pages, workers and messages together. Nothing here needs the
// settings or the screen: those are read in OnInitDialog, which also sets the first timers and the
// final layout.
CDatalogClientDlg::CDatalogClientDlg(QWidget* parent) : plat::Dialog(parent), m_login(this), m_link(*this) {
    // Only a window of its own goes without a frame; under a parent the dialog keeps its usual
    // flags.
    if (!parent)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Corvane"));
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);
    SetBackground(kBackground);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // Comes before the wiring, as the callbacks set there show and hide these controls.
    BuildControls();
    m_configPage.SetMainWindow(this);
    m_historyView.SetMainWindow(this);
    m_dataInfo.SetMainWindow(this);
    WireCentre();
    WireWorkers();

    OnMessage(WM_LINK_START, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
        m_link.StartLink();
        return 0;
    });
    OnMessage(WM_LINK_STOP, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
        m_link.StopLink();
        return 0;
    });
    OnMessage(WM_HISTORY_DOWNLOAD, [this](plat::WPARAM, plat::LPARAM code) -> plat::LRESULT {
        if (code == 1)
            m_download.StartDownload();
        return 0;
    });
    // The code picks the step: 0 opens the progress window, 1 asks for the status of all, 2 ends
    // the check. Other codes do nothing.
    OnMessage(WM_LIVE_CHECK, [this](plat::WPARAM, plat::LPARAM code) -> plat::LRESULT {
        if (code == 1)
            m_link.StartStatusAll();
        else if (code == 0)
            StartLiveCheckProgress();
        else if (code == 2)
            EndLiveCheck();
        return 0;
    });
    OnMessage(WM_PROGRESS_CLOSE, [this](plat::WPARAM, plat::LPARAM code) -> plat::LRESULT {
        if (code == 1) {
            DestroyProgress();
            g_LiveCheckRunning = false;
            // Left running, the timer would go on counting seconds for a check that is over.
            KillTimer(kLiveCheckTimer);
        }
        return 0;
    });
    OnMessage(WM_DOWNLOAD_PROGRESS, [this](plat::WPARAM code, plat::LPARAM value) -> plat::LRESULT {
        OnDownloadProgress(static_cast<unsigned>(code), static_cast<long>(value));
        return 0;
    });
}

// A worker waiting for this window to answer its send could never finish while the window waits to
// join it, so the port is closed before anything is stopped.
CDatalogClientDlg::~CDatalogClientDlg() {
    // Workers blocked in a send to this window are released before they are joined.
    ClosePort();
    KillTimer(kPollTimer);
    // Also a link still binding its port; the relay sender and the download are woken and
    // joined by their own destructors.
    m_link.StopLink();
}

// The rectangles are those of the unscaled 942 x 609 template. LayoutMainWindow later moves most
// of them to the screen's edges, but not the page buttons.
void CDatalogClientDlg::BuildControls() {
    AddControl(IDC_PAGE_SHEET, &m_sheet);
    struct PageButton {
        int id;
        const char* text;
    };
    // The page buttons sit in the top strip at their template positions.
    const PageButton buttons[] = {{IDC_CONFIG_BUTTON, "Function"},
                                  {IDC_LIVE_BUTTON, "Live"},
                                  {IDC_HISTORY_BUTTON, "History"},
                                  {IDC_SYSTEM_BUTTON, "System"},
                                  {IDC_DATA_BUTTON, "Data"}};
    // Buttons 100 wide with gaps of 4 stand at 8, 112, 216, 320 and 424, which leaves x at 528 for
    // the hidden spare one.
    int x = 8;
    for (const auto& b : buttons) {
        AddControl(b.id, new plat::ImageButton(QString::fromLatin1(b.text)), QRect(x, 7, 100, 28));
        x += 104;
    }
    AddControl(IDC_SPARE_BUTTON, new plat::ImageButton, QRect(x, 7, 100, 28))->hide();
    AddControl(IDC_MINIMISE, new plat::ImageButton(QStringLiteral("_")), QRect(872, 1, 30, 18));
    AddControl(IDC_EXIT, new plat::ImageButton(QStringLiteral("X")), QRect(902, 1, 40, 18));

    // Static texts keep to the top left of their rectangles, as dialog statics do.
    for (auto [id, text, rect] : {std::tuple{IDC_LINK_MODE, "Server Mode", QRect(250, 589, 120, 20)},
                                  std::tuple{IDC_CLOCK, "", QRect(50, 589, 150, 20)},
                                  std::tuple{IDC_VERSION, kVersionText, QRect(852, 589, 90, 30)}})
        AddControl(id, new QLabel(QString::fromLatin1(text)), rect)
            ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AddControl(IDC_ICON, PictureLabel(237), QRect(10, 584, 24, 24));
    // Both lamps and the animated picture share one place; ShowLinkState decides which of them is
    // seen.
    AddControl(IDC_LINK_LAMP, PictureLabel(441), QRect(220, 584, 24, 24));
    AddControl(IDC_GREY_LAMP, PictureLabel(442), QRect(220, 584, 24, 24));
    m_linkPicture = AddControl(IDC_LINK_PICTURE, new CAnimatedPicture, QRect(220, 584, 24, 24));
    auto* separator = AddControl(IDC_SEPARATOR, new QFrame, QRect(0, 41, 942, 2));
    separator->setFrameShape(QFrame::HLine);
    AddControl(IDC_PROGRESS_BAR, new QProgressBar, QRect(314, 586, 400, 20))->hide();
    auto* downloadBar = AddControl(IDC_DOWNLOAD_BAR, new QProgressBar, QRect(314, 586, 400, 20));
    downloadBar->setRange(0, 100);
    downloadBar->hide();
    m_logo = AddControl(IDC_LOGO, new CBitmapStatic);
    m_logo->m_state = 3;
    // An empty size hint would give the logo no size, so 100 x 24 is taken instead. The badge
    // below copies the result, and LayoutMainWindow uses the logo's size for both.
    m_logo->resize(m_logo->sizeHint().isEmpty() ? QSize(100, 24) : m_logo->sizeHint());
    m_badge = AddControl(IDC_PAGE_BADGE, new CBitmapStatic);
    m_badge->resize(m_logo->size());

    // Pages 0 to 2 are the ones LayoutMainWindow adds to the sheet; 3 and 4 go through ShowPage
    // too but are not added there.
    OnCommand(IDC_CONFIG_BUTTON, [this] { ShowPage(0); });
    OnCommand(IDC_LIVE_BUTTON, [this] { ShowPage(1); });
    OnCommand(IDC_HISTORY_BUTTON, [this] { ShowPage(2); });
    OnCommand(IDC_SYSTEM_BUTTON, [this] { ShowPage(3); });
    OnCommand(IDC_DATA_BUTTON, [this] { ShowPage(4); });
    ItemAs<plat::ImageButton>(IDC_DATA_BUTTON)
        ->SetTooltipText(QStringLiteral("Data service: record list, timed export and e-mail"));
    OnCommand(IDC_MINIMISE, [this] { showMinimized(); });
    OnCommand(IDC_EXIT, [this] { OnExit(); });
}

void CDatalogClientDlg::WireWorkers() {
    // Runs when the link asks, not now: at this point OnInitDialog has not yet read the settings.
    // The caller gets a copy of the values as they stand at that moment.
    m_link.config = [] {
        LinkConfig cfg;
        cfg.linkMode = g_Settings.LinkMode;
        cfg.passiveProtocol = g_Settings.ServerProtocol;
        cfg.passivePort = g_Settings.ServerPort;
        cfg.listenAddress = g_Settings.ServerIP;
        cfg.activeProtocol = g_Settings.ClientProtocol;
        return cfg;
    };
    m_link.showLinkState = [this](int state) { ShowLinkState(state); };
    m_link.setPollTimer = [this](bool run) {
        // One second, because PollDue goes by the exact second of the clock; a slower tick would
        // step over moments that are due.
        if (run)
            SetTimer(kPollTimer, 1000);
        else
            KillTimer(kPollTimer);
    };
    m_link.configPage = m_configPage.Port();
    m_link.liveView = m_liveView.Port();
    m_relaySender.liveView = m_liveView.Port();
    m_download.historyView = m_historyView.Port();
    m_download.activeProtocol = [] { return g_Settings.ClientProtocol; };
}

void CDatalogClientDlg::OnCreate() {
    // A rectangle set beforehand is kept. With no screen to ask, the template's own size serves.
    if (m_screenRect.isEmpty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        m_screenRect = screen ? screen->geometry() : QRect(0, 0, kLayoutWidth, kLayoutHeight);
    }
    // The factors come from the window as its template makes it, before it fills the screen:
    // 942 x 609 at the normal desktop scale. Taken from the screen's size they would make every
    // scaled dialog twice as large on a large screen.
    const auto [scaleX, scaleY] = m_desktopScale ? *m_desktopScale : plat::DesktopScale(screen());
    // Cut to whole pixels before the factors are taken from it: at a scale of 1.25 the width is
    // 1177, not 1177.5, so the horizontal factor is about 1.2495.
    const QSize created(static_cast<int>(kLayoutWidth * scaleX), static_cast<int>(kLayoutHeight * scaleY));
    // Kept in single precision, as every page multiplies by them.
    plat::g_LayoutScaleX = static_cast<float>(static_cast<double>(created.width()) / kLayoutWidth);
    plat::g_LayoutScaleY = static_cast<float>(static_cast<double>(created.height()) / kLayoutHeight);
    resize(m_screenRect.size());
}

// The order matters: OnCreate gives the factors and the screen rectangle that the layout uses, the
// settings are read before the branches that depend on them, and LayoutMainWindow adds the pages
// before ShowPage is asked for one.
bool CDatalogClientDlg::OnInitDialog() {
    OnCreate();
    // A new run of the window has a new port: the download reports to the current one.
    m_download.mainWindow = Port();

    m_icon = plat::LoadBitmapResource(128);
    if (!m_icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(m_icon)));
    CreateProfileFolders();
    const std::string folder = GetExeFolder();
    ReadSystemSettings(folder);
    ReadMailSettings(folder);
    ReadCentreSettings(folder);
    // Server run mode keeps its pages in a tree of its own.
    if (g_Settings.RunMode == 0)
        CreateProfileFolders(0);
    HistoryDownloadIdle = true;
    SetTimer(kClockTimer, 1000);
    // Called once by hand, so the clock does not stand empty until the first tick.
    OnClockTimer();
    ShowItem(IDC_GREY_LAMP, false);
    LayoutMainWindow();
    ShowLinkState(0);
    m_logo->m_state = 3;
    m_logo->update();
    SetTimer(kRelayTimer, 1000);
    if (m_linkPicture->LoadFromResource(560))
        m_linkPicture->Start();

    // With automatic log-in the stored page profile and link mode are used without asking;
    // otherwise the startup dialog comes first and the configuration page is told by message.
    if (g_Settings.AutoLogin == 1) {
        ProfileDisplayModes[PageProfileEntry] = g_Settings.PageProfile;
        ShowPage(0);
        ConnectStoredMode();
    } else {
        if (!RunStartupDialog()) {
            // Cancel at start ends the program before the window is ever shown.
            EndDialog(plat::IDCANCEL);
            // Leaves before the centre timer and LogInStored, so a cancelled start makes no log-in
            // to the centre.
            return true;
        }
        ShowPage(0);
        m_configPage.SendMessage(WM_CONFIG_MODE, 0, 0);
    }
    m_badge->m_state = g_Settings.PageProfile;
    m_badge->update();
    SetTimer(kCentreTimer, kCentreRefreshMs);
    LogInStored();
    SetItemText(IDC_VERSION, kVersionText);
    SetLinkModeLabel(g_Settings.LinkMode);
    m_liveView.SendMessage(WM_LIVE_COMMAND, 0, 5);
    return true;
}

// Mode 0 is the one labelled "Passive Mode"; any other value takes the upload way.
void CDatalogClientDlg::ConnectStoredMode() {
    if (g_Settings.LinkMode == 0)
        m_configPage.OnServerConnect();
    else
        m_configPage.OnUploadConnect();
}

// Places the controls from the screen's edges inwards, with offsets and sizes scaled by the
// factors from OnCreate, which must have run. A second call moves things again but adds no page
// twice.
void CDatalogClientDlg::LayoutMainWindow() {
    const double sx = plat::g_LayoutScaleX;
    const double sy = plat::g_LayoutScaleY;
    // Cuts towards zero: 25 at a factor of 1.5 gives 37.
    auto s = [](double factor, int value) { return static_cast<int>(value * factor); };

    m_sheet.UseFullClientRect();
    m_screenWidth = m_screenRect.width();
    m_screenHeight = m_screenRect.height();
    const int W = m_screenWidth;
    const int H = m_screenHeight;
    move(m_screenRect.topLeft());
    resize(W, H);
    const int L = 0, T = 0, R = W, B = H;

    m_sheet.SetItemSize(QSize(0, 0));
    const int strip = s(sy, kStripHeight);
    // One strip is left free at the top for the buttons and one at the bottom for the status
    // items: with H 1080 and a strip of 40 the sheet covers 40 to 1040.
    m_sheet.setGeometry(0, strip, W, H - 2 * strip);
    if (!m_pagesAdded) {
        m_sheet.AddPage(&m_configPage, CCDirectModeConfigDlg::IDD);
        m_sheet.AddPage(&m_liveView, CLiveDataDlg::IDD);
        m_sheet.AddPage(&m_historyView, CHistoryDataDlg::IDD);
        m_pagesAdded = true;
    }

    auto* minimise = PageButton(IDC_MINIMISE);
    minimise->SetImages(plat::LoadBitmapResource(357), plat::LoadBitmapResource(358), kPureRed);
    auto* exitButton = PageButton(IDC_EXIT);
    exitButton->SetImages(plat::LoadBitmapResource(359), plat::LoadBitmapResource(360), kPureRed);

    // With R 1920 and a factor of 1 this button covers 1850 to 1880 and the exit button 1880 to
    // 1920, side by side up to the edge.
    MoveItem(IDC_MINIMISE, QRect(R - s(sx, 70), T + s(sy, 1), s(sx, 30), s(sy, 18)));
    MoveItem(IDC_EXIT, QRect(R - s(sx, 40), T + s(sy, 1), s(sx, 40), s(sy, 18)));
    MoveItem(IDC_VERSION, QRect(R - s(sx, 90), B - s(sy, 20), s(sx, 90), s(sy, 30)));
    MoveItem(IDC_CLOCK, QRect(L + s(sx, 50), B - s(sy, 20), s(sx, 150), s(sy, 20)));
    // The icon and the lamps take their vertical offset from the horizontal factor, the
    // animated picture from the vertical one.
    MoveItem(IDC_ICON, QRect(L + s(sx, 10), B - s(sx, 25), s(sx, 24), s(sy, 24)));
    MoveItem(IDC_LINK_LAMP, QRect(L + s(sx, 220), B - s(sx, 25), s(sx, 24), s(sy, 24)));
    MoveItem(IDC_GREY_LAMP, QRect(L + s(sx, 220), B - s(sx, 25), s(sx, 24), s(sy, 24)));
    MoveItem(IDC_LINK_PICTURE, QRect(L + s(sx, 220), B - s(sy, 25), s(sx, 24), s(sy, 24)));
    // Only the label's position is scaled; its size stays as it was.
    const QSize mode = ItemRect(IDC_LINK_MODE).size();
    MoveItem(IDC_LINK_MODE, QRect(L + s(sx, 250), B - s(sy, 20), mode.width(), mode.height()));
    const int w = m_logo->width();
    const int h = m_logo->height();
    MoveItem(IDC_LOGO, QRect(R - s(sx, 100) - w, B - h, w, h));
    // The badge's left edge, not its centre, stands at the middle of the screen.
    MoveItem(IDC_PAGE_BADGE, QRect((R - L) / 2 + L, B - h, w, h));
    // The bars start where the last third of the width begins and end at the logo's left edge.
    // With R 1920, a factor of 1 and a logo 100 wide, t is 640: the bar runs from 1280 for 440
    // pixels to 1720, where the logo starts.
    const int t = (R - L) / 3;
    for (int id : {IDC_PROGRESS_BAR, IDC_DOWNLOAD_BAR})
        MoveItem(id, QRect(R - t, B - s(sy, 23), t - s(sx, 100) - w, s(sy, 20)));

    // A layout leaves both bars hidden, whatever they showed before.
    ShowItem(IDC_SEPARATOR, false);
    ShowItem(IDC_PROGRESS_BAR, false);
    ShowItem(IDC_DOWNLOAD_BAR, false);
}

// Each known state shows one of the three controls and hides the other two, since they lie on top
// of each other: 0 the animated picture, 1 the link lamp, 2 the grey lamp. Any other state changes
// nothing.
void CDatalogClientDlg::ShowLinkState(int state) {
    if (state == 0) {
        ShowItem(IDC_LINK_LAMP, false);
        ShowItem(IDC_GREY_LAMP, false);
        ShowItem(IDC_LINK_PICTURE, true);
    } else if (state == 1) {
        ShowItem(IDC_LINK_LAMP, true);
        ShowItem(IDC_GREY_LAMP, false);
        ShowItem(IDC_LINK_PICTURE, false);
    } else if (state == 2) {
        // Running, but refusing loggers: the grey lamp until accepting works again.
        ShowItem(IDC_GREY_LAMP, true);
        ShowItem(IDC_LINK_LAMP, false);
        ShowItem(IDC_LINK_PICTURE, false);
    }
}

// A mode other than 0 or 1 leaves the label's text as it is.
void CDatalogClientDlg::SetLinkModeLabel(int linkMode) {
    if (linkMode == 1)
        SetItemText(IDC_LINK_MODE, "Active Mode");
    else if (linkMode == 0)
        SetItemText(IDC_LINK_MODE, "Passive Mode");
}

plat::ImageButton* CDatalogClientDlg::PageButton(int id) const {
    return ItemAs<plat::ImageButton>(id);
}

// First gives each button its ordinary image, then replaces that of the chosen page. So the button
// chosen before goes back without being remembered: for page 1 the live button gets 229 and then
// 232. Page 3 has no image of its own for being chosen.
void CDatalogClientDlg::SetPageButtonImages(int page) {
    auto give = [this](int id, int image) {
        PageButton(id)->SetImages(plat::LoadBitmapResource(image), QImage(), kPureGreen);
    };
    give(IDC_CONFIG_BUTTON, 288);
    give(IDC_SPARE_BUTTON, 288);
    give(IDC_LIVE_BUTTON, 229);
    give(IDC_HISTORY_BUTTON, 231);
    give(IDC_SYSTEM_BUTTON, 350);
    // While its page is chosen the data button has the same image, 291, in both places; otherwise
    // it gets 290 and 292.
    PageButton(IDC_DATA_BUTTON)
        ->SetImages(plat::LoadBitmapResource(page == kDataTab ? 291 : 290),
                    plat::LoadBitmapResource(page == kDataTab ? 291 : 292), kPureGreen);
    if (page == 0)
        give(IDC_CONFIG_BUTTON, 289);
    else if (page == 1)
        give(IDC_LIVE_BUTTON, 232);
    else if (page == 2)
        give(IDC_HISTORY_BUTTON, 230);
}

void CDatalogClientDlg::OnPaint(QPainter& painter) {
    if (isMinimized())
        return;
    plat::Dc dc(painter);
    plat::Font font;
    CreateCalibriFont(font, 30, 9, plat::FW_BOLD);
    // Without the font the title is still drawn, in the font the context already has.
    if (!font.IsNull())
        dc.SelectFont(font);
    dc.SetTextColor(plat::RGB(255, 255, 255));
    dc.SetBkMode(plat::TRANSPARENT);
    const std::string title = "Corvane";
    // Measured after the font is selected, so the width is that of the text as drawn: 100 wide in
    // a window of 1920, it starts at 910.
    const QSize extent = dc.GetTextExtent(title);
    dc.TextOut((width() - extent.width()) / 2, 10, title);
    font.Release();
}

// ---------------------------------------------------------------- timers

std::tm CDatalogClientDlg::Now() const {
    // A clock set here replaces the system's for both the time shown and the polling.
    if (m_clock)
        return m_clock();
    return plat::LocalTime(std::time(nullptr));
}

void CDatalogClientDlg::OnTimer(unsigned id) {
    switch (id) {
    case kClockTimer:
        OnClockTimer();
        break;
    case kLiveCheckTimer:
        OnLiveCheckTimer();
        break;
    case kRelayTimer:
        m_relaySender.OnRelayTimer();
        break;
    case kPollTimer:
        OnPollTimer();
        break;
    case kCentreTimer:
        // Renews a log-in that holds; when there is none, this timer does not start one.
        if (m_centre.LoggedIn())
            m_centre.LogIn(true);
        break;
    default:
        break;
    }
}

void CDatalogClientDlg::OnClockTimer() {
    const std::tm now = Now();
    SetItemText(IDC_CLOCK, plat::FormatTime("%d/%m/%Y %H:%M:%S", now));
}

// Works by a count of ticks that is raised last, so a tick sees the count before its own. The two
// pending flags let each notice be given once: the first at the first tick from 5 to 59, the
// second at 60.
void CDatalogClientDlg::OnLiveCheckTimer() {
    if (m_liveCheckSeconds >= 5 && m_liveCheckSeconds <= 59 && m_busyNoticePending) {
        if (m_progress)
            m_progress->SetMessage("Network busy, please wait.");
        m_busyNoticePending = false;
    } else if (m_liveCheckSeconds == 60 && m_giveUpNoticePending) {
        if (m_progress) {
            m_progress->SetMessage("Network busy, please try again later.");
            if (CAnimatedPicture* picture = m_progress->Picture()) {
                picture->StopAnimation();
                picture->hide();
            }
        }
        // The counting ends but the progress window stays with its last message; WM_PROGRESS_CLOSE
        // takes it down and clears g_LiveCheckRunning.
        KillTimer(kLiveCheckTimer);
        m_giveUpNoticePending = false;
    }
    ++m_liveCheckSeconds;
}

// Keeps no memory of the last poll: the time alone decides, by whole multiples on the clock. "15
// Minute" is due at 10:30:00, but not at 10:30:01 or 10:31:00, however long ago the link started.
bool CDatalogClientDlg::PollDue(const std::string& interval, int hour, int minute, int second) {
    struct Rule {
        const char* text;
        int secondStep; // 0: the second plays no part
        // A step as large as the unit, 60 here or 24 for hours, is met only by 0. So "02 Hour",
        // with 60, 60 and 2, is due at 14:00:00 but not at 15:00:00, and "24 Hour" only at
        // midnight.
        int minuteStep;
        int hourStep;
    };
    // A step of 1 with the second, minute or hour at 0 reads "on the boundary of that unit".
    static const Rule rules[] = {
        {"05 Seconds", 5, 0, 0}, {"15 Seconds", 15, 0, 0}, {"30 Seconds", 30, 0, 0}, {"01 Minute", 60, 0, 0},
        {"05 Minute", 60, 5, 0}, {"15 Minute", 60, 15, 0}, {"30 Minute", 60, 30, 0}, {"01 Hour", 60, 60, 0},
        {"02 Hour", 60, 60, 2},  {"06 Hour", 60, 60, 6},   {"12 Hour", 60, 60, 12},  {"24 Hour", 60, 60, 24},
    };
    // Means no polling, and has to be caught before the table, since a text not found there counts
    // as due.
    if (interval == "00")
        return false;
    for (const Rule& rule : rules) {
        if (interval != rule.text)
            continue;
        // Divides without testing for 0, unlike the two steps below, so each row needs a second
        // step above 0, as all have now.
        if (second % rule.secondStep != 0)
            return false;
        if (rule.minuteStep && minute % rule.minuteStep != 0)
            return false;
        if (rule.hourStep && hour % rule.hourStep != 0)
            return false;
        return true;
    }
    return true; // an interval the list does not know polls on every tick
}

void CDatalogClientDlg::OnPollTimer() {
    // Tested on every tick, as the protocol setting can change and the link can end while the
    // timer runs.
    if (g_Settings.ClientProtocol != 1 || !g_ActiveLinkRunning.load())
        return;
    // Read once, so hour, minute and second belong to the same moment.
    const std::tm now = Now();
    if (PollDue(g_Settings.UploadInterval, now.tm_hour, now.tm_min, now.tm_sec))
        m_link.StartPollAll();
}
