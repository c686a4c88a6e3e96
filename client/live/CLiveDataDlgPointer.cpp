// The live view's pointer handling: tooltips, dragging a pane, the double-clicks that open the
// cell setups, the right click that acknowledges alarms and ends a zoom, and the right
// double-click that zooms a pane and switches relays.
#include "client/live/CLiveDataDlg.h"

#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CChartProSetDlg.h"
#include "client/charts/CDrawChartEx.h"
#include "client/live/CLiveSetupChKDlg.h"
#include "client/live/CLiveSetupDlg.h"
#include "client/records/ChartSlot.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"

#include <cstdio>
#include <mutex>

namespace {

// Turns mouse positions in the live view into actions, each handler branching first on the display
// mode of the current profile. In split mode LedRowAt and PaneAt translate a point into an LED row
// or a pane, or -1, and the handlers build tips, open set-ups, acknowledge alarms or zoom from
// that. A drag begins in OnLButtonDown, is carried on by OnMouseMove and ends in OnLButtonUp, with
// m_paneDrag and m_activePane as its shared state. LiveZoomFlags and m_fillsPage remember per
// profile whether a pane is zoomed or the chart fills the page.
std::string Slice(const std::string& text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

// The arguments are used up in order; a %s without one left prints nothing, and surplus ones are
// ignored. The texts are copied as they are, so a percent sign inside a device name is not read as
// a format. For example "%d: %s" with row 3 and "Pump" gives "3: Pump".
std::string Format(const char* format, std::initializer_list<std::string> args, int row) {
    // The formats hold one %d (the row) and then %s only.
    std::string out;
    auto arg = args.begin();
    for (const char* c = format; *c; ++c) {
        if (c[0] == '%' && c[1] == 'd') {
            out += std::to_string(row);
            ++c;
        } else if (c[0] == '%' && c[1] == 's') {
            if (arg != args.end())
                out += *arg++;
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// LED tips: with or without the alarm line, the date joined without or with slashes, and the
// server mode's "Channel No.:" spelling.
constexpr const char* kTipPlainDate = "\nLED NO. : %d\n%s\nChannel Value : %s\nChannel No. : %s\nChannel "
                                      "Name : %s\nUpload Date : %s%s%s\nUpload "
                                      "Time : %s\n\nDevice ID : %s\nDevice Name : %s\n";
// The forms without an alarm line hold nine %s and the others ten. LedTipText passes the same
// numbers of texts in the same order, so a field added to a form has to be added there too.
constexpr const char* kTipPlainDateNoAlarm = "\nLED NO. : %d\nChannel Value : %s\nChannel No. : %s\nChannel "
                                             "Name : %s\nUpload Date : %s%s%s\nUpload Time : "
                                             "%s\n\nDevice ID : %s\nDevice Name : %s\n";
constexpr const char* kTipServer = "\nLED NO. : %d\n%s\nChannel Value : %s\nChannel No.: %s\nChannel Name : "
                                   "%s\nUpload Date : %s/%s/%s\nUpload "
                                   "Time : %s\n\nDevice ID : %s\nDevice Name : %s\n";
constexpr const char* kTipServerNoAlarm = "\nLED NO. : %d\n\nChannel Value : %s\nChannel No.: %s\nChannel "
                                          "Name : %s\nUpload Date : %s/%s/%s\nUpload "
                                          "Time : %s\n\nDevice ID : %s\nDevice Name : %s\n";
constexpr const char* kTipDirect = "\nLED NO. : %d\n%s\nChannel Value : %s\nChannel No. : %s\nChannel Name : "
                                   "%s\nUpload Date : %s/%s/%s\nUpload "
                                   "Time : %s\n\nDevice ID : %s\nDevice Name : %s\n";
constexpr const char* kTipDirectNoAlarm = "\nLED NO. : %d\nChannel Value : %s\nChannel No. : %s\nChannel "
                                          "Name : %s\nUpload Date : %s/%s/%s\nUpload Time "
                                          ": %s\n\nDevice ID : %s\nDevice Name : %s\n";

} // namespace

// The column is cut into nine rows of m_ledRowHeight. With a top of 100 and a height of 40, y =
// 185 falls into row 2, which spans 180 to 220. A point in the column but below the ninth row also
// gives -1.
int CLiveDataDlg::LedRowAt(const QPoint& point) const {
    if (!m_ledColumn.Contains(point))
        return -1;
    for (int k = 0; k < 9; ++k) {
        const plat::Rect row(m_ledColumn.left, m_ledColumn.top + m_ledRowHeight * k, m_ledColumn.right,
                             m_ledColumn.top + m_ledRowHeight * (k + 1));
        if (row.Contains(point))
            return k;
    }
    return -1;
}

// While a pane is zoomed, singleForZoom decides whether only m_singlePane is tested or the grid of
// the split style. A style other than "1", "2" or "3" leaves the list empty, so the result is -1
// unless the zoom applies.
int CLiveDataDlg::PaneAt(const QPoint& point, bool singleForZoom) const {
    const int p = CurrentLiveProfile;
    const std::string& style = SplitStyleTable[static_cast<std::size_t>(p)];
    std::vector<int> panes;
    if (style == "1" || (singleForZoom && LiveZoomFlags[static_cast<std::size_t>(p)] == 1))
        panes = {m_singlePane};
    else if (style == "2")
        panes = {0, 1, 2, 3};
    else if (style == "3")
        panes = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The range test guards against an m_singlePane outside 0 to 8; the fixed lists satisfy it
    // anyway.
    for (int k : panes)
        if (k >= 0 && k < 9 && PaneRect(k).Contains(point))
            return k;
    return -1;
}

std::string CLiveDataDlg::LedTipText(int row) const {
    const LedCellConfig& led =
        LedCellTable[static_cast<std::size_t>(CurrentLiveProfile)][static_cast<std::size_t>(row)];
    std::string alarm;
    if (led.m_channelAlarm == "-1")
        alarm = "Alarm Type : \n";
    else if (led.m_channelAlarm == "0")
        alarm = "Alarm Type : Open/Loss\n";
    else if (led.m_channelAlarm == "1")
        alarm = "Alarm Type : Close/Resume\n";
    const int runMode = g_Settings.RunMode;
    const bool noTime = led.m_time.empty();
    std::string day, month, year, time;
    // The two run modes store the date differently. In mode 1 m_date holds it with the day first:
    // "05/03/2024" gives 05, 03 and 2024, and m_time is the time alone. In mode 0 m_time holds
    // both: "2024-03-05 14:20:33" gives 05 from position 8, 03 from 5, 2024 from 0 and 14:20:33
    // from 11. Slice returns an empty text where the stored one is too short.
    if (runMode == 1) {
        day = Slice(led.m_date, 0, 2);
        month = Slice(led.m_date, 3, 2);
        year = Slice(led.m_date, 6, 4);
        time = led.m_time;
    } else if (runMode == 0) {
        day = Slice(led.m_time, 8, 2);
        month = Slice(led.m_time, 5, 2);
        year = Slice(led.m_time, 0, 4);
        time = Slice(led.m_time, 11, 8);
    } else {
        return std::string();
    }
    // The channel type that carries an alarm line is 0 in run mode 0 and 1 in run mode 1.
    const bool withAlarm = runMode == 0 ? led.m_channelType == 0 : led.m_channelType == 1;
    // Without a time the date parts are joined without slashes, so in run mode 0, where the date
    // comes from the same empty text, no lone "//" is shown.
    const char* format = noTime         ? (withAlarm ? kTipPlainDate : kTipPlainDateNoAlarm)
                         : runMode == 0 ? (withAlarm ? kTipServer : kTipServerNoAlarm)
                                        : (withAlarm ? kTipDirect : kTipDirectNoAlarm);
    if (withAlarm)
        return Format(format,
                      {alarm, led.m_value, led.m_channelId, led.m_channelName, day, month, year, time,
                       led.m_deviceId, led.m_deviceName},
                      row + 1);
    return Format(format,
                  {led.m_value, led.m_channelId, led.m_channelName, day, month, year, time, led.m_deviceId,
                   led.m_deviceName},
                  row + 1);
}

// Called on each mouse move in split mode, so an unchanged text returns early and the tooltip is
// not set again for every step of the mouse.
void CLiveDataDlg::SetPaneTip(const std::string& tip) {
    if (m_paneTipShown && tip == m_paneTipText)
        return;
    setToolTip(QString::fromStdString(tip));
    m_paneTipShown = true;
    m_paneTipText = tip;
}

void CLiveDataDlg::SetGraphicTip(const std::string& tip) {
    if (tip.empty()) {
        // An empty tip clears the shown one without being remembered.
        setToolTip(QString());
        m_graphicTipShown = true;
        return;
    }
    if (m_graphicTipShown && tip == m_graphicTipText)
        return;
    setToolTip(QString::fromStdString(tip));
    m_graphicTipShown = true;
    m_graphicTipText = tip;
}

void CLiveDataDlg::OnMouseMove(const QPoint& point, bool leftButton) {
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)];
    if (mode == ModeHmi) {
        HmiTooltip(point);
        m_hmiEditor.OnMouseMove(point);
        if (!m_hmiEditor.SetHitCursor(point))
            unsetCursor();
        return;
    }
    if (mode == ModeChart) {
        // A drag in progress takes the move before the area test, so it goes on when the mouse
        // leaves the chart.
        if (MoveChartDrag(point, leftButton)) {
            SetGraphicTip(std::string());
            return;
        }
        const QRect area = ItemRect(IDC_CHART);
        if (!IsItemVisible(IDC_CHART) || !area.contains(point))
            return;
        // The chart expects a point counted from its own corner: with the chart at (200, 100), the
        // view's point (250, 130) becomes (50, 30).
        const QPoint inside = point - area.topLeft();
        SetGraphicTip(m_chart->GetTipText(inside.x(), inside.y()));
        return;
    }
    if (mode != ModeSplit)
        return;
    std::string tip;
    const int row = LedRowAt(point);
    if (row >= 0) {
        tip = LedTipText(row);
    } else {
        const int pane = PaneAt(point, true);
        if (pane >= 0) {
            // Set before DragPane, which scrolls m_activePane. A drag that crosses into a
            // neighbouring pane therefore goes on with that pane. The tip stays empty meanwhile,
            // so SetPaneTip clears the one shown.
            m_activePane = pane;
            if (m_paneDrag.held)
                DragPane(point.x(), point.y());
            else
                tip = m_chartPanes[static_cast<std::size_t>(pane)].GetTipText(point);
        }
    }
    SetPaneTip(tip);
}

void CLiveDataDlg::OnLButtonDown(const QPoint& point) {
    const int p = CurrentLiveProfile;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    if (mode == ModeHmi) {
        m_hmiEditor.OnLButtonDown(point);
    } else if (mode == ModeSplit) {
        m_paneDrag.Begin(point);
    } else if (mode == ModeChart && BeginChartDrag(point)) {
        // The dragged profile's window stays on its samples while new ones come in.
        m_chart->m_profileFlags[static_cast<std::size_t>(p)] = 1;
        m_chart->ComputeXScale(ItemRect(IDC_CHART).width());
    }
}

void CLiveDataDlg::OnLButtonUp(const QPoint& point) {
    // Cleared in every mode, so a pane drag cannot stay held when the display mode has changed
    // since the button went down.
    m_paneDrag.held = false;
    if (ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)] == ModeHmi)
        m_hmiEditor.OnLButtonUp(point);
    if (ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)] == ModeChart)
        EndChartDrag();
}

