/*
 * Edits the settings of one chart pane, which are kept in an INI file of its own. OnInitDialog
 * reads the file into m_setting, fills the controls from it and lays the window out for the chart
 * style. After that sliders, step buttons, edit fields, lists and colour buttons change m_setting
 * directly, and OnSave checks it and writes it out. The wind style adds a second channel and a
 * second range, and takes over the low alarm row for that range's maximum, so code touching that
 * row must ask for the style first. m_settingSlider marks slider moves made by the code, which
 * must not be handled as the user's.
 */
#include "client/live/CLiveSetupDlg.h"

#include "client/book/AddressBook.h"
#include "client/charts/ReadChartIni.h"
#include "client/hmi/ElementText.h"
#include "client/live/CLiveDataDlg.h"
#include "client/records/ClientGlobals.h"
#include "client/records/FormatValue.h"
#include "client/records/TextNumbers.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Fallback for text keys missing from the file. Unlike an empty string it also stays in m_setting
// and is written back, so test IDs and names with Unset.
constexpr const char* kNull = "NULL";
constexpr int kWidth = 720;
const QColor kSurface(240, 240, 240);

// id is the button's control ID; style is the number kept in m_chartStyle and in the file.
struct StyleButtonInfo {
    int id;
    int style;
    const char* label;
};
// The order matters, since an entry's index gives both its place in the grid and its pictures.
// "Dial" has index 9: second row, fourth column, pictures 851 + 9 = 860 and 863 + 9 = 872.
constexpr StyleButtonInfo kStyles[] = {
    {1195, 101, "Line"}, {1196, 102, "Bar"},    {1197, 103, "Area"},  {1320, 104, "Arc"},
    {1318, 105, "Half"}, {1319, 106, "Colour"}, {1323, 107, "Tube"},  {1322, 111, "Thermo"},
    {1198, 112, "Wind"}, {1199, 113, "Dial"},   {1200, 114, "Bezel"}, {1321, 115, "Pointer"},
};
constexpr int kStylePicture = 851;     // normal pictures 851-862, in the order above
constexpr int kStyleHighlighted = 863; // 863-874

// One row of a value: label, minus, slider, plus, edit.
struct ValueRow {
    int label, minus, slider, plus, edit;
};
// The constructor's labels follow this order, and ApplyLayout addresses rows by index: 0 to 2 are
// maximum, minimum and high alarm, 3 is the low alarm or the wind direction's maximum, 4 is for
// the wind style alone.
constexpr ValueRow kRows[] = {
    {CLiveSetupDlg::IDC_MAX_LABEL, CLiveSetupDlg::IDC_MAX_MINUS, CLiveSetupDlg::IDC_MAX_SLIDER,
     CLiveSetupDlg::IDC_MAX_PLUS, CLiveSetupDlg::IDC_MAX_EDIT},
    {CLiveSetupDlg::IDC_MIN_LABEL, CLiveSetupDlg::IDC_MIN_MINUS, CLiveSetupDlg::IDC_MIN_SLIDER,
     CLiveSetupDlg::IDC_MIN_PLUS, CLiveSetupDlg::IDC_MIN_EDIT},
    {CLiveSetupDlg::IDC_HIGH_LABEL, CLiveSetupDlg::IDC_HIGH_MINUS, CLiveSetupDlg::IDC_HIGH_SLIDER,
     CLiveSetupDlg::IDC_HIGH_PLUS, CLiveSetupDlg::IDC_HIGH_EDIT},
    {CLiveSetupDlg::IDC_LOW_LABEL, CLiveSetupDlg::IDC_LOW_MINUS, CLiveSetupDlg::IDC_LOW_SLIDER,
     CLiveSetupDlg::IDC_LOW_PLUS, CLiveSetupDlg::IDC_LOW_EDIT},
    {CLiveSetupDlg::IDC_MINEX_LABEL, CLiveSetupDlg::IDC_MINEX_MINUS, CLiveSetupDlg::IDC_MINEX_SLIDER,
     CLiveSetupDlg::IDC_MINEX_PLUS, CLiveSetupDlg::IDC_MINEX_EDIT},
};
constexpr int kMinExRowY = 587; // seen in the taller wind layout only

// Three digits for each of red, green and blue, padded with zeros so that the parts can be told
// apart: RGB(50, 205, 50) becomes "050205050", the same form as the fallbacks in ReadPaneFile.
std::string Colour(plat::COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d%03d%03d", plat::GetRValue(c), plat::GetGValue(c),
                  plat::GetBValue(c));
    return buf;
}

// %g keeps six significant digits and drops trailing zeros: 120 gives "120" and 99999 is still
// written in full.
std::string G(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

// Up to five characters of digits and ".", a "-" only in front.
bool AcceptableNumber(const std::string& text) {
    // Five characters are enough for both ends of the widest slider range, -9999 and 99999.
    if (text.size() > 5)
        return false;
    // Empty text passes, having no character to reject.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || (c == '-' && i == 0)))
            return false;
    }
    return true;
}

// A key missing from the file reads as "NULL" and a cleared choice is empty; both mean that
// nothing is chosen.
bool Unset(const std::string& text) {
    return text.empty() || text == kNull;
}

} // namespace

