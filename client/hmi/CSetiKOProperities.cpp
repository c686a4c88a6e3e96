/*
 * Binds a lamp to a logger and one of its channels and, for digital inputs, sets the alarm type
 * and the buzzer time. The lamp type decides which channels are listed and whether the alarm
 * settings are enabled at opening; after that, the code of each chosen channel decides about the
 * settings. Choices and the alarm type go into the members at once, while the buzzer time waits
 * for OnOK. Delete and OK both end with IDOK and differ in m_deleteRequested.
 */
#include "client/hmi/CSetiKOProperities.h"

#include "client/hmi/HmiPictures.h"
#include "client/settings/Settings.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/ColourKey.h"

#include <QGroupBox>
#include <QLabel>

CSetiKOProperities::CSetiKOProperities(QWidget* parent) : CElementPropertyDlg(parent) {
    resize(Dlu(0, 0, 415, 255).size());
    AddDeviceAndChannelLists(IDC_DEVICE_HEADING, " Device ID && Name", IDC_DEVICE_LIST, IDC_CHANNEL_HEADING,
                             " Device CH && Name", IDC_CHANNEL_LIST);

    auto* setup = new QGroupBox(QStringLiteral("Digital Alarm Setup"), this);
    setup->setGeometry(Dlu(146, 11, 259, 95));
    AddLabel(IDC_BUZZER_LABEL, "Alarm Buzzer Timer (seconds) : ", Dlu(160, 39, 114, 10));
    AddBuzzerCombo(IDC_BUZZER, Dlu(276, 38, 120, 12));
    AddLabel(IDC_ALARM_TYPE_LABEL, "Open / Close Triggered Alarm", Dlu(160, 73, 114, 10));
    AddKitButton(IDC_OPEN_LOSS, "Open / Loss", Dlu(276, 69, 60, 12));
    AddKitButton(IDC_CLOSE_RESUME, "Close / Resume", Dlu(336, 69, 60, 12));

    auto* legend = new QGroupBox(QStringLiteral("Digital Alarm LED status"), this);
    legend->setGeometry(Dlu(146, 111, 259, 119));
    struct LegendRow {
        int id;
        int y;
        int picture;
        const char* text;
    };
    const LegendRow rows[] = {
        {IDC_LEGEND_ALERT, 136, hmipic::LampAlarm,
         "Alert             - Open / Close Triggered Alarm , AC Power Loss Alarm "},
        {IDC_LEGEND_NORMAL, 167, hmipic::LampGreen, "Normal        - No Triggered Alarm"},
        {IDC_LEGEND_NA, 198, hmipic::LampGrey,
         "N.A.               - No Data, Channel Disabled or Data Error"},
    };
    for (const LegendRow& row : rows) {
        auto* icon = new QLabel(this);
        // The picture starts 4 units above its text, so its 20 units lie about evenly around the
        // 10 of the label: 132 to 152 against 136 to 146.
        icon->setGeometry(Dlu(160, row.y - 4, 20, 20));
        // Black is keyed out so that the dialog's background shows around the lamp.
        icon->setPixmap(
            QPixmap::fromImage(plat::KeyOut(plat::LoadBitmapResource(row.picture), qRgb(0, 0, 0))));
        AddLabel(row.id, row.text, Dlu(184, row.y, 215, 10));
    }

    // Ends the dialog without OnOK, so an unbound lamp can be deleted as well.
    AddDialogButtons(plat::IDCANCEL, IDC_DELETE, 274, 234, [this] {
        m_deleteRequested = true;
        EndDialog(plat::IDOK);
    });

    OnNotify(IDC_DEVICE_LIST, plat::Notify::SelChange, [this] { OnDeviceChosen(); });
    OnNotify(IDC_CHANNEL_LIST, plat::Notify::SelChange, [this] { OnChannelChosen(); });
    OnCommand(IDC_OPEN_LOSS, [this] { OnAlarmTypeButton(0); });
    OnCommand(IDC_CLOSE_RESUME, [this] { OnAlarmTypeButton(1); });
}