void CLiveDataDlg::EndChartDrag() {
    ViewPage::EndChartDrag();
    // Every profile: the one dragged may no longer be the current one.
    m_chart->m_profileFlags.fill(0);
    m_chart->ComputeXScale(ItemRect(IDC_CHART).width());
}

bool CLiveDataDlg::ScrollTrendChart(int dx) {
    // Only the samples of one logger scroll; a channel chart keeps its time window.
    return m_chart->Block(CurrentLiveProfile).m_grouping == 0 && m_chart->ScrollLiveSeries(dx);
}

void CLiveDataDlg::DragPane(int x, int y) {
    if (ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)] != ModeSplit)
        return;
    const int dx = m_paneDrag.Step(QPoint(x, y));
    const int pane = m_activePane;
    // A pane that reports no scrolling is left as it was: no redraw, and its timer is not started
    // again.
    if (pane < 0 || pane > 8 || !m_chartPanes[static_cast<std::size_t>(pane)].ScrollLivePoints(pane, dx))
        return;
    RedrawRect(PaneRect(pane));
    // Zero takes the pane out of following. The timer below uses the pane number as its ID, so the
    // panes 0 to 8 wait independently of each other.
    m_paneFollow[static_cast<std::size_t>(pane)] = 0;
    // The pane follows the newest points again 20 s after the last drag step.
    KillTimer(static_cast<unsigned>(pane));
    SetTimer(static_cast<unsigned>(pane), kFollowMs);
}

