// The client's main window (template 102): fills the screen, hosts the configuration page, the
// live view and the history view in a tab sheet without visible tabs, switches between them
// with its own buttons, and owns the device link, the record download and the relay sender.
//
// Timers (1000 ms each): 6 the clock, 7 the Live Check notices, 8 the relay command queue,
// 20 the active link's poll schedule.
//
// Messages it handles (all sent synchronously):
//   WM_LINK_START (0, 0), WM_LINK_STOP (0, 0)   from the configuration page, and to itself
//   WM_HISTORY_DOWNLOAD (0, 1)                  from the history view
//   WM_LIVE_CHECK (0, 0 began / 1 start / 2 ended), WM_PROGRESS_CLOSE (0, 1)
//   WM_DOWNLOAD_PROGRESS (DownloadBar, value)   from the record download
#pragma once

#include "client/app/CLoginDlg.h"
#include "client/config/CCDirectModeConfigDlg.h"
#include "client/dataservice/CCentreService.h"
#include "client/dataservice/CLHDataInfoDlg.h"
#include "client/history/CHistoryDataDlg.h"
#include "client/link/CDeviceLink.h"
#include "client/link/RecordDownload.h"
#include "client/link/RelayCommandSender.h"
#include "client/live/CLiveDataDlg.h"
#include "client/records/ClientMessages.h"
#include "client/records/TextTriple.h"
#include "client/settings/TextPair.h"
#include "client/widgets/CAnimatedPicture.h"
#include "client/widgets/CBitmapStatic.h"
#include "client/widgets/CPageSheet.h"
#include "client/widgets/CProgress.h"
#include "platform/ui/Window.h"

#include <QImage>
#include <QRect>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class ImageButton;
}

// The page on show: 0 configuration page, 1 live view, 2 history view (UI thread only).
extern int g_CurrentPage;

class CDatalogClientDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 102,
        IDC_PAGE_SHEET = 1000,
        IDC_CONFIG_BUTTON = 1001,
        IDC_LIVE_BUTTON = 1002,
        IDC_HISTORY_BUTTON = 1003,
        IDC_SPARE_BUTTON = 1004, // hidden, no action
        IDC_SYSTEM_BUTTON = 1265,
        IDC_DATA_BUTTON = 1266, // the data pages: records of the data service, export and e-mail
        IDC_MINIMISE = 1024,
        IDC_EXIT = 1025,
        IDC_CLOCK = 1029,
        IDC_SEPARATOR = 1030,
        IDC_VERSION = 1033,
        IDC_PROGRESS_BAR = 1038,
        IDC_LINK_LAMP = 1047,
        IDC_ICON = 1068,
        IDC_DOWNLOAD_BAR = 1279,
        IDC_LOGO = 1288,
        IDC_PAGE_BADGE = 1289,
        IDC_LINK_MODE = 1296,
        IDC_GREY_LAMP = 1310,
        IDC_LINK_PICTURE = 1350,
    };
    static constexpr unsigned kClockTimer = 6;
    static constexpr unsigned kLiveCheckTimer = 7;
    static constexpr unsigned kRelayTimer = 8;
    static constexpr unsigned kPollTimer = 20;
    // Logs in again while logged in, so the data service keeps admitting this program.
    static constexpr unsigned kCentreTimer = 21;
    static constexpr unsigned kCentreRefreshMs = 240000; // well inside the service's idle time
    // The tab of the data pages' host, added when "Data" is first pressed.
    static constexpr int kDataTab = 3;
    // The layout the positions are given for.
    static constexpr int kLayoutWidth = 942;
    static constexpr int kLayoutHeight = 609;
    // The top and bottom strips around the tab sheet, before scaling.
    static constexpr int kStripHeight = 42;

    explicit CDatalogClientDlg(QWidget* parent = nullptr);
    // Stops the link and joins every thread the window owns.
    ~CDatalogClientDlg() override;

    bool OnInitDialog() override;
    // Enter and Escape leave as the exit button does, so a running link is stopped first.
    void OnOK() override { OnExit(); }
    void OnCancel() override { OnExit(); }
    void OnTimer(unsigned id) override;

    void LayoutMainWindow();
    // 0 stopped (animated picture), 1 running (blue lamp), 2 running but refusing loggers (grey
    // lamp); other values change nothing.
    void ShowLinkState(int state);
    void SetLinkModeLabel(int linkMode);
    void SetPageButtonImages(int page);
    // 0 configuration page, 1 live view, 2 history view, 3 the start-up dialog again, 4 the
    // data pages (their windows and workers start the first time).
    void ShowPage(int page);
    // Runs the start-up dialog with the stored choices; true (and the choices stored) on OK.
    bool RunStartupDialog();
    // The exit button: stops a running link, then ends the window.
    void OnExit();
    void ShowAbout();

    // When a poll of every logger starts for the upload interval text at that local time.
    static bool PollDue(const std::string& uploadInterval, int hour, int minute, int second);

    // ---- set before the window opens (tests)
    // Local time for the clock and the poll schedule; the system's by default.
    using Clock = std::function<std::tm()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // The screen the window fills; the primary screen's by default.
    void SetScreenRect(const QRect& rect) { m_screenRect = rect; }
    // The desktop's scale (1.0 at 96 dots per inch), which sizes the window as created from its
    // template; the screen's by default.
    void SetDesktopScale(double x, double y) { m_desktopScale = {x, y}; }

    // ---- what the window owns
    CPageSheet& PageSheet() { return m_sheet; }
    CCDirectModeConfigDlg& ConfigPage() { return m_configPage; }
    CLiveDataDlg& LiveView() { return m_liveView; }
    CHistoryDataDlg& HistoryView() { return m_historyView; }
    CLHDataInfoDlg& DataPages() { return m_dataInfo; }
    CCentreService& Centre() { return m_centre; }
    CLoginDlg& StartupDialog() { return m_login; }
    CDeviceLink& Link() { return m_link; }
    CRecordDownload& Download() { return m_download; }
    CRelayCommandSender& RelaySender() { return m_relaySender; }
    CProgress* ProgressWindow() const { return m_progress.get(); }
    CBitmapStatic& PageBadge() { return *m_badge; }
    int LiveCheckSeconds() const { return m_liveCheckSeconds; }
    bool LiveViewShown() const { return m_liveViewShown; }
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }

