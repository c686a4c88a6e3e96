/*
 * Lets the user bind a text element to a logger and a pulse channel and choose its three colours.
 * The constructor builds the controls and ties the handlers to them; OnInitDialog then fills them
 * from the public members, so the caller sets those before the run. Choosing a logger rebuilds the
 * channel list. OK and Delete both end with IDOK, and m_deleteRequested tells them apart.
 */
#include "client/hmi/CTextproperity.h"

#include "client/settings/Settings.h"

#include <QGroupBox>
#include <QLineEdit>

CTextproperity::CTextproperity(QWidget* parent) : CElementPropertyDlg(parent) {
    resize(Dlu(0, 0, 415, 255).size());
    AddDeviceAndChannelLists(IDC_DEVICE_HEADING, "Device ID && Name", IDC_DEVICE_LIST, IDC_CHANNEL_HEADING,
                             "Device CH && Name", IDC_CHANNEL_LIST);

    auto* group = new QGroupBox(QStringLiteral("Set Channel Information"), this);
    group->setGeometry(Dlu(146, 11, 259, 215));
    AddColourRows({{IDC_DATA_COLOUR, "Data Color :", &m_penColor},
                   {IDC_CENTRE_COLOUR, "Centre Color :", &m_centreColor},
                   {IDC_BORDER_COLOUR, "Border Color :", &m_borderColor}},
                  29, 22);

    // The analog dialog's rows, shown without a function.
    AddLabel(-1, "Alarm Buzzer Timer (seconds) : ", Dlu(160, 104, 110, 10));
    AddBuzzerCombo(IDC_BUZZER, Dlu(276, 102, 114, 12));
    EnableItem(IDC_BUZZER, false);
    const struct {
        int labelId;
        int editId;
        const char* text;
    } rows[] = {{1070, IDC_MAX, "Max Value:"},
                {1071, IDC_MIN, "Min Value:"},
                {1072, IDC_HIGH, "High Alarm Value:"},
                {1073, IDC_LOW, "Low Alarm Value:"}};
    int y = 126;
    // The rows stand 22 dialog units apart, at 126, 148, 170 and 192; each label sits 2 units
    // lower than its edit field.
    for (const auto& row : rows) {
        AddLabel(row.labelId, row.text, Dlu(160, y + 2, 90, 10));
        EnableItem(row.labelId, false);
        AddControl(row.editId, new QLineEdit, Dlu(276, y, 60, 12));
        EnableItem(row.editId, false);
        y += 22;
    }

    // Delete skips the CheckBound test of OnOK, so an element can be removed without a complete
    // binding.
    AddDialogButtons(plat::IDCANCEL, IDC_DELETE, 274, 234, [this] {
        m_deleteRequested = true;
        EndDialog(plat::IDOK);
    });

    OnNotify(IDC_DEVICE_LIST, plat::Notify::SelChange, [this] {
        if (!TakeChosen(IDC_DEVICE_LIST, m_deviceId, m_deviceName))
            return;
        // The code belonged to the previous logger. Once it is cleared, OnOK hands CheckBound an
        // empty channel until a new one is chosen.
        m_channel.clear();
        FillChannels(false);
    });
    OnNotify(IDC_CHANNEL_LIST, plat::Notify::SelChange,
             [this] { TakeChosen(IDC_CHANNEL_LIST, m_channel, m_channelName); });
}

bool CTextproperity::OnInitDialog() {
    ShowColours();
    SetDialogButtonImages(plat::IDCANCEL, IDC_DELETE);
    m_deviceName = FillDeviceList(IDC_DEVICE_LIST, m_deviceId, m_deviceName);
    FillChannels(true);
    return true;
}

void CTextproperity::FillChannels(bool select) {
    // Offers P01 to P08 at most. The stored channel is passed for selection only when the dialog
    // opens, not after a change of logger.
    const int selected = SetChoices(IDC_CHANNEL_LIST, ChannelChoices(g_Settings.RunMode, m_deviceId, 'P', 8),
                                    select ? m_channel : std::string());
    // A negative result means no line is selected; it must not become an index, and the name stays
    // as it was.
    if (selected >= 0)
        m_channelName = Lines(IDC_CHANNEL_LIST)[static_cast<std::size_t>(selected)].name;
}

void CTextproperity::OnOK() {
    if (!CheckBound({&m_deviceId, &m_channel}))
        return;
    m_deleteRequested = false;
    EndDialog(plat::IDOK);
}
