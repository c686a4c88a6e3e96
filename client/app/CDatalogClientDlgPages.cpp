// The main window: page switching, the start-up dialog, the Live Check progress window, the
// download bar, exit and the About box.
#include "client/app/CDatalogClientDlg.h"

#include "client/app/CAboutDlg.h"
#include "client/records/ClientGlobals.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/ui/Prompt.h"

#include <QMouseEvent>
#include <QProgressBar>

namespace {

bool LinkRuns() {
    return g_PassiveLinkRunning.load() || g_ActiveLinkRunning.load();
}

} // namespace

void CDatalogClientDlg::ShowPage(int page) {
    switch (page) {
    case 0:
        m_sheet.SetCurSel(0);
        g_CurrentPage = 0;
        SetPageButtonImages(0);
        break;
    case 1: {
        if (!LinkRuns()) {
            plat::MessageBox(this, "Please login to access the operation.");
            return;
        }
        m_sheet.SetCurSel(1);
        g_CurrentPage = 1;
        SetPageButtonImages(1);
        const bool direct = g_Settings.RunMode != 0;
        // In server mode the code sent is 0, which the live view ignores.
        m_liveView.SendMessage(WM_LIVE_COMMAND, 0, direct ? 2 : 0);
        if (!m_liveViewShown) {
            m_liveView.SendMessage(WM_LIVE_COMMAND, direct ? 1 : 0, 3);
            m_liveView.SendMessage(WM_LIVE_COMMAND, 0, 7);
            m_configPage.SendMessage(WM_CONFIG_RELOAD, 0, 0);
            m_liveViewShown = true;
        }
        break;
    }
    case 2:
        // In server run mode the view's records come from the data service, not from a link.
        if (g_Settings.RunMode == 0) {
            if (!m_centre.LoggedIn()) {
                plat::MessageBox(this, "Please login to access the operation.");
                return;
            }
        } else if (g_Settings.LinkMode != 1) {
            plat::MessageBox(this, "History is only supported in active mode.");
            return;
        } else if (!LinkRuns()) {
            plat::MessageBox(this, "Please login to access the operation.");
            return;
        }
        m_sheet.SetCurSel(2);
        g_CurrentPage = 2;
        SetPageButtonImages(2);
        m_historyView.SendMessage(WM_HISTORY_COMMAND, 0, 2);
        break;
    case 3: {
        const int runMode = g_Settings.RunMode;
        if (!RunStartupDialog())
            return;
        // The service's loggers name the pages of server run mode.
        if (g_Settings.RunMode == 0 && runMode != 0 && !m_centre.LoggedIn())
            LogInStored();
        SetLinkModeLabel(g_Settings.LinkMode);
        m_configPage.SendMessage(WM_CONFIG_MODE, 0, 0);
        ProfileModeCounts.fill(0);
        for (plat::LPARAM code : {6, 5, 7})
            m_liveView.SendMessage(WM_LIVE_COMMAND, 0, code);
        for (plat::LPARAM code : {1, 7})
            m_historyView.SendMessage(WM_HISTORY_COMMAND, 0, code);
        m_badge->m_state = g_Settings.PageProfile;
        m_badge->repaint();
        m_sheet.SetCurSel(0);
        g_CurrentPage = 0;
        SetPageButtonImages(0);
        if (g_Settings.AutoLogin == 1) {
            ShowPage(0);
            ConnectStoredMode();
        }
        break;
    }
    case 4:
        if (!m_dataPagesAdded) {
            m_sheet.AddPage(&m_dataInfo, CLHDataInfoDlg::IDD);
            m_dataPagesAdded = true;
            if (!m_centreStatus.empty())
                m_dataInfo.SetupPage().ShowServiceStatus(m_centreStatus);
        }
        m_sheet.SetCurSel(kDataTab);
        g_CurrentPage = kDataTab;
        SetPageButtonImages(kDataTab);
        break;
    default:
        break;
    }
}