protected:
    void OnPaint(QPainter& painter) override;
    // The window's close box and Alt+F4 are ignored: only the exit button ends the program.
    void OnClose() override {}
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildControls();
    void WireWorkers();
    void OnCreate();
    std::tm Now() const;
    void OnClockTimer();
    void OnLiveCheckTimer();
    void OnPollTimer();
    void StartLiveCheckProgress();
    void EndLiveCheck();
    void DestroyProgress();
    void OnDownloadProgress(unsigned code, long value);
    // The configuration page's Connect for the stored link mode.
    void ConnectStoredMode();
    void WireCentre();
    // A log-in with the stored data-service settings when they are complete.
    void LogInStored();
    void OnCentreDevicesChanged();
    plat::ImageButton* PageButton(int id) const;

    // Members in the order the window builds them; destroyed in reverse, so the pages go
    // before the sheet that holds their windows.
    CPageSheet m_sheet;
    CLiveDataDlg m_liveView;
    CHistoryDataDlg m_historyView;
    CLoginDlg m_login;
    CCDirectModeConfigDlg m_configPage;
    TextPair m_textPair;
    TextTriple m_textTriple;
    std::unique_ptr<CProgress> m_progress;
    CBitmapStatic* m_logo = nullptr;
    CBitmapStatic* m_badge = nullptr;
    CAnimatedPicture* m_linkPicture = nullptr;
    // The data pages' host, a page of the sheet from the first "Data"; the main window's own
    // record list and setup pages stay held without windows.
    CLHDataInfoDlg m_dataInfo;
    CHistorySortDataDlg m_recordListPage;
    CLiveSortDataDlg m_setupPage;
    CCentreService m_centre{*this};
    // The workers report to the pages above, so they stop first.
    CDeviceLink m_link;
    CRecordDownload m_download;
    CRelayCommandSender m_relaySender;

    QImage m_icon;
    QRect m_screenRect;
    std::optional<std::pair<double, double>> m_desktopScale;
    Clock m_clock;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_liveCheckSeconds = 0;
    bool m_busyNoticePending = true;
    bool m_giveUpNoticePending = true;
    bool m_liveViewShown = false;
    bool m_pagesAdded = false;
    bool m_dataPagesAdded = false;
    // What the last log-in or log-out told, for the setup page when it opens later.
    std::string m_centreStatus;
};
