// The live view's split screen: pane geometry, pane and LED row painting, the three-second
// refresh, and the page style and LED row settings files.
#include "client/live/CLiveDataDlg.h"

#include "client/charts/PaintChartWindow.h"
#include "client/charts/ReadChartIni.h"
#include "client/records/ChartSlot.h"
#include "client/records/ViewState.h"
#include "client/widgets/SplitPaneLayout.h"
#include "platform/gdi/Dc.h"
#include "platform/system/System.h"

#include <QDir>
#include <QFileInfo>
#include <QRegion>

#include <cstdlib>

namespace {

// Passed as the default when reading ini keys, so a missing key can be told from one that is there
// but empty. A key whose stored text is "NULL" therefore counts as missing too.
constexpr const char* kNull = "NULL";

// One file serves all nine LED rows of a profile, each in its own "Light" section, so deleting it
// drops the settings of the whole column.
std::string LedFile(int profile) {
    return plat::JoinPath(CLiveDataDlg::ProfileFolder(),
                          "LightFolder/ChKSetup" + std::to_string(profile) + ".ini");
}

// Index into the page's LED pictures (the load order of OnInitDialog), -1 for none.
int LedPictureIndex(int kind, int lampStyle, int state) {
    if (kind == 0)
        return 14; // 530, black
    // State -1 borrows the picture of state 0 instead of falling out as an invalid index.
    if (state == -1)
        state = 0;
    // Digital inputs have four pictures per lamp style and the state is the offset: style 2 with
    // state 3 gives 4 + 3 = 7.
    if (kind == 1) {
        if (state < 0 || state > 3)
            return -1;
        if (lampStyle == 1)
            return state; // 562, 564, 566, 568
        if (lampStyle == 2)
            return 4 + state; // 563, 565, 561, 567
        return -1;
    }
    if (kind == 2) {
        // Relay states 0, 1 and 4 are not consecutive, so they are packed into slots 0, 1 and 2.
        // Style 4 with state 4 gives 11 + 2 = 13.
        const int slot = state == 0 ? 0 : state == 1 ? 1 : state == 4 ? 2 : -1;
        if (slot < 0)
            return -1;
        if (lampStyle == 3)
            return 8 + slot; // 540, 542, 544
        if (lampStyle == 4)
            return 11 + slot; // 541, 543, 538
    }
    // Reached when the lamp style does not belong to the kind, such as a relay with style 1.
    // DrawLedRow then leaves the row with its plain fill.
    return -1;
}

} // namespace

// The client area less the bar at the top and the LED column at the right. The edges are built
// from left plus width and top plus height because QRect::right() and bottom() are one less than
// that.
plat::Rect CLiveDataDlg::PaneArea() const {
    const QRect client = rect();
    return plat::Rect(client.left(), client.top() + kBarHeight,
                      client.left() + client.width() - kLedColumnWidth, client.top() + client.height());
}

// Rows 0 to 7 have the fixed height and the ninth runs to the bottom of the column, taking up
// whatever is left. In a column from 0 to 455 with height 50, row 7 ends at 399 and row 8 spans
// 401 to 454. The one-pixel inset leaves room for the frame PaintSplitScreen draws around each
// row.
plat::Rect CLiveDataDlg::LedRowRect(int row) const {
    const plat::Rect& c = m_ledColumn;
    const int h = m_ledRowHeight;
    if (row < 8)
        return plat::Rect(c.left + 1, c.top + h * row + 1, c.right - 1, c.top + h * (row + 1) - 1);
    return plat::Rect(c.left + 1, c.top + 8 * h + 1, c.right - 1, c.bottom - 1);
}

// Stores a rectangle in each chart pane the layout reports. m_singlePane is handed to the layout,
// so for kind 1 it has to be set before this call.
void CLiveDataDlg::LayoutPanes(int kind) {
    LayoutSplitPanes(PaneArea(), kind, m_singlePane, [this](int pane, const plat::Rect& r) {
        m_chartPanes[static_cast<std::size_t>(pane)].LayoutLive(pane, r.left, r.top, r.right, r.bottom);
    });
}