void CLiveDataDlg::OpenLedCellSetup(int row) {
    const LedCellConfig& led =
        LedCellTable[static_cast<std::size_t>(CurrentLiveProfile)][static_cast<std::size_t>(row)];
    CLiveSetupChKDlg dialog(this);
    dialog.m_row = row;
    // A cell with channel type 0 hands nothing over, so the dialog opens with its own initial
    // values.
    if (led.m_channelType != 0) {
        dialog.m_lightType = led.m_lightType;
        dialog.m_channelType = led.m_channelType;
    }
    if (dialog.DoModal() == plat::IDOK) {
        plat::Rect r = LedRowRect(row);
        r.Inflate(-1, -1);
        RedrawRect(r);
    }
}

void CLiveDataDlg::OpenChartCellSetup(int pane) {
    const int p = CurrentLiveProfile;
    // A copy and not a reference, so the comparison below still sees the settings from before the
    // dialog, even if the table is changed while it is open.
    const ChartSlot old = ChartSlotConfig[static_cast<std::size_t>(p)][static_cast<std::size_t>(pane)];
    CLiveSetupDlg dialog(this);
    dialog.m_pane = pane;
    if (dialog.DoModal() != plat::IDOK)
        return;
    const ChartPaneSetting& now = dialog.m_setting;
    const bool wasWind = old.m_chartStyle == CLiveSetupDlg::kWindStyle;
    // Only the change between wind and any other style affects the data. Switching between two
    // other styles keeps the points, while another device or channel empties them. The second
    // channel counts for wind charts alone.
    const bool isWind = now.m_chartStyle == CLiveSetupDlg::kWindStyle;
    // The points stay only while the pane still shows the same data.
    const bool same = wasWind == isWind && now.m_deviceId == old.m_deviceId &&
                      now.m_channelId == old.m_channelId &&
                      (!wasWind || now.m_secondChannelId == old.m_secondChannelId);
    if (!same) {
        std::lock_guard lock(LiveDataMutex);
        LivePaneData[static_cast<std::size_t>(p)][static_cast<std::size_t>(pane)].clear();
        HistoryPaneData[static_cast<std::size_t>(p)][static_cast<std::size_t>(pane)].clear();
    }
    ReloadPanes();
}

