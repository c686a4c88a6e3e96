// The main window and the data service: the stored settings' log-in, and where the log-in's
// outcome and a new device list are shown (the requests and replies are CCentreService's).
#include "client/app/CDatalogClientDlg.h"

#include "client/dataservice/ServerSettings.h"
#include "client/records/ClientGlobals.h"
#include "client/settings/Settings.h"

void CDatalogClientDlg::WireCentre() {
    m_centre.SetHistoryView(&m_historyView, [] { return true; });
    m_centre.SetRecordListPage(&m_dataInfo.RecordListPage(),
                               [this] { return m_dataInfo.RecordListPage().HasWindow(); });
    m_centre.onLogIn = [this](bool, const std::string& message) {
        m_centreStatus = message;
        if (m_dataInfo.SetupPage().HasWindow())
            m_dataInfo.SetupPage().ShowServiceStatus(message);
    };
    m_centre.devicesChanged = [this] { OnCentreDevicesChanged(); };
}

void CDatalogClientDlg::LogInStored() {
    if (MissingCentreSetting(GetCentreSettings()).empty())
        m_centre.LogIn(false);
}

void CDatalogClientDlg::OnCentreDevicesChanged() {
    CHistorySortDataDlg& list = m_dataInfo.RecordListPage();
    if (list.HasWindow() && list.isVisible())
        list.FillDeviceList();
    // The live view's elements name the service's loggers in server run mode; once it has
    // named them they follow the list.
    if (g_Settings.RunMode == 0 && m_liveViewShown)
        m_liveView.SendMessage(WM_LIVE_COMMAND, 0, 3);
}