CLiveSetupDlg::CLiveSetupDlg(QWidget* parent) : CLiveTemplateDlg(parent, "Chart Setup", 10, 10) {
    SetDialogColour(kSurface);
    // The 10 by 10 given to the base is nominal. The limits are lifted here, and ApplyLayout fixes
    // the real size once the style is known.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    AddControl(IDC_STYLE_GROUP, new QGroupBox(QStringLiteral("Select Chart Style")), Scaled(8, 2, 704, 122));
    for (std::size_t i = 0; i < std::size(kStyles); ++i) {
        const StyleButtonInfo& s = kStyles[i];
        // Six buttons to a row: i = 7 gives x = 20 + 114 = 134 and y = 20 + 50 = 70.
        const int x = 20 + static_cast<int>(i % 6) * 114, y = 20 + static_cast<int>(i / 6) * 50;
        AddPictureButton(s.id, s.label, Scaled(x, y, 100, 44));
        OnCommand(s.id, [this, style = s.style] { ChooseStyle(style); });
    }
    AddControl(IDC_GROUP, new QGroupBox(QStringLiteral("Set Channel Information")), Scaled(8, 128, 704, 346));
    AddControl(IDC_DEVICE_HEADING, new QPushButton(QStringLiteral("Device ID && Name")),
               Scaled(20, 140, 220, 22));
    AddControl(IDC_DEVICES, new QListWidget, Scaled(20, 162, 220, 176));
    AddControl(IDC_CHANNEL_HEADING, new QPushButton(QStringLiteral("Device CH && Name")),
               Scaled(250, 140, 220, 22));
    AddControl(IDC_CHANNELS, new QListWidget, Scaled(250, 162, 220, 176));
    AddControl(IDC_SECOND_HEADING, new QPushButton(QStringLiteral("Device CH && Name")),
               Scaled(480, 140, 220, 22));
    AddControl(IDC_SECOND_CHANNELS, new QListWidget, Scaled(480, 162, 220, 144));
    AddControl(IDC_SPEED_LABEL, new QLabel(QStringLiteral("Wind Speed")), Scaled(250, 310, 220, 20));
    AddControl(IDC_DIRECTION_LABEL, new QLabel(QStringLiteral("Wind Direction")), Scaled(480, 310, 220, 20));

    // Each entry holds the label's ID, the button's ID, the label's text and the y position.
    const std::tuple<int, int, const char*, int> colours[] = {
        {IDC_HIGH_COLOUR_LABEL, IDC_HIGH_COLOUR, "High Alarm Color:", 345},
        {IDC_LOW_COLOUR_LABEL, IDC_LOW_COLOUR, "Low Alarm Color:", 381},
        {IDC_CHANNEL_COLOUR_LABEL, IDC_CHANNEL_COLOUR, "Normal Color:", 417}};
    for (const auto& [label, button, text, y] : colours) {
        // The button is as wide as its text: "Click  to  setup  color " is shown whole.
        AddControl(label, new QLabel(QString::fromLatin1(text)), Scaled(480, y, 100, 24));
        AddControl(button, new QPushButton(QStringLiteral("Click  to  setup  color ")),
                   Scaled(582, y, 118, 24));
        // The ID is copied into a capture of its own, as a structured binding cannot be captured
        // by name before C++20.
        OnCommand(button, [this, id = button] { OnColour(id); });
    }
    AddControl(IDC_ALARM_TIME_LABEL, new QLabel(QStringLiteral("Alarm Buzzer Timer (seconds) : ")),
               Scaled(480, 453, 160, 24));
    AddControl(IDC_ALARM_TIME, new QComboBox, Scaled(645, 453, 55, 24))->setEditable(true);

    const char* labels[] = {
        "Max Value:", "Min Value:", "High Alarm Value:", "Low Alarm Value:", "Min value:"};
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const ValueRow& r = kRows[i];
        // The first four rows are 36 apart, so i = 2 lands at 345 + 72 = 417. ApplyLayout moves
        // these four again for the chosen style.
        const int y = i == 4 ? kMinExRowY : 345 + static_cast<int>(i) * 36;
        AddControl(r.label, new QLabel(QString::fromLatin1(labels[i])), Scaled(20, y, 110, 24));
        AddControl(r.minus, new plat::ImageButton(QStringLiteral("-")), Scaled(135, y, 24, 24));
        auto* slider = AddControl(r.slider, new QSlider(Qt::Horizontal), Scaled(162, y, 200, 24));
        slider->setTickPosition(QSlider::NoTicks);
        // Paging moves the value by 1 instead of Qt's default 10.
        slider->setPageStep(1);
        connect(slider, &QSlider::valueChanged, this, [this, id = r.slider] {
            // Qt sends valueChanged for setValue and setRange too. Without this test the
            // corrections made in OnSlider would call it again, and a change of range would
            // overwrite settings.
            if (!m_settingSlider)
                OnSlider(id);
        });
        AddControl(r.plus, new plat::ImageButton(QStringLiteral("+")), Scaled(365, y, 24, 24));
        AddControl(r.edit, new QLineEdit, Scaled(395, y, 70, 24));
        OnCommand(r.minus, [this, id = r.minus] { OnStep(id); });
        OnCommand(r.plus, [this, id = r.plus] { OnStep(id); });
        // A typed value is taken over when the field loses the focus, not at each key, so
        // half-typed numbers are not checked.
        OnNotify(r.edit, plat::Notify::KillFocus, [this, id = r.edit] { OnEditDone(id); });
    }
    AddPictureButton(IDC_OK, "OK", Scaled(540, 508, 72, 30));
    AddPictureButton(plat::IDCANCEL, "Cancel", Scaled(630, 508, 72, 30));
    // The group boxes overlap the controls they frame and go behind them, so that they do not take
    // their clicks.
    for (int id : {IDC_STYLE_GROUP, IDC_GROUP})
        Item(id)->lower();

    OnCommand(IDC_OK, [this] { OnSave(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
    OnNotify(IDC_DEVICES, plat::Notify::SelChange, [this] { OnSelectDevice(); });
    OnNotify(IDC_CHANNELS, plat::Notify::SelChange, [this] { OnSelectChannel(false); });
    OnNotify(IDC_SECOND_CHANNELS, plat::Notify::SelChange, [this] { OnSelectChannel(true); });
}

// Returns 0 for a style that has no button.
int CLiveSetupDlg::StyleButton(int style) {
    for (const StyleButtonInfo& s : kStyles)
        if (s.style == style)
            return s.id;
    return 0;
}

// Each profile has its own folder with a file per pane: profile 1 and pane 3 give
// ChartFolder1/Chart3.ini, although the title of that pane reads "Chart 4 Setup".
std::string CLiveSetupDlg::ChartFolder() const {
    return plat::JoinPath(CLiveDataDlg::ProfileFolder(), "ChartFolder" + std::to_string(CurrentLiveProfile));
}

std::string CLiveSetupDlg::PaneFile() const {
    return plat::JoinPath(ChartFolder(), "Chart" + std::to_string(m_pane) + ".ini");
}

// The order counts: the file is read before the controls are filled from it, and ChooseStyle comes
// last because it ends in ApplyLayout, which arranges the filled controls. As the style is already
// in m_setting, ChooseStyle sees no change there and leaves the low field's text alone.
bool CLiveSetupDlg::OnInitDialog() {
    auto* time = ItemAs<QComboBox>(IDC_ALARM_TIME);
    time->clear();
    for (int i = 0; i < 100; ++i)
        time->addItem(QString::number(i));
    setWindowTitle(QStringLiteral("Chart %1 Setup").arg(m_pane + 1));
    ReadPaneFile();
    FillControls();
    PaintColourButtons();
    SetPictures(IDC_OK, 877, 878, Qt::black);
    SetPictures(plat::IDCANCEL, 879, 880, Qt::black);
    for (const ValueRow& r : kRows) {
        SetPictures(r.minus, 875, 875, Qt::black);
        SetPictures(r.plus, 876, 876, Qt::black);
    }
    ChooseStyle(m_setting.m_chartStyle);
    return true;
}

void CLiveSetupDlg::ReadPaneFile() {
    const std::string folder = ChartFolder();
    // The folder is created when first needed, even for reading. If that fails, m_setting stays as
    // it was.
    if (!plat::DirectoryExists(folder) && !plat::CreateDirectory(folder)) {
        plat::MessageBox(this, "Create ChartFolder fail.");
        return;
    }
    ChartPaneSetting& s = m_setting;
    const std::string file = PaneFile();
    // A pane without a file starts with these values. The numbers and colours repeat the fallbacks
    // used for missing keys further down, so change both together.
    if (!plat::FileExists(file)) {
        s.m_deviceId.clear();
        s.m_deviceName.clear();
        s.m_channelId.clear();
        s.m_channelName.clear();
        s.m_secondChannelId.clear();
        s.m_secondChannelName.clear();
        s.m_lineColour = plat::RGB(50, 205, 50);
        s.m_highAlarmColour = plat::RGB(250, 0, 0);
        s.m_lowAlarmColour = plat::RGB(51, 107, 225);
        s.m_maxRange = 120;
        s.m_minRange = 0;
        s.m_maxRangeEx = 360;
        s.m_minRangeEx = 0;
        s.m_chartStyle = 101;
        s.m_alarmTime = 20;
        s.m_highLimit = 100;
        s.m_lowLimit = 20;
        return;
    }
    auto read = [&file](const char* section, const char* key, const char* fallback) {
        return plat::GetPrivateProfileString(section, key, fallback, file);
    };
    // The style is read first because it decides which of the later keys apply.
    s.m_chartStyle = static_cast<int>(TextToDouble(read("Chart-Style", "Style", "101")));
    s.m_deviceId = read("Device", "ID", kNull);
    s.m_deviceName = read("Device", "Name", kNull);
    s.m_deviceType = read("Device", "Type", kNull);
    s.m_channelId = read("Channel", "ID", kNull);
    s.m_channelName = read("Channel", "Name", kNull);
    s.m_lineColour = ParseColourText(read("Color", "ChannelColor", "050205050"));
    s.m_highAlarmColour = ParseColourText(read("Color", "H-AlarmColor", "250000000"));
    s.m_lowAlarmColour = ParseColourText(read("Color", "L-AlarmColor", "051107225"));
    // The spelling of "Y-Rangle" and of "Hight" is part of the file format and the same in
    // WritePaneFile. With another spelling the values in existing files would no longer be found
    // and the fallbacks would be used.
    s.m_maxRange = TextToDouble(read("Y-Rangle", "MaxRange", "120"));
    s.m_minRange = TextToDouble(read("Y-Rangle", "MinRange", "0"));
    s.m_highLimit = TextToDouble(read("Alarm-Limit", "Hight", "100"));
    // For other styles the second range starts at 0 to 360, ready in case the user switches to the
    // wind style.
    s.m_maxRangeEx = 360;
    s.m_minRangeEx = 0;
    if (s.m_chartStyle == kWindStyle) {
        s.m_secondChannelId = read("ChannelEx", "IDEx", kNull);
        s.m_secondChannelName = read("ChannelEx", "NameEx", kNull);
        s.m_maxRangeEx = TextToDouble(read("Y-Rangle", "MaxRangeEx", "360"));
        s.m_minRangeEx = TextToDouble(read("Y-Rangle", "MinRangeEx", "0"));
        // The low limit is not saved for the wind style, so it gets the usual default.
        s.m_lowLimit = 20;
    } else {
        s.m_lowLimit = TextToDouble(read("Alarm-Limit", "Low", "20"));
    }
    s.m_alarmTime = TextToInt(read("Alarm-Time", "Time", "20"));
}

void CLiveSetupDlg::ShowValue(int editId, double value) {
    SetItemText(editId, FormatValueByMagnitude(value));
}

// Yields 0 when there is no such slider. Positions are whole numbers, so a fraction in the setting
// does not show here.
int CLiveSetupDlg::SliderPos(int id) const {
    const auto* slider = ItemAs<QSlider>(id);
    return slider ? slider->value() : 0;
}

// QSlider pulls the position into its range, which OnStep uses as a limit. The flag keeps the move
// from reaching OnSlider.
void CLiveSetupDlg::SetSliderPos(int id, int position) {
    if (auto* slider = ItemAs<QSlider>(id)) {
        m_settingSlider = true;
        slider->setValue(position);
        m_settingSlider = false;
    }
}

// The slider ends up at 0, or at the nearest end of a range without 0. A caller that wants another
// position has to set it afterwards.
void CLiveSetupDlg::SetSliderRange(int id, int low, int high) {
    if (auto* slider = ItemAs<QSlider>(id)) {
        m_settingSlider = true;
        slider->setRange(low, high);
        slider->setValue(0);
        m_settingSlider = false;
    }
}

void CLiveSetupDlg::FillControls() {
    const ChartPaneSetting& s = m_setting;
    const bool wind = s.m_chartStyle == kWindStyle;
    ShowValue(IDC_MAX_EDIT, s.m_maxRange);
    ShowValue(IDC_MIN_EDIT, s.m_minRange);
    ShowValue(IDC_HIGH_EDIT, s.m_highLimit);
    // In the wind style this row holds the direction's maximum instead of the low alarm limit.
    ShowValue(IDC_LOW_EDIT, wind ? s.m_maxRangeEx : s.m_lowLimit);
    ShowValue(IDC_MINEX_EDIT, s.m_minRangeEx);
    SetItemText(IDC_ALARM_TIME, std::to_string(s.m_alarmTime));
    for (int id : {IDC_MAX_SLIDER, IDC_MIN_SLIDER, IDC_HIGH_SLIDER})
        SetSliderRange(id, -9999, 99999);
    SetSliderRange(IDC_LOW_SLIDER, wind ? 0 : -9999, wind ? 360 : 99999);
    SetSliderRange(IDC_MINEX_SLIDER, 0, 360);

    auto* devices = ItemAs<QListWidget>(IDC_DEVICES);
    devices->clear();
    m_deviceLines.clear();
    m_deviceTypes.clear();
    bool found = false;
    // Adds a device to the list and to both vectors together, so that one index fits all three.
    // Entries without an ID are left out, and the first one matching the stored ID is selected.
    auto add = [&](const std::string& id, const std::string& name, const std::string& type) {
        if (id.empty())
            return;
        m_deviceLines.push_back({id, name});
        m_deviceTypes.push_back(type);
        devices->addItem(QString::fromStdString(ListLine(id, name)));
        if (!found && id == m_setting.m_deviceId) {
            devices->setCurrentRow(devices->count() - 1);
            // In server mode the channels are looked up by device type, so the current type from
            // the list replaces the stored one.
            if (g_Settings.RunMode == 0)
                m_setting.m_deviceType = type;
            found = true;
        }
    };
    if (g_Settings.RunMode != 0) {
        const DeviceBook book = CopyDeviceBook();
        for (std::size_t i = 0; i < book.Count(); ++i)
            add(book.Id[i], book.Name[i], std::string());
    } else {
        for (const DeviceInfo& info : g_NetDeviceList)
            add(info.GSM_ID, info.GSM_NAME, info.GSM_TYPE);
    }
    ItemAs<QListWidget>(IDC_CHANNELS)->clear();
    ItemAs<QListWidget>(IDC_SECOND_CHANNELS)->clear();
    m_channelLines.clear();
    // With the address book, channels are listed only if the stored device is still in it. In
    // server mode a stored ID is enough, since the type may come from the pane's file.
    if (g_Settings.RunMode != 0 ? found : !m_setting.m_deviceId.empty())
        FillChannelLists(true);
}

// Both channel lists show the same lines, so m_channelLines serves for either. With select set,
// the stored channels are selected again and their names brought up to date.
void CLiveSetupDlg::FillChannelLists(bool select) {
    auto* first = ItemAs<QListWidget>(IDC_CHANNELS);
    auto* second = ItemAs<QListWidget>(IDC_SECOND_CHANNELS);
    first->clear();
    second->clear();
    m_channelLines.clear();
    if (g_Settings.RunMode != 0) {
        m_channelLines = ChannelEntries(ChannelNamesOf(m_setting.m_deviceId).AnalogNames, 'A', 1, 11);
    } else {
        auto type = g_DeviceTypes.find(m_setting.m_deviceType);
        if (type != g_DeviceTypes.end()) {
            char code[8];
            for (int n = 1; n <= 11; ++n) {
                // Channel n is found at AnalogBase + n, counting from 1. Disabled channels get no
                // line, so a list row does not tell the channel number.
                const std::size_t at = static_cast<std::size_t>(DeviceTypeDef::AnalogBase + n);
                if (!type->second.m_enable[at])
                    continue;
                std::snprintf(code, sizeof code, "A%02d", n);
                m_channelLines.push_back({code, type->second.m_names[at]});
            }
        }
        // In server mode three more lines follow, even when the device type is unknown: U00 as
        // AC1, U01 as AC2 and U02 as AC3.
        for (int n = 0; n < 3; ++n)
            m_channelLines.push_back({"U0" + std::to_string(n), "AC" + std::to_string(n + 1)});
    }
    for (std::size_t i = 0; i < m_channelLines.size(); ++i) {
        const ChannelEntry& line = m_channelLines[i];
        const QString text = QString::fromStdString(ListLine(line.m_code, line.m_name));
        first->addItem(text);
        second->addItem(text);
        if (!select)
            continue;
        if (line.m_code == m_setting.m_channelId) {
            first->setCurrentRow(static_cast<int>(i));
            m_setting.m_channelName = line.m_name;
        }
        if (line.m_code == m_setting.m_secondChannelId) {
            second->setCurrentRow(static_cast<int>(i));
            m_setting.m_secondChannelName = line.m_name;
        }
    }
}

void CLiveSetupDlg::ChooseStyle(int style) {
    for (std::size_t i = 0; i < std::size(kStyles); ++i) {
        const bool chosen = kStyles[i].style == style;
        const int picture = (chosen ? kStyleHighlighted : kStylePicture) + static_cast<int>(i);
        SetPictures(kStyles[i].id, picture, picture, Qt::black);
    }
    // Has to be taken before the new style is stored. The low row's text is replaced only on a
    // change into or out of the wind style, since its field then stands for another setting.
    const bool wasWind = m_setting.m_chartStyle == kWindStyle;
    m_setting.m_chartStyle = style;
    if (wasWind != (style == kWindStyle))
        ShowValue(IDC_LOW_EDIT, style == kWindStyle ? m_setting.m_maxRangeEx : m_setting.m_lowLimit);
    ApplyLayout();
}

void CLiveSetupDlg::ApplyLayout() {
    const bool wind = m_setting.m_chartStyle == kWindStyle;
    const double sy = plat::g_LayoutScaleY;
    // Positions are given unscaled and multiplied here: at a scale of 1.5, 508 becomes 762.
    auto vy = [sy](int v) { return static_cast<int>(v * sy); };
    // Changes only the top and, if h is given, the height; the left edge and width stay as the
    // constructor scaled them.
    auto moveY = [this, &vy](int id, int y, int h = -1) {
        QRect r = ItemRect(id);
        r.moveTop(vy(y));
        if (h >= 0)
            r.setHeight(vy(h));
        MoveItem(id, r);
    };
    SetItemText(IDC_LOW_LABEL, wind ? "Max value:" : "Low Alarm Value:");
    // The wind style's minimum row lies below the other styles' smaller window: hidden there,
    // so that nothing the window cuts off can take the focus or a click.
    const int windOnly[] = {IDC_SECOND_HEADING,  IDC_SECOND_CHANNELS, IDC_SPEED_LABEL,
                            IDC_DIRECTION_LABEL, kRows[4].label,      kRows[4].minus,
                            kRows[4].slider,     kRows[4].plus,       kRows[4].edit};
    for (int id : windOnly)
        ShowItem(id, wind);
    // The buttons keep the same distance to the lower edge in both layouts: 725 - 658 and 575 -
    // 508 are both 67.
    moveY(IDC_OK, wind ? 658 : 508);
    moveY(plat::IDCANCEL, wind ? 658 : 508);
    moveY(IDC_GROUP, 128, wind ? 486 : 346);
    const int rowY[3] = {wind ? 369 : 345, wind ? 411 : 381, wind ? 452 : 417};
    for (int i = 0; i < 3; ++i)
        for (int id : {kRows[i].label, kRows[i].minus, kRows[i].slider, kRows[i].plus, kRows[i].edit})
            moveY(id, rowY[i]);
    for (int id : {kRows[3].label, kRows[3].minus, kRows[3].slider, kRows[3].plus, kRows[3].edit})
        moveY(id, wind ? 545 : 453);
    // The shorter list ends at 162 + 144 = 306 and so leaves room for the "Wind Speed" label at
    // 310; at the full 176 it would reach 338 and cover it.
    moveY(IDC_CHANNELS, 162, wind ? 144 : 176);
    // One slider serves two settings with different ranges, so the range is set anew at each
    // layout, which also puts the slider back to 0.
    SetSliderRange(IDC_LOW_SLIDER, wind ? 0 : -9999, wind ? 360 : 99999);
    if (wind)
        SetSliderPos(IDC_LOW_SLIDER, static_cast<int>(m_setting.m_maxRangeEx) - 1);
    const int height = vy(wind ? 725 : 575);
    const int width = static_cast<int>(kWidth * plat::g_LayoutScaleX);
    setFixedSize(width, height);
    const QRect area = plat::OwnerScreenRect(this);
    // Centred across the screen. The top is the middle of the screen less 362, about half the
    // taller layout, and the same for all styles: a height of 1080 gives 540 - 362 = 178. On a low
    // screen the result would be negative, and max keeps the title bar in view.
    move(area.left() + (area.width() - width) / 2, area.top() + std::max(0, area.height() / 2 - 362));
}

void CLiveSetupDlg::OnSelectDevice() {
    const int row = ItemAs<QListWidget>(IDC_DEVICES)->currentRow();
    if (row < 0 || row >= static_cast<int>(m_deviceLines.size()))
        return;
    // The whole ID of the line picked, whatever its length.
    m_setting.m_deviceId = m_deviceLines[static_cast<std::size_t>(row)].m_code;
    m_setting.m_deviceName = m_deviceLines[static_cast<std::size_t>(row)].m_name;
    // The channels belonged to the former device. With the IDs empty, OnSave asks for a new
    // choice.
    m_setting.m_channelId.clear();
    m_setting.m_secondChannelId.clear();
    if (g_Settings.RunMode == 0) {
        m_setting.m_deviceType = m_deviceTypes[static_cast<std::size_t>(row)];
        // For a type that is not known both lists stay empty; FillChannelLists would still have
        // offered the three AC lines.
        if (!g_DeviceTypes.count(m_setting.m_deviceType)) {
            ItemAs<QListWidget>(IDC_CHANNELS)->clear();
            ItemAs<QListWidget>(IDC_SECOND_CHANNELS)->clear();
            m_channelLines.clear();
            return;
        }
    }
    FillChannelLists(false);
}

void CLiveSetupDlg::OnSelectChannel(bool second) {
    std::string& id = second ? m_setting.m_secondChannelId : m_setting.m_channelId;
    std::string& name = second ? m_setting.m_secondChannelName : m_setting.m_channelName;
    // Emptied before the row is tested, so that no selection, or a line of another kind, leaves
    // the channel unset.
    id.clear();
    name.clear();
    const int row = ItemAs<QListWidget>(second ? IDC_SECOND_CHANNELS : IDC_CHANNELS)->currentRow();
    if (row < 0 || row >= static_cast<int>(m_channelLines.size()))
        return;
    const ChannelEntry& line = m_channelLines[static_cast<std::size_t>(row)];
    // Analog channels are accepted in either mode, the U codes only in server mode, where
    // FillChannelLists adds them.
    if (line.m_code[0] == 'A' || (g_Settings.RunMode == 0 && line.m_code[0] == 'U')) {
        id = line.m_code;
        name = line.m_name;
    }
}

// Handles moves made by the user. A position is compared with the other sliders' positions, then
// either put back to the stored value or pulled to the nearest permitted one; on acceptance the
// setting and the edit field follow.
void CLiveSetupDlg::OnSlider(int id) {
    ChartPaneSetting& s = m_setting;
    int pos = SliderPos(id);
    switch (id) {
    case IDC_MAX_SLIDER:
        // The maximum has to stay above the minimum. With the minimum slider at 10 and a stored
        // maximum of 50, a drag to 8 is refused and the slider returns to 50.
        if (pos > SliderPos(IDC_MIN_SLIDER)) {
            s.m_maxRange = pos;
            ShowValue(IDC_MAX_EDIT, pos);
        } else {
            SetSliderPos(id, static_cast<int>(s.m_maxRange));
        }
        return;
    case IDC_MIN_SLIDER:
        if (pos < SliderPos(IDC_MAX_SLIDER)) {
            s.m_minRange = pos;
            ShowValue(IDC_MIN_EDIT, pos);
        } else {
            SetSliderPos(id, static_cast<int>(s.m_minRange));
        }
        return;
    case IDC_HIGH_SLIDER:
        // The high alarm is pulled into the range instead of refused: with the minimum at 0 and
        // the maximum at 120, -5 becomes 1 and 130 becomes 120.
        if (pos <= SliderPos(IDC_MIN_SLIDER))
            pos = static_cast<int>(s.m_minRange + 1);
        else if (pos >= SliderPos(IDC_MAX_SLIDER))
            pos = static_cast<int>(s.m_maxRange);
        SetSliderPos(id, pos);
        s.m_highLimit = pos;
        ShowValue(IDC_HIGH_EDIT, pos);
        return;
    case IDC_LOW_SLIDER:
        if (s.m_chartStyle == kWindStyle) {
            // The direction's maximum is pulled above its minimum: with the minimum at 90, a drag
            // to 50 gives 91.
            if (pos < SliderPos(IDC_MINEX_SLIDER))
                pos = static_cast<int>(s.m_minRangeEx + 1);
            SetSliderPos(id, pos);
            s.m_maxRangeEx = pos;
            ShowValue(IDC_LOW_EDIT, pos);
            return;
        }
        // A low alarm at or above the high one is refused and the slider goes back; one at or
        // below the minimum is set to the minimum just after.
        if (pos >= SliderPos(IDC_HIGH_SLIDER)) {
            SetSliderPos(id, static_cast<int>(s.m_lowLimit));
            return;
        }
        if (pos <= SliderPos(IDC_MIN_SLIDER))
            pos = static_cast<int>(s.m_minRange);
        SetSliderPos(id, pos);
        s.m_lowLimit = pos;
        ShowValue(IDC_LOW_EDIT, pos);
        return;
    case IDC_MINEX_SLIDER:
        if (pos >= SliderPos(IDC_LOW_SLIDER))
            pos = static_cast<int>(s.m_maxRangeEx);
        SetSliderPos(id, pos);
        s.m_minRangeEx = pos;
        ShowValue(IDC_MINEX_EDIT, pos);
        return;
    default:
        return;
    }
}

void CLiveSetupDlg::OnStep(int id) {
    ChartPaneSetting& s = m_setting;
    const bool wind = s.m_chartStyle == kWindStyle;
    double target = 0;
    int slider = 0, edit = 0;
    double* value = nullptr;
    switch (id) {
    case IDC_MAX_MINUS:
        target = std::max(s.m_maxRange, s.m_minRange - 1) - 1;
        value = &s.m_maxRange;
        break;
    case IDC_MAX_PLUS:
        // Limiting first and adding afterwards makes the step stop at the end: at 99999, min gives
        // 99998 and the result is 99999 again. The cases below use the same pattern with other
        // limits.
        target = std::min(s.m_maxRange, 99998.0) + 1;
        value = &s.m_maxRange;
        break;
    case IDC_MIN_MINUS:
        target = std::max(s.m_minRange, -9998.0) - 1;
        value = &s.m_minRange;
        break;
    case IDC_MIN_PLUS:
        // The minimum stops 1 below the maximum: with a maximum of 10, 8 goes to 9 and 9 stays.
        target = s.m_maxRange - 1 > s.m_minRange ? s.m_minRange + 1 : s.m_maxRange - 1;
        value = &s.m_minRange;
        break;
    case IDC_HIGH_MINUS:
        // The high alarm stays at least 1 above the low one: with a low alarm of 20, a high one of
        // 21 gives max(21, 22) - 1 = 21.
        target = std::max(s.m_highLimit, s.m_lowLimit + 2) - 1;
        value = &s.m_highLimit;
        break;
    case IDC_HIGH_PLUS:
        target = std::min(s.m_highLimit, s.m_maxRange - 1) + 1;
        value = &s.m_highLimit;
        break;
    case IDC_LOW_MINUS:
        target = wind ? std::max(s.m_maxRangeEx, s.m_minRangeEx + 2) - 1
                      : std::max(s.m_lowLimit, s.m_minRange + 2) - 1;
        value = wind ? &s.m_maxRangeEx : &s.m_lowLimit;
        break;
    case IDC_LOW_PLUS:
        // The direction's maximum has no limit in this line; a target of 361 is cut to 360 by the
        // slider's range. The low alarm stops at the high one.
        target = wind ? s.m_maxRangeEx + 1 : std::min(s.m_lowLimit, s.m_highLimit - 1) + 1;
        value = wind ? &s.m_maxRangeEx : &s.m_lowLimit;
        break;
    case IDC_MINEX_MINUS:
        // The slider's range stops this at 0.
        target = s.m_minRangeEx - 1;
        value = &s.m_minRangeEx;
        break;
    case IDC_MINEX_PLUS:
        target = std::min(s.m_minRangeEx, s.m_maxRangeEx - 1) + 1;
        value = &s.m_minRangeEx;
        break;
    default:
        return;
    }
    // The switch has already returned for unknown IDs, so a row is found here and value is set.
    for (const ValueRow& r : kRows)
        if (r.minus == id || r.plus == id) {
            slider = r.slider;
            edit = r.edit;
        }
    // The slider's range limits the value.
    SetSliderPos(slider, static_cast<int>(std::trunc(target)));
    *value = SliderPos(slider);
    ShowValue(edit, *value);
}

void CLiveSetupDlg::OnEditDone(int id) {
    ChartPaneSetting& s = m_setting;
    const bool wind = s.m_chartStyle == kWindStyle;
    const std::string text = GetItemText(id);
    // Handled apart because it is measured against another field: the direction's minimum may
    // equal, but not exceed, the maximum shown in the low row. A refused entry is blanked, and
    // m_setting keeps its former value.
    if (id == IDC_MINEX_EDIT) {
        const double value = TextToDouble(text);
        if (value > TextToDouble(GetItemText(IDC_LOW_EDIT))) {
            SetItemText(id, "");
            plat::MessageBox(this, "Wind Direction Min Value Error.");
            return;
        }
        SetItemText(id, FormatValue(value));
        s.m_minRangeEx = value;
        SetSliderPos(IDC_MINEX_SLIDER, static_cast<int>(value));
        return;
    }
    double* target = nullptr;
    int slider = 0;
    const char* error = "";
    switch (id) {
    case IDC_MAX_EDIT:
        target = &s.m_maxRange;
        slider = IDC_MAX_SLIDER;
        error = "Max value error.";
        break;
    case IDC_MIN_EDIT:
        target = &s.m_minRange;
        slider = IDC_MIN_SLIDER;
        error = "Min value error.";
        break;
    case IDC_HIGH_EDIT:
        target = &s.m_highLimit;
        slider = IDC_HIGH_SLIDER;
        error = "Upper Limit Error.";
        break;
    case IDC_LOW_EDIT:
        // The low row's field feeds a different setting in the wind style, with its own message.
        target = wind ? &s.m_maxRangeEx : &s.m_lowLimit;
        slider = IDC_LOW_SLIDER;
        error = wind ? "Wind Direction Max Value Error." : "Lower Limit Error.";
        break;
    default:
        return;
    }
    // Only the form of the text is tested here. How the values stand to each other is checked in
    // OnSave, so the fields can be filled in whatever order.
    if (!AcceptableNumber(text)) {
        SetItemText(id, "");
        plat::MessageBox(this, error);
        return;
    }
    const double value = TextToDouble(text);
    SetItemText(id, FormatValue(value));
    *target = value;
    // The slider takes the whole part while the setting keeps the fraction: 12.5 is stored as 12.5
    // and the slider stands at 12.
    SetSliderPos(slider, static_cast<int>(value));
}

void CLiveSetupDlg::OnColour(int id) {
    const auto chosen = plat::Prompts().ChooseColor(this, Qt::black);
    // A cancelled colour dialog yields no value, and the colours stay as they are.
    if (chosen) {
        const plat::COLORREF colour = plat::ToColorRef(*chosen);
        if (id == IDC_CHANNEL_COLOUR)
            m_setting.m_lineColour = colour;
        else if (id == IDC_HIGH_COLOUR)
            m_setting.m_highAlarmColour = colour;
        else if (id == IDC_LOW_COLOUR)
            m_setting.m_lowAlarmColour = colour;
    }
    PaintColourButtons();
}

void CLiveSetupDlg::PaintColourButtons() {
    const std::pair<int, plat::COLORREF> buttons[] = {{IDC_CHANNEL_COLOUR, m_setting.m_lineColour},
                                                      {IDC_HIGH_COLOUR, m_setting.m_highAlarmColour},
                                                      {IDC_LOW_COLOUR, m_setting.m_lowAlarmColour}};
    for (const auto& [id, colour] : buttons)
        if (QWidget* button = Item(id)) {
            const QColor c = plat::ToQColor(colour);
            button->setStyleSheet(
                QStringLiteral("background-color: rgb(%1, %2, %3); color: rgb(155, 155, 155);")
                    .arg(c.red())
                    .arg(c.green())
                    .arg(c.blue()));
        }
}

// Passes the failure on, so calls can be joined with ||: the chain stops at the first failed check
// and the user gets a single message.
bool CLiveSetupDlg::Check(bool failed, const char* text) {
    if (failed)
        plat::MessageBox(this, text);
    return failed;
}

void CLiveSetupDlg::OnSave() {
    ChartPaneSetting& s = m_setting;
    // Wind panes are checked for two different channels and for both ranges. The other styles need
    // minimum, low alarm, high alarm and maximum in strictly rising order: 0, 20, 100, 120 passes,
    // while a high alarm equal to the maximum does not.
    if (s.m_chartStyle == kWindStyle) {
        if (Check(s.m_channelId == s.m_secondChannelId,
                  "Channel is in use, please select another channel.") ||
            Check(s.m_maxRange <= s.m_highLimit,
                  "Wind Speed High Alarm Value must be within Max and Min values.") ||
            Check(s.m_minRange >= s.m_maxRange,
                  "Wind Speed Max Value must be larger than Wind Speed Min Value.") ||
            Check(s.m_minRangeEx >= s.m_maxRangeEx,
                  "Wind Direct Max Value is little than Wind Direct Min Value.") ||
            Check(Unset(s.m_secondChannelId), "Wind Direct Channel ID is empty."))
            return;
        // A maximum outside its bounds is set to the upper bound, and the save ends there: the
        // user sees the corrected value and has to press OK again. The direction's maximum is
        // treated likewise.
        if (s.m_maxRange < 0 || s.m_maxRange > 120) {
            plat::MessageBox(this, "Wind speed Max value should be within 0 and 120.");
            SetItemText(IDC_MAX_EDIT, "120.0");
            s.m_maxRange = 120;
            return;
        }
        if (s.m_maxRangeEx < 0 || s.m_maxRangeEx > 360) {
            plat::MessageBox(this, "Wind direction Max value should be within 0 and 360.");
            SetItemText(IDC_LOW_EDIT, "360.0");
            s.m_maxRangeEx = 360;
            return;
        }
    } else if (Check(s.m_lowLimit <= s.m_minRange, "Low Alarm Value must be within Max and Min values.") ||
               Check(s.m_maxRange <= s.m_highLimit, "High Alarm Value must be within Max and Min values.") ||
               Check(s.m_lowLimit >= s.m_highLimit,
                     "High Alarm Value should be larger than Low Alarm Value.")) {
        return;
    }
    // These apply to all styles. A channel needs its name as well as its ID.
    if (Check(Unset(s.m_channelId) || Unset(s.m_channelName), "Channel ID is empty.") ||
        Check(Unset(s.m_deviceId), "Device ID is empty.") ||
        Check(GetItemText(IDC_ALARM_TIME).empty(), "Alarm Time Not Available."))
        return;
    // The time field has no handler of its own, so its text is taken over here.
    s.m_alarmTime = TextToInt(GetItemText(IDC_ALARM_TIME));
    // The dialog closes only when the whole file was written; after a failure it stays open with
    // the user's choices.
    if (WritePaneFile())
        EndDialog(plat::IDOK);
}

bool CLiveSetupDlg::WritePaneFile() {
    const std::string profileFolder = CLiveDataDlg::ProfileFolder();
    const std::string setup = plat::JoinPath(profileFolder, "ChartSetup.ini");
    // Makes sure the profile has this file, leaving an existing one untouched; none of the pane's
    // settings go into it.
    if (!plat::FileExists(setup))
        plat::WriteFileAtomic(setup, std::string());
    const std::string folder = ChartFolder();
    if (!plat::DirectoryExists(folder) && !plat::CreateDirectory(folder)) {
        plat::MessageBox(this, "Create ChartFolder fail.");
        return false;
    }
    const ChartPaneSetting& s = m_setting;
    const bool wind = s.m_chartStyle == kWindStyle;
    // Section, key and value in the order of writing. Sections and keys must match those in
    // ReadPaneFile, or a saved value will be replaced by its fallback at the next opening.
    std::vector<std::tuple<const char*, const char*, std::string>> keys = {
        {"Device", "ID", s.m_deviceId},
        {"Device", "Name", s.m_deviceName},
        {"Device", "Type", s.m_deviceType},
        {"Channel", "ID", s.m_channelId},
        {"Channel", "Name", s.m_channelName},
        {"Color", "ChannelColor", Colour(s.m_lineColour)},
        {"Color", "H-AlarmColor", Colour(s.m_highAlarmColour)},
        {"Color", "L-AlarmColor", Colour(s.m_lowAlarmColour)},
        {"Y-Rangle", "MaxRange", G(s.m_maxRange)},
        {"Y-Rangle", "MinRange", G(s.m_minRange)},
    };
    // The second channel and range are written for the wind style alone, the only style for which
    // ReadPaneFile reads them.
    if (wind) {
        keys.insert(keys.end(), {{"ChannelEx", "IDEx", s.m_secondChannelId},
                                 {"ChannelEx", "NameEx", s.m_secondChannelName},
                                 {"Y-Rangle", "MaxRangeEx", G(s.m_maxRangeEx)},
                                 {"Y-Rangle", "MinRangeEx", G(s.m_minRangeEx)}});
    }
    keys.insert(keys.end(), {{"Chart-Style", "Style", std::to_string(s.m_chartStyle)},
                             {"Alarm-Time", "Time", std::to_string(s.m_alarmTime)},
                             {"Alarm-Limit", "Hight", G(s.m_highLimit)}});
    // The other styles store the low limit and overwrite the second channel with "NULL", so that
    // one from an earlier wind setup does not stay in the file.
    if (!wind) {
        keys.insert(keys.end(), {{"Alarm-Limit", "Low", G(s.m_lowLimit)},
                                 {"ChannelEx", "IDEx", kNull},
                                 {"ChannelEx", "NameEx", kNull}});
    }
    const std::string file = PaneFile();
    // Keys are written one at a time. The first failure ends the loop, and keys written before it
    // keep their new values.
    for (const auto& [section, key, value] : keys)
        if (!plat::WritePrivateProfileString(section, key, value, file)) {
            plat::MessageBox(this, "Cannot write " + file + ".");
            return false;
        }
    return true;
}