void CLiveDataDlg::OpenChartGraphicsSetup() {
    const int p = CurrentLiveProfile;
    // Copied for the same reason as in OpenChartCellSetup: ReloadChartGraphicsSettings rewrites
    // the block that the reference "after" shows.
    const ChartProfileBlock before = m_chart->Block(p);
    CChartProSetDlg dialog(this);
    dialog.m_profile = p;
    if (dialog.DoModal() != plat::IDOK)
        return;
    ReloadChartGraphicsSettings();
    const ChartProfileBlock& after = m_chart->Block(p);
    // The old grouping picks the store to empty, because that is where the outdated data lies.
    // Going from grouping 0 to 1 clears the samples, not the channels. A change of colour or
    // interval alone keeps the data.
    if (after.m_grouping != before.m_grouping || after.m_title != before.m_title ||
        after.m_lineIds != before.m_lineIds) {
        // What the chart showed belongs to other lines now.
        if (before.m_grouping == 0)
            ClearChartSamples(p);
        else
            ClearChartChannels(p);
    }
    ReloadChartGraphics();
    InvalidateWindow(m_chart);
    m_legend->Redraw();
}

void CLiveDataDlg::OnLButtonDblClk(const QPoint& point) {
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)];
    if (mode == ModeHmi) {
        m_hmiEditor.OnLButtonDblClk(point);
        return;
    }
    if (mode == ModeChart) {
        // The second press of a double click begins no drag.
        EndChartDrag();
        const std::uint8_t fills = m_chart->m_fillsPage[static_cast<std::size_t>(CurrentLiveProfile)];
        // The set-up opens only from the rectangle the chart occupies now. A flag other than 0 or
        // 1 gives an empty rectangle, which no click should hit.
        const plat::Rect area = fills == 1 ? m_chartFullRect : fills == 0 ? m_chartRect : plat::Rect();
        if (area.Contains(point))
            OpenChartGraphicsSetup();
        return;
    }
    if (mode != ModeSplit)
        return;
    // With false, the grid panes are tested even while one is zoomed. The LED column goes before
    // the panes, and its strip below the last row opens nothing.
    const int pane = PaneAt(point, false);
    const int row = LedRowAt(point);
    if (m_ledColumn.Contains(point)) {
        if (row >= 0)
            OpenLedCellSetup(row);
    } else if (pane >= 0) {
        OpenChartCellSetup(pane);
    }
}

