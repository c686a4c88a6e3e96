/*
 * Edits one LED row in m_setting, a working copy that list picks and buttons change and that
 * reaches the table and the INI file only on OK or Delete. FillLists reads the row from the file
 * and fills the lists, from the address book when RunMode is nonzero and from the server's device
 * list otherwise. A picked line is looked up by its index in m_deviceLines, m_deviceTypes or
 * m_channelLines, so these vectors have to be refilled together with the widgets. OnInitDialog
 * uses m_row, m_channelType and m_lightType, which must therefore be set before it runs.
 */
#include "client/live/CLiveSetupChKDlg.h"

#include "client/book/AddressBook.h"
#include "client/live/CLiveDataDlg.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "platform/gdi/Resources.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>

namespace {

// Fallback for the INI reads: a result equal to it means the key is absent and the field keeps its
// default. A key whose stored text is NULL counts as absent too.
constexpr const char* kNull = "NULL";
const QColor kSurface(240, 240, 240);
const QColor kGreen(0, 255, 0);

// Pictures of the dialog's buttons: chosen (blue) and plain.
constexpr int kStylePictures[4][2] = {{801, 802}, {803, 804}, {805, 806}, {807, 808}};
constexpr int kOpenLossPictures[2] = {809, 810};
constexpr int kCloseResumePictures[2] = {811, 812};
constexpr int kDeletePictures[2] = {813, 814};

// The label is made without a parent, so the caller has to hand it on; here each one goes straight
// into AddControl.
QLabel* StaticText(const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setWordWrap(true);
    return label;
}

} // namespace