// Lays the panes out again on each paint, so their rectangles follow the present window size, page
// style and zoom. Panes come first, then the nine LED rows, which are drawn whatever the page
// style is.
void CLiveDataDlg::PaintSplitScreen(plat::Dc& dc) {
    const int p = CurrentLiveProfile;
    UpdateProfileButtons(p);
    const std::string& style = SplitStyleTable[static_cast<std::size_t>(p)];
    const int s = std::atoi(style.c_str());
    // The zoom flag overrides the page style: a nine-pane page with the flag at 1 and m_zoomedPane
    // at 4 shows pane 4 alone. Style "1" itself shows pane 0.
    if (s == 1 || LiveZoomFlags[static_cast<std::size_t>(p)] == 1) {
        m_singlePane = style == "1" ? 0 : m_zoomedPane;
        LayoutPanes(1);
        // PaintPane indexes the pane arrays without a check of its own, so a zoomed pane outside 0
        // to 8 has to be stopped here.
        if (m_singlePane >= 0 && m_singlePane < 9)
            PaintPane(dc, m_singlePane);
    } else if (s == 2) {
        LayoutPanes(2);
        for (int k = 0; k < 4; ++k)
            PaintPane(dc, k);
    } else if (s == 3) {
        LayoutPanes(3);
        for (int k = 0; k < 9; ++k)
            PaintPane(dc, k);
    }

    for (int k = 0; k < 9; ++k) {
        const plat::Rect row = LedRowRect(k);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, plat::RGB(50, 50, 50)));
        dc.SelectBrush(plat::Brush::Hollow());
        dc.Rectangle(row.left - 1, row.top - 1, row.right + 1, row.bottom + 1);
        const LedCellConfig& led = LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
        // These starting values stand for a row with no digital input or relay assigned, which
        // gets the black picture on a black fill.
        int kind = 0, state = -1, style = 0;
        plat::COLORREF fill = plat::RGB(0, 0, 0);
        if (led.m_channelType == LedCellConfig::DigitalInput) {
            kind = 1;
            state = led.m_lampState;
            style = led.m_lightType;
            // Only a digital input in alarm turns its row dark red; a relay row stays black in any
            // state.
            if (led.m_lampState == LedCellConfig::Alarm)
                fill = plat::RGB(52, 2, 2);
        } else if (led.m_channelType == LedCellConfig::RelayOutput) {
            kind = 2;
            state = led.m_lampState;
            style = led.m_lightType;
        }
        // The fill has to come before the picture: it wipes the previous one and would cover the
        // new one if done later.
        dc.FillSolidRect(row, fill);
        DrawLedRow(state, kind, dc, style, row);
    }
}

void CLiveDataDlg::PaintPane(plat::Dc& dc, int pane) {
    // Panes outside the region being repainted are skipped, so refreshing one chart does not
    // redraw all of them.
    if (!m_paintRegion.intersects(PaneRect(pane).ToQRect()))
        return;
    const ChartSlot& slot =
        ChartSlotConfig[static_cast<std::size_t>(CurrentLiveProfile)][static_cast<std::size_t>(pane)];
    ChartWindow& window = m_chartPanes[static_cast<std::size_t>(pane)];
    // The alarm colour is worked out on each paint from the slot, and must be set before
    // PaintChartWindow is given the window.
    window.m_panelFill = slot.m_alarmState > 0 ? plat::RGB(52, 2, 2) : plat::RGB(0, 0, 0);
    PaintChartWindow(window, dc);
}

void CLiveDataDlg::DrawLedRow(int state, int kind, plat::Dc& dc, int lampStyle, const plat::Rect& row) {
    const int index = LedPictureIndex(kind, lampStyle, state);
    if (index < 0)
        return;
    const QImage& picture = m_ledBitmaps[static_cast<std::size_t>(index)];
    // A picture that did not load leaves the row with only its fill.
    if (picture.isNull())
        return;
    // Centres the picture vertically: one 20 pixels high in a row of 30 starts 5 pixels down.
    const int top = row.top + (row.Height() - picture.height()) / 2;
    dc.BitBlt(row.left + 2, top, picture.width(), picture.height(), picture, 0, 0);
}

void CLiveDataDlg::RefreshSplitScreen() {
    // One repaint of every rectangle that changed, not one per pane and row.
    const int p = CurrentLiveProfile;
    QRegion changed;
    for (int k = 0; k < 9; ++k) {
        const ChartSlot& slot = ChartSlotConfig[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
        // Only panes with their follow flag at 1 and a device assigned are reloaded; the text
        // "NULL" counts as no device, like an empty ID. A pane that is not following keeps the
        // points it has.
        if (m_paneFollow[static_cast<std::size_t>(k)] == 1 && !slot.m_deviceId.empty() &&
            slot.m_deviceId != "NULL") {
            m_chartPanes[static_cast<std::size_t>(k)].LoadLivePoints(k);
            changed += PaneRect(k).ToQRect();
        }
    }
    const plat::Rect& c = m_ledColumn;
    const int h = m_ledRowHeight;
    for (int k = 0; k < 9; ++k)
        if (!LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)].m_deviceId.empty())
            changed +=
                plat::Rect(c.left + 1, c.top + h * k + 1, c.right - 1, c.top + h * (k + 1) - 1).ToQRect();
    // repaint draws at once, so the points must be loaded before it. With nothing changed there is
    // no painting at all.
    if (!changed.isEmpty())
        repaint(changed);
}

