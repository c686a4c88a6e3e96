/*
 * Shows a wind element's device, speed and direction details as a column of labels. The
 * constructor creates the labels empty, and OnInitDialog fills them from the members. Both steps
 * work from a table keyed by control id, so a new row needs an entry in each.
 */
#include "client/live/CWindProInfoDlg.h"

#include "client/hmi/ElementText.h"

#include <QLabel>

CWindProInfoDlg::CWindProInfoDlg(QWidget* page) : CInfoPopup(page, 182, 200, plat::IDCANCEL, QRect()) {
    MoveItem(plat::IDCANCEL, Dlu(162, 1, 18, 10));
    // Top edges in dialog units. Rows follow at steps of 12 or 13, and the wider gap from 102 to
    // 126 sets the direction rows apart from the speed rows.
    const std::pair<int, int> rows[] = {
        {IDC_DEVICE_ID, 11},       {IDC_DEVICE_NAME, 24},     {IDC_SPEED_CHANNEL, 37},
        {IDC_SPEED_NAME, 50},      {IDC_SPEED_DATE, 63},      {IDC_SPEED_TIME, 76},
        {IDC_SPEED_VALUE, 89},     {IDC_SPEED_HIGH, 102},     {IDC_DIRECTION_CHANNEL, 126},
        {IDC_DIRECTION_NAME, 139}, {IDC_DIRECTION_DATE, 152}, {IDC_DIRECTION_TIME, 165},
        {IDC_DIRECTION_VALUE, 177}};
    for (const auto& [id, y] : rows)
        AddControl(id, new QLabel, Dlu(13, y, 149, 11));
}

bool CWindProInfoDlg::OnInitDialog() {
    // An id left out here would keep the blank label that the constructor gave it.
    const std::pair<int, std::string> texts[] = {
        {IDC_DEVICE_ID, "Device ID :   " + m_deviceId},
        {IDC_DEVICE_NAME, "Device Name :   " + m_deviceName},
        {IDC_SPEED_CHANNEL, "Wind Speed Channel No. :   " + m_speedChannel},
        {IDC_SPEED_NAME, "Wind Speed Channel Name :   " + m_speedChannelName},
        {IDC_SPEED_DATE, "Upload Date :   " + m_uploadDate},
        {IDC_SPEED_TIME, "Upload Time :   " + m_uploadTime},
        {IDC_SPEED_VALUE, "Wind Speed Value :   " + m_speedValue},
        {IDC_SPEED_HIGH, "Wind Speed High Alarm Value :   " + FormatElementValue(m_speedHighLimit)},
        {IDC_DIRECTION_CHANNEL, "Wind Direction Channel No. :   " + m_directionChannel},
        {IDC_DIRECTION_NAME, "Wind Direction Channel Name :   " + m_directionChannelName},
        {IDC_DIRECTION_DATE, "Upload Date :   " + m_uploadDate},
        {IDC_DIRECTION_TIME, "Upload Time :   " + m_uploadTime},
        {IDC_DIRECTION_VALUE, "Wind Direction Value :   " + m_directionValue},
    };
    for (const auto& [id, text] : texts)
        SetItemText(id, text);
    Place();
    return true;
}