bool CDatalogClientDlg::RunStartupDialog() {
    m_login.RunMode = g_Settings.RunMode;
    m_login.LinkMode = g_Settings.LinkMode;
    m_login.PageProfile = g_Settings.PageProfile;
    m_login.AutoLogin = g_Settings.AutoLogin;
    const bool ok = m_login.DoModal() == plat::IDOK;
    // Built again when the dialog next opens.
    m_login.ReleaseTitleButton();
    if (!ok)
        return false;
    // The link of the old mode stops before the new mode is stored, as it reads the settings.
    if (m_login.LinkMode != g_Settings.LinkMode && LinkRuns() && !g_LinkStopped.load())
        SendMessage(WM_LINK_STOP, 0, 0);
    g_Settings.RunMode = m_login.RunMode;
    g_Settings.LinkMode = m_login.LinkMode;
    g_Settings.PageProfile = m_login.PageProfile;
    g_Settings.AutoLogin = m_login.AutoLogin;
    ProfileDisplayModes[PageProfileEntry] = m_login.PageProfile;
    WriteSystemSettings(GetExeFolder());
    // Server run mode keeps its pages in a tree of its own.
    if (g_Settings.RunMode == 0)
        CreateProfileFolders(0);
    return true;
}

// ---------------------------------------------------------------- Live Check

void CDatalogClientDlg::DestroyProgress() {
    if (!m_progress)
        return;
    m_progress->hide();
    // The close that brought us here may still be running inside the progress window.
    m_progress.release()->deleteLater();
}

void CDatalogClientDlg::StartLiveCheckProgress() {
    DestroyProgress();
    m_progress = std::make_unique<CProgress>(this, this);
    m_progress->Create(nullptr);
    m_progress->showNormal();
    const QRect area = isVisible() ? geometry() : m_screenRect;
    QRect frame = m_progress->frameGeometry();
    frame.moveCenter(area.center());
    m_progress->move(frame.topLeft());
    g_LiveCheckRunning = true;
    m_liveCheckSeconds = 0;
    m_busyNoticePending = true;
    m_giveUpNoticePending = true;
    SetTimer(kLiveCheckTimer, 1000);
    m_progress->SetMessage("Retrieving data in progress...");
}

void CDatalogClientDlg::EndLiveCheck() {
    KillTimer(kLiveCheckTimer);
    if (m_progress)
        m_progress->hide();
    g_LiveCheckRunning = false;
    m_liveCheckSeconds = 0;
    m_busyNoticePending = true;
    m_giveUpNoticePending = true;
}

// ---------------------------------------------------------------- download bar

void CDatalogClientDlg::OnDownloadProgress(unsigned code, long value) {
    auto* bar = ItemAs<QProgressBar>(IDC_DOWNLOAD_BAR);
    if (!bar)
        return;
    switch (code) {
    case DownloadBarHide:
        bar->hide();
        break;
    case DownloadBarShow:
        bar->show();
        break;
    case DownloadBarRange:
        bar->setRange(0, static_cast<int>(value));
        break;
    case DownloadBarPosition:
        bar->setValue(static_cast<int>(value));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- exit, About

void CDatalogClientDlg::OnExit() {
    // Also a link that is still binding its port is stopped, so no listener outlives the
    // window; stopping joins every link thread, so nothing is left to wait for afterwards.
    SendMessage(WM_LINK_STOP, 0, 0);
    // The data service stops admitting this machine's address now rather than minutes later.
    if (m_centre.LoggedIn()) {
        // A transfer still running is not waited for.
        m_centre.Client().StopTransfer();
        m_centre.LogOut();
        plat::WaitPumping([this] { return !m_centre.Client().ExchangeBusy(); }, 3000);
    }
    EndDialog(plat::IDOK);
}

void CDatalogClientDlg::ShowAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CDatalogClientDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton && p.x() >= 0 && p.x() < m_screenWidth && p.y() >= 0 &&
        p.y() < kStripHeight)
        ShowAbout();
    plat::Dialog::mousePressEvent(event);
}