void CLiveDataDlg::AcknowledgePane(int pane) {
    m_activePane = pane;
    ChartSlotConfig[static_cast<std::size_t>(CurrentLiveProfile)][static_cast<std::size_t>(pane)]
        .m_alarmState = 0;
    UpdateProfileButtons(CurrentLiveProfile);
}

void CLiveDataDlg::OnRButtonDown(const QPoint& point) {
    const int p = CurrentLiveProfile;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    if (mode == ModeHmi) {
        HmiRightClick(point);
        return;
    }
    if (mode == ModeChart) {
        // The chart gives its legend back.
        if (!m_chartFullRect.Contains(point))
            return;
        m_chart->m_fillsPage[static_cast<std::size_t>(p)] = 0;
        PlaceChart(false);
        // The scale depends on the chart's width, so it is computed anew after PlaceChart and
        // before the series are loaded again.
        m_chart->ComputeXScale(m_chartRect.Width());
        ReloadChartGraphics();
        InvalidateWindow(m_chart);
        return;
    }
    if (mode != ModeSplit)
        return;
    // Any right click in split mode ends the zoom, inside a pane or not, and this comes before the
    // panes are tested. Style "1" shows a single pane throughout, so its flag goes straight back
    // to 1.
    LiveZoomFlags[static_cast<std::size_t>(p)] = -1;
    const std::string& style = SplitStyleTable[static_cast<std::size_t>(p)];
    if (style == "1") {
        LiveZoomFlags[static_cast<std::size_t>(p)] = 1;
        if (m_singlePane >= 0 && m_singlePane < 9 && PaneRect(m_singlePane).Contains(point))
            AcknowledgePane(m_singlePane);
    } else if (style == "2" || style == "3") {
        const int count = style == "2" ? 4 : 9;
        for (int k = 0; k < count; ++k)
            if (PaneRect(k).Contains(point))
                AcknowledgePane(k);
    }
    if (style == "1" || style == "2" || style == "3")
        RedrawNow();
    const int row = LedRowAt(point);
    if (row >= 0) {
        LedCellConfig& led = LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(row)];
        // Only a digital input in the Alarm state moves on to Acknowledged; a lamp in another
        // state keeps it.
        if (led.m_channelType == LedCellConfig::DigitalInput && led.m_lampState == LedCellConfig::Alarm)
            led.m_lampState = LedCellConfig::Acknowledged;
        UpdateProfileButtons(p);
        RedrawRect(m_ledColumn);
    }
}

void CLiveDataDlg::OnRButtonDblClk(const QPoint& point) {
    const int p = CurrentLiveProfile;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    if (mode == ModeHmi) {
        RelayCommandOnLamps(point);
        return;
    }
    if (mode == ModeChart) {
        // The chart takes the whole area, the legend goes.
        if (!m_chartRect.Contains(point))
            return;
        m_chart->m_fillsPage[static_cast<std::size_t>(p)] = 1;
        PlaceChart(true);
        m_chart->ComputeXScale(m_chartFullRect.Width());
        ReloadChartGraphics();
        InvalidateWindow(m_chart);
        return;
    }
    if (mode != ModeSplit)
        return;
    const std::string& style = SplitStyleTable[static_cast<std::size_t>(p)];
    // Zooming needs a grid of four or nine panes and no zoom in force. The first pane that holds
    // the point is taken, and its points are loaded before the redraw that shows it.
    if (LiveZoomFlags[static_cast<std::size_t>(p)] != 1 && (style == "2" || style == "3")) {
        const int count = style == "2" ? 4 : 9;
        for (int k = 0; k < count; ++k)
            if (PaneRect(k).Contains(point)) {
                LiveZoomFlags[static_cast<std::size_t>(p)] = 1;
                m_zoomedPane = k;
                m_chartPanes[static_cast<std::size_t>(k)].LoadLivePoints(k);
                break;
            }
        RedrawNow();
    }
    if (g_Settings.LinkMode != 1 || !m_ledColumn.Contains(point))
        return;
    // The same row geometry as in LedRowAt, so a change to one has to be made in the other. Only a
    // row set up as a relay output sends a command, and only with link mode 1.
    for (int k = 0; k < 9; ++k) {
        const plat::Rect row(m_ledColumn.left, m_ledColumn.top + m_ledRowHeight * k, m_ledColumn.right,
                             m_ledColumn.top + m_ledRowHeight * (k + 1));
        if (row.Contains(point) &&
            LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)].m_channelType ==
                LedCellConfig::RelayOutput)
            RelayCommandOnLedRow(k);
    }
}