bool CSetiKOProperities::OnInitDialog() {
    m_deviceName = FillDeviceList(IDC_DEVICE_LIST, m_deviceId, m_deviceName);
    ClearChoices(IDC_CHANNEL_LIST);
    // Any stored type other than 1 is shown as 0; the member itself is not changed here.
    ShowAlarmType(m_alarmType == 1 ? 1 : 0);
    // An id of "NULL" counts as unbound, just like an empty one, and leaves the channel list
    // empty.
    if (!m_deviceId.empty() && m_deviceId != "NULL")
        FillChannels(true);
    SetItemText(IDC_BUZZER, std::to_string(m_alarmSoundSeconds));
    EnableAlarmSettings(m_lampType != RelayLamp);
    SetDialogButtonImages(plat::IDCANCEL, IDC_DELETE);
    m_deleteRequested = false;
    return true;
}

// Relay lamps ask for four 'O' channels, other lamps for eleven 'D' channels. With `select` false
// no stored code is looked for, and without a match m_channelName stays as it is.
void CSetiKOProperities::FillChannels(bool select) {
    const bool relay = m_lampType == RelayLamp;
    const int selected = SetChoices(
        IDC_CHANNEL_LIST, ChannelChoices(g_Settings.RunMode, m_deviceId, relay ? 'O' : 'D', relay ? 4 : 11),
        select ? m_channel : std::string());
    if (selected >= 0)
        m_channelName = Lines(IDC_CHANNEL_LIST)[static_cast<std::size_t>(selected)].name;
}

void CSetiKOProperities::ShowAlarmType(int type) {
    SetKitImages(IDC_OPEN_LOSS, type == 0 ? hmipic::OpenLossBlue : hmipic::OpenLossGrey, 0, Qt::white);
    SetKitImages(IDC_CLOSE_RESUME, type == 1 ? hmipic::CloseResumeBlue : hmipic::CloseResumeGrey, 0,
                 Qt::white);
}

// The two alarm type buttons are not among these items, which is why OnAlarmTypeButton has to turn
// presses away itself.
void CSetiKOProperities::EnableAlarmSettings(bool enable) {
    for (int id : {int(IDC_BUZZER), int(IDC_BUZZER_LABEL), int(IDC_LEGEND_ALERT), int(IDC_LEGEND_NORMAL),
                   int(IDC_LEGEND_NA), int(IDC_ALARM_TYPE_LABEL)})
        EnableItem(id, enable);
}

void CSetiKOProperities::OnDeviceChosen() {
    if (!TakeChosen(IDC_DEVICE_LIST, m_deviceId, m_deviceName))
        return;
    ClearChoices(IDC_CHANNEL_LIST);
    // The old code belongs to the previous logger and must not be kept for the new one.
    m_channel.clear();
    if (!m_deviceId.empty())
        FillChannels(false);
}

void CSetiKOProperities::OnChannelChosen() {
    m_channel.clear();
    m_channelName.clear();
    // Null means that no line is chosen; the channel then stays empty, as cleared above.
    const ChoiceLine* line = ChosenLine(IDC_CHANNEL_LIST);
    if (!line)
        return;
    m_channel = line->code;
    m_channelName = line->name;
    if (m_channel[0] == 'D') {
        // A choice overwrites the alarm type: D01 gives 0 and any other digital input gives 1. The
        // user can still change it afterwards with the buttons.
        m_alarmType = m_channel == "D01" ? 0 : 1;
        ShowAlarmType(m_alarmType);
        EnableAlarmSettings(true);
    } else {
        EnableAlarmSettings(false);
    }
}

void CSetiKOProperities::OnAlarmTypeButton(int type) {
    // Relay outputs have no alarm type, whether known from the lamp or from the chosen code. The
    // empty test lets the type be set before a channel is chosen.
    if (m_lampType == RelayLamp || (!m_channel.empty() && m_channel[0] == 'O'))
        return;
    m_alarmType = type;
    ShowAlarmType(type);
}

void CSetiKOProperities::OnOK() {
    if (!CheckBound({&m_deviceId, &m_channel}))
        return;
    int seconds = 0;
    if (!CheckBuzzer(IDC_BUZZER, seconds))
        return;
    // The single member that waits for the checks; the others were set when the user chose.
    m_alarmSoundSeconds = seconds;
    EndDialog(plat::IDOK);
}