CLiveSetupChKDlg::CLiveSetupChKDlg(QWidget* parent) : CLiveTemplateDlg(parent, "LED Setup", 415, 307) {
    SetDialogColour(kSurface);
    // In a Qt button "&&" shows as one ampersand; a single one would mark a shortcut key.
    AddControl(IDC_DEVICE_HEADING, new QPushButton(QStringLiteral("Device ID && Name")), Dlu(7, 7, 130, 14));
    AddControl(IDC_DEVICES, new QListWidget, Dlu(7, 21, 130, 208));
    AddControl(IDC_CHANNEL_HEADING, new QPushButton(QStringLiteral("Device CH && Name")),
               Dlu(142, 7, 130, 14));
    AddControl(IDC_CHANNELS, new QListWidget, Dlu(142, 21, 130, 208));

    AddControl(IDC_STYLE_GROUP, new QGroupBox(QStringLiteral("Select Chart Style")), Dlu(278, 4, 130, 100));
    const char* styleLabels[4] = {"Ring lamp", "Round lamp", "Power lamp", "Switch lamp"};
    for (int i = 0; i < 4; ++i) {
        // Relies on the four style IDs being consecutive. The buttons form a two by two grid: i =
        // 3 gives x = 286 + 60 = 346 and y = 17 + 42 = 59.
        const int id = IDC_STYLE_1 + i;
        AddPictureButton(id, styleLabels[i], Dlu(286 + (i % 2) * 60, 17 + (i / 2) * 42, 54, 38));
        // i is captured by value because the handler runs long after the loop has ended. Styles
        // count from 1, as m_lightType does.
        OnCommand(id, [this, i] { OnLampStyle(i + 1); });
    }

    AddControl(IDC_LEGEND_GROUP, new QGroupBox(QStringLiteral("Digital Alarm LED status")),
               Dlu(278, 108, 130, 121));
    // Each entry holds the icon's control ID, its picture resource, the text's control ID and the
    // text.
    const std::tuple<int, int, int, const char*> legend[] = {
        {IDC_LEGEND_ALERT_ICON, 566, IDC_LEGEND_ALERT,
         "Alert             - Open / Close Triggered Alarm , AC Power Loss Alarm "},
        {IDC_LEGEND_NORMAL_ICON, 564, IDC_LEGEND_NORMAL, "Normal        - No Triggered Alarm"},
        {IDC_LEGEND_NONE_ICON, 562, IDC_LEGEND_NONE,
         "N.A.               - No Data, Channel Disabled or Data Error"}};
    int y = 120;
    for (const auto& [iconId, picture, textId, text] : legend) {
        auto* icon = AddControl(iconId, new QLabel, Dlu(284, y, 20, 20));
        icon->setScaledContents(true);
        // A picture that cannot be loaded leaves the icon empty, and its text still appears.
        const QImage image = plat::LoadBitmapResource(picture);
        if (!image.isNull())
            icon->setPixmap(QPixmap::fromImage(image));
        AddControl(textId, StaticText(text), Dlu(308, y - 2, 96, 30));
        y += 36;
    }

    AddControl(IDC_ALARM_GROUP, new QGroupBox(QStringLiteral("Digital Alarm Setup")), Dlu(7, 234, 265, 66));
    AddControl(IDC_ALARM_TIME_LABEL, StaticText("Alarm Buzzer Timer (seconds) : "), Dlu(15, 250, 110, 10));
    // The field's own height: a drop-down's list height would stand it far below its label.
    auto* time = AddControl(IDC_ALARM_TIME, new QComboBox, Dlu(130, 248, 50, 13));
    // Editable, so a time outside the listed 0 to 99 can be typed as well.
    time->setEditable(true);
    AddControl(IDC_ALARM_TYPE_LABEL, StaticText("Open / Close Triggered Alarm"), Dlu(15, 274, 110, 10));
    AddPictureButton(IDC_OPEN_LOSS, "Open / Loss", Dlu(130, 270, 65, 18));
    AddPictureButton(IDC_CLOSE_RESUME, "Close / Resume", Dlu(200, 270, 65, 18));

    AddPictureButton(IDC_SAVE, "OK", Dlu(278, 240, 62, 24));
    AddPictureButton(IDC_DELETE, "Delete", Dlu(346, 240, 62, 24));
    AddPictureButton(plat::IDCANCEL, "Cancel", Dlu(278, 272, 62, 24));
    // The frames cover the area of the controls inside them, so they go to the bottom of the
    // stacking order, where they cannot hide those controls or take their clicks.
    for (int id : {IDC_STYLE_GROUP, IDC_LEGEND_GROUP, IDC_ALARM_GROUP})
        Item(id)->lower();

    OnCommand(IDC_SAVE, [this] { OnSave(); });
    OnCommand(IDC_DELETE, [this] { OnDelete(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
    OnNotify(IDC_DEVICES, plat::Notify::SelChange, [this] { OnSelchangeDeviceList(); });
    OnNotify(IDC_CHANNELS, plat::Notify::SelChange, [this] { OnSelchangeChannelList(); });
    OnCommand(IDC_OPEN_LOSS, [this] { OnOpenLoss(); });
    OnCommand(IDC_CLOSE_RESUME, [this] { OnCloseResume(); });
}

// The time list is filled before FillLists runs, because FillLists puts the stored time into the
// same field and a later clear() would wipe it.
bool CLiveSetupChKDlg::OnInitDialog() {
    auto* time = ItemAs<QComboBox>(IDC_ALARM_TIME);
    time->clear();
    for (int i = 0; i < 100; ++i)
        time->addItem(QString::number(i));
    // Rows count from 0 but are shown from 1: row 0 is titled "LED 1 Setup" and stored in section
    // Light0.
    setWindowTitle(QStringLiteral("LED %1 Setup").arg(m_row + 1));
    EnableAlarmControls(m_channelType != LedCellConfig::RelayOutput);
    FillLists();
    SetPictures(IDC_SAVE, 527, 528, kGreen);
    SetPictures(plat::IDCANCEL, 529, 526, kGreen);
    SetPictures(IDC_DELETE, kDeletePictures[0], kDeletePictures[1], kGreen);
    ShowLampStyle();
    return true;
}

// One file serves all rows of a profile, a section for each. The path follows CurrentLiveProfile
// at the time of the call: profile 2 gives LightFolder/ChKSetup2.ini.
std::string CLiveSetupChKDlg::RowFile() const {
    return plat::JoinPath(CLiveDataDlg::ProfileFolder(),
                          "LightFolder/ChKSetup" + std::to_string(CurrentLiveProfile) + ".ini");
}

// The two alarm type buttons are not in this list. They stay enabled, and their handlers ignore
// clicks while the row is bound to a relay output.
void CLiveSetupChKDlg::EnableAlarmControls(bool enable) {
    for (int id : {IDC_ALARM_TIME_LABEL, IDC_ALARM_TYPE_LABEL, IDC_LEGEND_ALERT, IDC_LEGEND_NORMAL,
                   IDC_LEGEND_NONE, IDC_ALARM_TIME})
        EnableItem(id, enable);
}

// Anything but 1 becomes 0, so one of the two buttons is always the chosen one. Type 1 gives
// pictures 809 and 810 to Open / Loss, and 811 twice to Close / Resume.
void CLiveSetupChKDlg::ShowAlarmType(int type) {
    m_alarmType = type == 1 ? 1 : 0;
    const QColor key = kGreen;
    SetPictures(IDC_OPEN_LOSS, kOpenLossPictures[0], kOpenLossPictures[m_alarmType == 0 ? 0 : 1], key);
    SetPictures(IDC_CLOSE_RESUME, kCloseResumePictures[0], kCloseResumePictures[m_alarmType == 1 ? 0 : 1],
                key);
}

// With m_lightType 3 the third button gets picture 805 and the others their plain ones: 802, 804
// and 808.
void CLiveSetupChKDlg::ShowLampStyle() {
    for (int i = 0; i < 4; ++i) {
        const int picture = kStylePictures[i][m_lightType == i + 1 ? 0 : 1];
        SetPictures(IDC_STYLE_1 + i, picture, picture, kGreen);
    }
}

// The file's ChannelType and LightType are left unread here: the dialog keeps its own
// m_channelType and m_lightType. OnLampStyle depends on this, since it changes both and then has
// the row read again.
void CLiveSetupChKDlg::ReadRowSettings() {
    const std::string path = RowFile();
    if (!plat::FileExists(path))
        plat::WriteFileAtomic(path, std::string()); // a folder that is missing is not reported here
    // Defaults come first because an absent key leaves its field untouched; without the reset,
    // values of an earlier read or pick would survive.
    m_setting.m_deviceId.clear();
    m_setting.m_deviceName.clear();
    m_setting.m_deviceType.clear();
    m_setting.m_channelId.clear();
    m_setting.m_channelName.clear();
    m_setting.m_channelAlarm = "1";
    m_setting.m_alarmTime = 20;
    const std::string section = "Light" + std::to_string(m_row);
    auto text = [&](const char* key, std::string& field) {
        const std::string value = plat::GetPrivateProfileString(section, key, kNull, path);
        if (value != kNull)
            field = value;
    };
    text("DeviceID", m_setting.m_deviceId);
    text("DeviceName", m_setting.m_deviceName);
    text("DeviceType", m_setting.m_deviceType);
    text("ChannelID", m_setting.m_channelId);
    text("ChannelName", m_setting.m_channelName);
    text("ChannelAlarm", m_setting.m_channelAlarm);
    // An absent key keeps the 20 seconds set above, while text that does not begin with a number
    // becomes 0.
    const std::string time = plat::GetPrivateProfileString(section, "AlarmTime", kNull, path);
    if (time != kNull)
        m_setting.m_alarmTime = std::atoi(time.c_str());
}

void CLiveSetupChKDlg::FillLists() {
    if (g_Settings.RunMode != 0)
        FillListsDirect();
    else
        FillListsServer();
}

// deviceId is used when RunMode is nonzero, deviceType otherwise. m_channelLines gets one entry
// per list line in the same order, which OnSelchangeChannelList depends on. selectStored is false
// after a new device pick, when no line is to be preselected.
void CLiveSetupChKDlg::FillChannelList(const std::string& deviceId, const std::string& deviceType,
                                       bool selectStored) {
    auto* channels = ItemAs<QListWidget>(IDC_CHANNELS);
    channels->clear();
    m_channelLines.clear();
    // Channel types 0 and 1 both list digital inputs, D01 to D11; any other lists relay outputs,
    // O01 to O04.
    const bool relay = m_channelType != 0 && m_channelType != 1;
    if (g_Settings.RunMode != 0) {
        const DeviceChannelNames names = ChannelNamesOf(deviceId);
        m_channelLines = relay ? ChannelEntries(names.RelayNames, 'O', 1, 4)
                               : ChannelEntries(names.DigitalNames, 'D', 1, 11);
    } else {
        // find() is used so that an unknown type leaves the list empty instead of adding an entry
        // to the map.
        auto type = g_DeviceTypes.find(deviceType);
        if (type != g_DeviceTypes.end()) {
            const int base = relay ? DeviceTypeDef::RelayBase : DeviceTypeDef::DigitalBase;
            const int last = relay ? 4 : 11;
            char code[8];
            for (int n = 1; n <= last; ++n) {
                // Channel numbers start at 1 and are offsets from the base. Disabled channels are
                // skipped, so a list row is not a channel number: with D01 disabled, row 0 is D02.
                const std::size_t at = static_cast<std::size_t>(base + n);
                if (!type->second.m_enable[at])
                    continue;
                std::snprintf(code, sizeof code, "%c%02d", relay ? 'O' : 'D', n);
                m_channelLines.push_back({code, type->second.m_names[at]});
            }
        }
    }
    for (std::size_t i = 0; i < m_channelLines.size(); ++i) {
        channels->addItem(
            QString::fromStdString(ListLine(m_channelLines[i].m_code, m_channelLines[i].m_name)));
        // Besides selecting the line, this replaces the channel name read from the file with the
        // one the device has now.
        if (selectStored && m_channelLines[i].m_code == m_setting.m_channelId) {
            channels->setCurrentRow(static_cast<int>(i));
            m_setting.m_channelName = m_channelLines[i].m_name;
        }
    }
}

void CLiveSetupChKDlg::FillListsDirect() {
    ReadRowSettings();
    auto* devices = ItemAs<QListWidget>(IDC_DEVICES);
    devices->clear();
    m_deviceLines.clear();
    m_deviceTypes.clear();
    const DeviceBook book = CopyDeviceBook();
    bool selected = false;
    for (std::size_t i = 0; i < book.Count(); ++i) {
        // Empty slots are skipped, so a list row can differ from the book's index; later lookups
        // go through m_deviceLines.
        if (book.Id[i].empty())
            continue;
        m_deviceLines.push_back({book.Id[i], book.Name[i]});
        // An empty type keeps this vector as long as m_deviceLines; types are not used in this
        // mode.
        m_deviceTypes.emplace_back();
        devices->addItem(QString::fromStdString(ListLine(book.Id[i], book.Name[i])));
        // If an ID occurs twice, the first line is selected.
        if (!selected && book.Id[i] == m_setting.m_deviceId) {
            devices->setCurrentRow(devices->count() - 1);
            selected = true;
        }
    }
    ItemAs<QListWidget>(IDC_CHANNELS)->clear();
    m_channelLines.clear();
    ShowAlarmType(m_setting.m_channelAlarm == "1" ? 1 : 0);
    SetItemText(IDC_ALARM_TIME, std::to_string(m_setting.m_alarmTime));
    if (!m_setting.m_deviceId.empty())
        FillChannelList(m_setting.m_deviceId, std::string(), true);
}

void CLiveSetupChKDlg::FillListsServer() {
    ReadRowSettings();
    auto* devices = ItemAs<QListWidget>(IDC_DEVICES);
    devices->clear();
    m_deviceLines.clear();
    m_deviceTypes.clear();
    bool selected = false;
    for (const DeviceInfo& info : g_NetDeviceList) {
        if (info.GSM_ID.empty())
            continue;
        m_deviceLines.push_back({info.GSM_ID, info.GSM_NAME});
        m_deviceTypes.push_back(info.GSM_TYPE);
        devices->addItem(QString::fromStdString(ListLine(info.GSM_ID, info.GSM_NAME)));
        if (!selected && info.GSM_ID == m_setting.m_deviceId) {
            devices->setCurrentRow(devices->count() - 1);
            // The type in the server's list replaces the stored one, as it decides which channels
            // are shown.
            m_setting.m_deviceType = info.GSM_TYPE;
            selected = true;
        }
    }
    ShowAlarmType(m_setting.m_channelAlarm == "1" ? 1 : 0);
    SetItemText(IDC_ALARM_TIME, std::to_string(m_setting.m_alarmTime));
    // A stored device that is missing from the server's list still gets its channels, by the type
    // read from the file.
    FillChannelList(m_setting.m_deviceId, m_setting.m_deviceType, true);
}

void CLiveSetupChKDlg::OnSelchangeDeviceList() {
    const int row = ItemAs<QListWidget>(IDC_DEVICES)->currentRow();
    // currentRow() is -1 when no line is selected.
    if (row < 0 || row >= static_cast<int>(m_deviceLines.size()))
        return;
    m_setting.m_deviceId = m_deviceLines[static_cast<std::size_t>(row)].m_code;
    m_setting.m_deviceName = m_deviceLines[static_cast<std::size_t>(row)].m_name;
    if (g_Settings.RunMode != 0) {
        m_setting.m_channelId.clear();
        ItemAs<QListWidget>(IDC_CHANNELS)->clear();
        m_channelLines.clear();
        if (!m_setting.m_deviceId.empty())
            FillChannelList(m_setting.m_deviceId, std::string(), false);
    } else {
        m_setting.m_deviceType = m_deviceTypes[static_cast<std::size_t>(row)];
        FillChannelList(m_setting.m_deviceId, m_setting.m_deviceType, false);
    }
}

void CLiveSetupChKDlg::OnSelchangeChannelList() {
    const int row = ItemAs<QListWidget>(IDC_CHANNELS)->currentRow();
    // Cleared first, so that losing the selection leaves no channel behind and StoreRowSettings
    // refuses the row.
    m_setting.m_channelId.clear();
    m_setting.m_channelName.clear();
    if (row < 0 || row >= static_cast<int>(m_channelLines.size()))
        return;
    const ChannelEntry& line = m_channelLines[static_cast<std::size_t>(row)];
    m_setting.m_channelId = line.m_code;
    m_setting.m_channelName = line.m_name;
    if (line.m_code[0] == 'D') {
        // The pick presets the alarm type: Open / Loss for D01, Close / Resume for the other
        // digital inputs. The user can still change it with the two buttons.
        if (line.m_code == "D01")
            OnOpenLoss();
        else
            OnCloseResume();
        EnableAlarmControls(true);
    } else {
        EnableAlarmControls(false);
    }
}

void CLiveSetupChKDlg::OnOpenLoss() {
    if (m_channelType != LedCellConfig::RelayOutput)
        ShowAlarmType(0);
}

void CLiveSetupChKDlg::OnCloseResume() {
    if (m_channelType != LedCellConfig::RelayOutput)
        ShowAlarmType(1);
}

// Styles 1 and 2 stand for digital inputs, 3 and 4 for relay outputs. m_channelType has to be set
// before FillLists, which picks the kind of channels by it: style 3 lists O01 to O04.
void CLiveSetupChKDlg::OnLampStyle(int style) {
    m_lightType = style;
    m_channelType = style <= 2 ? LedCellConfig::DigitalInput : LedCellConfig::RelayOutput;
    ShowLampStyle();
    // Picks not saved yet go: the row is read from its file again.
    FillLists();
    EnableAlarmControls(style <= 2);
}

// Each failed check shows its message and returns before the table is touched. On success the row
// is in the table but not yet in the file; the callers write that afterwards.
bool CLiveSetupChKDlg::StoreRowSettings() {
    if (m_setting.m_channelId.empty()) {
        plat::MessageBox(this, "Channel ID is empty.");
        return false;
    }
    if (m_setting.m_deviceId.empty()) {
        plat::MessageBox(this, "Device ID is empty.");
        return false;
    }
    const std::string time = GetItemText(IDC_ALARM_TIME);
    if (time.empty()) {
        plat::MessageBox(this, "Alarm Time is empty.");
        return false;
    }
    m_setting.m_alarmTime = std::atoi(time.c_str());
    m_setting.m_channelAlarm = m_alarmType == 1 ? "1" : "0";
    PutRowInTable();
    return true;
}

// The row's settings into the table, its readings reset; the row's relay layout stays.
void CLiveSetupChKDlg::PutRowInTable() {
    // The old readings belong to the former binding, so the row starts again without any.
    m_setting.m_lampState = LedCellConfig::NoReading;
    m_setting.m_time.clear();
    m_setting.m_date.clear();
    m_setting.m_value.clear();
    m_setting.m_lightType = m_lightType;
    m_setting.m_channelType = m_channelType;
    // Both indexes must lie within the table; a negative one would turn into a huge index through
    // the cast.
    LedCellConfig& row =
        LedCellTable[static_cast<std::size_t>(CurrentLiveProfile)][static_cast<std::size_t>(m_row)];
    // Kept aside because the copy of the whole row overwrites it, and this dialog does not set
    // that field in m_setting.
    const int relayoutControl = row.m_relayoutControl;
    row = m_setting;
    row.m_relayoutControl = relayoutControl;
}

// An emptied row is one with blank channel and device IDs; it reaches the table the same way as a
// filled one.
void CLiveSetupChKDlg::ClearRowSettings() {
    m_setting.m_channelId.clear();
    m_setting.m_deviceId.clear();
    m_setting.m_alarmTime = 20;
    m_setting.m_channelAlarm = "0";
    PutRowInTable();
}

void CLiveSetupChKDlg::OnSave() {
    if (!StoreRowSettings())
        return;
    WriteRowSettings();
    EndDialog(plat::IDOK);
}

// Goes through the same checks as OK, so without a channel and a device the message appears and
// the dialog stays open.
void CLiveSetupChKDlg::OnDelete() {
    if (!StoreRowSettings())
        return;
    ClearRowSettings();
    WriteRowSettings();
    EndDialog(plat::IDOK);
}

// Has to run after PutRowInTable, which copies the dialog's lamp style and channel type into
// m_setting; both are written from there.
void CLiveSetupChKDlg::WriteRowSettings() {
    const std::string folder = plat::JoinPath(CLiveDataDlg::ProfileFolder(), "LightFolder");
    if (!plat::DirectoryExists(folder) && !plat::CreateDirectory(folder)) {
        plat::MessageBox(this, "Create ChartFolder fail.");
        return;
    }
    const std::string path = RowFile();
    const std::string section = "Light" + std::to_string(m_row);
    const std::pair<const char*, std::string> keys[] = {
        {"DeviceID", m_setting.m_deviceId},
        {"DeviceName", m_setting.m_deviceName},
        {"DeviceType", m_setting.m_deviceType},
        {"ChannelID", m_setting.m_channelId},
        {"ChannelName", m_setting.m_channelName},
        {"ChannelAlarm", m_setting.m_channelAlarm},
        {"AlarmTime", std::to_string(m_setting.m_alarmTime)},
        {"ChannelType", std::to_string(m_setting.m_channelType)},
        {"LightType", std::to_string(m_setting.m_lightType)},
    };
    for (const auto& [key, value] : keys)
        plat::WritePrivateProfileString(section, key, value, path);
}