// Brings the nine panes back in line with their settings files, for instance after a reset or a
// new split style. Does nothing when the current profile is in another display mode.
void CLiveDataDlg::ReloadPanes() {
    const int p = CurrentLiveProfile;
    if (ProfileDisplayModes[static_cast<std::size_t>(p)] != ModeSplit)
        return;
    for (int k = 0; k < 9; ++k) {
        ChartWindow& pane = m_chartPanes[static_cast<std::size_t>(k)];
        // Settings come first so that the points are loaded under the new ones, and the scroll
        // offset returns to 0 because the old position belonged to the earlier contents.
        ReadChartIni(pane, p, k);
        pane.m_scrollOffset = 0;
        pane.LoadLivePoints(k);
    }
    RedrawNow();
}

void CLiveDataDlg::ReadPageStyle() {
    const std::string path = plat::JoinPath(ProfileFolder(), "ChartSetup.ini");
    std::string& style = SplitStyleTable[static_cast<std::size_t>(CurrentLiveProfile)];
    if (!plat::FileExists(path)) {
        style = m_defaultPageStyle;
        return;
    }
    const std::string value =
        plat::GetPrivateProfileString("PageStyle", "Page" + std::to_string(CurrentLiveProfile), kNull, path);
    // A missing key and an empty value both fall back to the default style, as a missing file does
    // above.
    style = value.empty() || value == kNull ? m_defaultPageStyle : value;
}

// Without a settings file the row is emptied, its reading included. With a file only the
// configured fields are read, and m_lampState and m_value keep their current reading.
void CLiveDataDlg::ReadLedCellSettings(int profile, int row) {
    LedCellConfig& led = LedCellTable[static_cast<std::size_t>(profile)][static_cast<std::size_t>(row)];
    const std::string path = LedFile(profile);
    if (!plat::FileExists(path)) {
        led.m_lampState = 0;
        led.m_channelAlarm = "-1";
        led.m_value.clear();
        led.m_channelId.clear();
        led.m_channelName.clear();
        led.m_deviceId.clear();
        led.m_deviceName.clear();
        led.m_deviceType.clear();
        led.m_alarmTime = 0;
        led.m_channelType = 0;
        led.m_lightType = 0;
        led.m_relayoutControl = 0;
        return;
    }
    const std::string section = "Light" + std::to_string(row);
    // A missing key leaves the field as it was. A key that is present but empty does overwrite:
    // the text becomes empty, and a number read by the helper below becomes 0.
    auto text = [&](const char* key, std::string& field) {
        const std::string value = plat::GetPrivateProfileString(section, key, kNull, path);
        if (value != kNull)
            field = value;
    };
    auto number = [&](const char* key, int& field) {
        const std::string value = plat::GetPrivateProfileString(section, key, kNull, path);
        if (value != kNull)
            field = std::atoi(value.c_str());
    };
    text("DeviceID", led.m_deviceId);
    text("DeviceName", led.m_deviceName);
    text("DeviceType", led.m_deviceType);
    text("ChannelID", led.m_channelId);
    text("ChannelName", led.m_channelName);
    text("ChannelAlarm", led.m_channelAlarm);
    number("AlarmTime", led.m_alarmTime);
    number("ChannelType", led.m_channelType);
    number("LightType", led.m_lightType);
    number("Relayout_Control", led.m_relayoutControl);
}

// Removes the current profile's LED file and the contents of its chart folder; the folder itself
// stays. The tables in memory are not touched, so OnReset clears those separately.
void CLiveDataDlg::DeleteCellSetupFiles() {
    const int p = CurrentLiveProfile;
    plat::DeleteFile(LedFile(p));
    const QString folder =
        QString::fromStdString(plat::JoinPath(ProfileFolder(), "ChartFolder" + std::to_string(p)));
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Hidden and system entries are asked for explicitly because QDir leaves them out otherwise.
    // The list is complete before the loop starts, so deleting entries does not disturb the walk.
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // A link to a folder takes the other branch, where the link is removed and not the folder
        // it points to.
        if (entry.isDir() && !entry.isSymLink()) {
            // Only an empty folder goes, as RemoveDirectory takes it.
            if (!dir.rmdir(entry.fileName()))
                dir.rmdir(entry.fileName());
        } else {
            QFile file(entry.filePath());
            // Windows will not delete a read-only file, so write permission is added first.
            file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
            file.remove();
        }
    }
}
