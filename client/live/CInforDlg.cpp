/*
 * Shows nine lines of text about one channel in a pop-up. The constructor stacks empty labels, and
 * OnInitDialog writes the public fields into them, so these must be filled in before it runs. The
 * first letter of m_channel decides whether the last two lines show limits, show sound settings or
 * are cut off.
 */
#include "client/live/CInforDlg.h"

#include "client/hmi/ElementText.h"
#include "client/records/TextNumbers.h"

#include <QLabel>

namespace {

// Listed from top to bottom. The alarm rows must stay last, since CutAlarmRows shortens the window
// from below.
constexpr int kRows[] = {CInforDlg::IDC_DEVICE_ID,    CInforDlg::IDC_DEVICE_NAME, CInforDlg::IDC_CHANNEL,
                         CInforDlg::IDC_CHANNEL_NAME, CInforDlg::IDC_DATE,        CInforDlg::IDC_TIME,
                         CInforDlg::IDC_VALUE,        CInforDlg::IDC_ALARM_1,     CInforDlg::IDC_ALARM_2};

} // namespace

CInforDlg::CInforDlg(QWidget* page) : CInfoPopup(page, 173, 159, plat::IDOK, QRect()) {
    MoveItem(plat::IDOK, Dlu(155, 0, 18, 10));
    int y = 16;
    for (int id : kRows) {
        AddControl(id, new QLabel, Dlu(13, y, 146, 10));
        y += 15;
    }
}

bool CInforDlg::OnInitDialog() {
    SetItemText(IDC_DEVICE_ID, "Device ID : " + m_deviceId);
    SetItemText(IDC_DEVICE_NAME, "Device Name : " + m_deviceName);
    SetItemText(IDC_CHANNEL, "Channel No. : " + m_channel);
    SetItemText(IDC_CHANNEL_NAME, "Channel Name : " + m_channelName);
    // Takes the digits by position and puts its own dashes between them: "12/31/2024" shows as
    // "12-31-2024".
    SetItemText(IDC_DATE, m_uploadDate.empty()
                              ? "Upload Date :"
                              : "Upload Date : " + TextSlice(m_uploadDate, 0, 2) + "-" +
                                    TextSlice(m_uploadDate, 3, 2) + "-" + TextSlice(m_uploadDate, 6, 4));
    SetItemText(IDC_TIME, "Upload Time : " + m_uploadTime);
    SetItemText(IDC_VALUE, "Current Value : " + m_currentValue);
    // An empty channel gives '\0', which matches no kind and so ends in CutAlarmRows.
    const char kind = m_channel.empty() ? '\0' : m_channel[0];
    const bool device = !m_deviceId.empty() && m_deviceId != "NULL";
    if (device && (kind == 'A' || kind == 'U')) {
        SetItemText(IDC_ALARM_1, "High Alarm Value : " + FormatElementValue(m_highLimit));
        SetItemText(IDC_ALARM_2, "Low Alarm Value : " + FormatElementValue(m_lowLimit));
    } else if (device && kind == 'K') {
        SetItemText(IDC_ALARM_1, "Sound Alarm Time: " + std::to_string(m_alarmSoundSeconds) + " seconds");
        SetItemText(IDC_ALARM_2,
                    std::string("Alarm Type : ") + (m_alarmType != 0 ? "Close/Resume" : "Open/Loss"));
    } else {
        CutAlarmRows();
    }
    // Comes after CutAlarmRows because the position is worked out from the final height.
    Place();
    return true;
}
