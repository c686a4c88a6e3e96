/*
 * Holds what one chart pane needs between paints: its rectangles and font adjustments, the points
 * it shows, and the text of its tooltip. A layout call derives the geometry and the point capacity
 * from the pane's size and page style. The load calls then copy the newest stored readings of the
 * current profile into m_points, newest first, and the scroll calls refill that list with an older
 * or newer stretch. The painter works out pixel positions and leaves them in m_positioned, which
 * the tooltip lookup searches, so tips need a paint first.
 */
#include "client/charts/ChartWindow.h"

#include "client/charts/Cofactor.h"
#include "client/charts/GradientBitmap.h"
#include "client/charts/PaneGeometry.h"
#include "client/records/ChartSlot.h"
#include "client/records/ClientGlobals.h"
#include "client/records/FormatValue.h"
#include "client/records/TextNumbers.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

using plat::RGB;

namespace {

// A default QSize is invalid, so ScreenSize asks the real screen until a test sets a size; setting
// QSize() again ends the override.
QSize g_ScreenSizeForTest;

bool ValidProfile(int profile) {
    return profile >= 0 && profile < ChartProfileCount;
}
bool ValidPane(int pane) {
    return pane >= 0 && pane < PanesPerProfile;
}

} // namespace

bool CapacityForPageStyle(const std::string& pageStyle, bool zoomed, int& capacity, int& gridCount) {
    if (pageStyle == "1" || zoomed) {
        capacity = 140;
        gridCount = 20;
    } else if (pageStyle == "2") {
        capacity = 100;
        gridCount = 15;
    } else if (pageStyle == "3") {
        capacity = 60;
        gridCount = 10;
    } else {
        // An unknown style leaves both outputs untouched, so a caller that ignores the result goes
        // on with its earlier capacity and grid.
        return false;
    }
    return true;
}

bool PaneFontAdjustments(int area, int& first, int& second) {
    static const AreaBand bands[] = {{10000, -3, -10}, {20000, -2, -8}, {40000, -1, -6}, {60000, -1, -4},
                                     {80000, -1, -2},  {120000, 0, 0},  {160000, 4, 4},  {500000, 6, 6},
                                     {600000, 7, 7},   {800000, 8, 8}};
    // The 10 is the number of rows in bands and has to change with the table.
    return AdjustmentsForArea(bands, 10, area, first, second);
}

ChartWindow::ChartWindow()
    : m_valueBoxBack(RGB(90, 90, 90)), m_panelFill(RGB(64, 224, 208)), m_panelBorder(RGB(50, 50, 50)),
      m_plotFrame(RGB(129, 129, 129)), m_titleText(RGB(255, 255, 255)),
      m_thermometerValueColour(RGB(255, 255, 0)), m_thermometerText(RGB(0, 0, 0)),
      m_thermometerTube(RGB(255, 255, 255)), m_needleFill(RGB(62, 62, 62)), m_needleEdge1(RGB(62, 62, 62)),
      m_needleEdge2(RGB(62, 62, 62)) {}

ChartWindow::~ChartWindow() = default;

QSize ChartWindow::ScreenSize() {
    if (g_ScreenSizeForTest.isValid())
        return g_ScreenSizeForTest;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return QSize();
}

void ChartWindow::SetScreenSizeForTest(const QSize& size) {
    g_ScreenSizeForTest = size;
}

void ChartWindow::LayoutLive(int pane, int left, int top, int right, int bottom) {
    const int profile = ValidProfile(CurrentLiveProfile) ? CurrentLiveProfile : 0;
    const int history = CurrentHistoryProfile;
    const bool zoomed = LiveZoomFlags[static_cast<std::size_t>(profile)] == 1 ||
                        (ValidProfile(history) && HistoryZoomFlags[static_cast<std::size_t>(history)] == 1);
    Layout(pane, left, top, right, bottom, SplitStyleTable[static_cast<std::size_t>(profile)], zoomed);
    // These bands are set after Layout because Width() and Height() must already reflect the new
    // pane rectangle. LayoutHistory does not set them.
    m_marginBand = plat::Rect(0, m_topMargin, Width(), Height() - m_bottomMargin);
    m_innerBand = plat::Rect(0, 20, Width(), Height() - 20);
    m_cornerRect = plat::Rect(0, Height() - m_bottomMargin, m_leftMargin, Height());
}

void ChartWindow::LayoutHistory(int pane, int left, int top, int right, int bottom) {
    const int history = ValidProfile(CurrentHistoryProfile) ? static_cast<int>(CurrentHistoryProfile) : 0;
    Layout(pane, left, top, right, bottom, SplitStyleTable[static_cast<std::size_t>(history)],
           HistoryZoomFlags[static_cast<std::size_t>(history)] == 1);
}

void ChartWindow::Layout(int pane, int left, int top, int right, int bottom, const std::string& pageStyle,
                         bool zoomed) {
    m_paneRect = plat::Rect(left, top, right, bottom);
    const int w = Width(), h = Height();
    m_wholeRect = plat::Rect(0, 0, w, h);
    // The gauge takes the middle eleventh of the width: 1100 pixels give 500 to 600. Like the
    // other rectangles here except m_paneRect, it is relative to the pane's own corner.
    m_gaugeRect = plat::Rect(w * 5 / 11, m_gaugeTopMargin, w - w * 5 / 11, h - m_gaugeBottomMargin);
    m_plotRect = plat::Rect(m_leftMargin, m_topMargin, w - m_rightMargin, h - m_bottomMargin);
    char title[16];
    std::snprintf(title, sizeof title, " %d ", pane + 1);
    m_setting.m_title = title;
    const int profile = ValidProfile(CurrentLiveProfile) ? CurrentLiveProfile : 0;
    // This call may empty m_wholeRect, so it has to come after that rectangle is set.
    SetFontSizes(SplitStyleTable[static_cast<std::size_t>(profile)] == "1" ||
                 LiveZoomFlags[static_cast<std::size_t>(profile)] == 1);
    CapacityForPageStyle(pageStyle, zoomed, m_capacity, m_gridCount);
    m_heightUnit = h / 40;
    m_widthUnit = w / 20;
}

void ChartWindow::SetFontSizes(bool onePane) {
    // Both factors are reset first, so that a special value from an earlier screen size or page
    // style does not linger.
    m_scaleFactor1 = 2.4;
    m_scaleFactor2 = 5.2;
    const QSize screen = ScreenSize();
    if (screen == QSize(1024, 768))
        m_scaleFactor2 = 6.2;
    else if (screen == QSize(800, 600) && onePane) {
        m_scaleFactor1 = 3.2;
        m_scaleFactor2 = 7.2;
    }
    // An area outside the table empties m_wholeRect, the rectangle GetTipText tests before it
    // looks for a point.
    if (!PaneFontAdjustments(Width() * Height(), m_fontAdjust1, m_fontAdjust2))
        m_wholeRect = plat::Rect(0, 0, 0, 0);
}

namespace {

// The live panes show values with the channel's cofactor while the cofactor display is on.
Cofactor ShownCofactor(const ChartSlot* slot) {
    if (!slot || !CofactorDisplayEnabled)
        return Cofactor();
    Cofactor cofactor = AnalogCofactor(slot->m_deviceId, slot->m_channelId);
    // Only addition and multiplication are applied; another operator marks the cofactor invalid,
    // and ApplyTo then leaves the reading's text as it is.
    if (cofactor.m_operator != "+" && cofactor.m_operator != "*")
        cofactor.m_valid = false;
    return cofactor;
}

void ApplyTo(const Cofactor& cofactor, TimeData& point) {
    if (cofactor.m_valid)
        point.m_value = FormatValue(cofactor.Apply(TextToDouble(point.m_value)));
}

} // namespace

void ChartWindow::FillFrom(const TimeDataList& list, const ChartSlot* slot) {
    const Cofactor cofactor = ShownCofactor(slot);
    m_points.clear();
    if (list.empty())
        return;
    int added = 0;
    // The stored list runs from oldest to newest. Walking it backwards keeps the newest m_capacity
    // readings and puts the newest at the front, the order the painter relies on when it drops
    // surplus points from the back.
    for (auto it = list.rbegin(); it != list.rend() && added < m_capacity; ++it, ++added) {
        m_points.push_back(*it);
        ApplyTo(cofactor, m_points.back());
    }
    // The offset is the number of older readings left out: 200 stored with capacity 140 gives 60.
    // A shorter list leaves the offset alone.
    if (static_cast<int>(list.size()) > m_capacity)
        m_scrollOffset = static_cast<int>(list.size()) - m_capacity;
}

void ChartWindow::LoadLivePoints(int pane) {
    if (!ValidProfile(CurrentLiveProfile) || !ValidPane(pane))
        return;
    const auto profile = static_cast<std::size_t>(CurrentLiveProfile);
    // A page style without a capacity ends the load here, before FillFrom clears anything, so the
    // pane keeps the points it had.
    if (!CapacityForPageStyle(SplitStyleTable[profile], LiveZoomFlags[profile] == 1, m_capacity, m_gridCount))
        return;
    FillFrom(LivePaneData[profile][static_cast<std::size_t>(pane)],
             &ChartSlotConfig[profile][static_cast<std::size_t>(pane)]);
}

void ChartWindow::LoadHistoryPoints(int pane) {
    const int history = CurrentHistoryProfile;
    if (!ValidProfile(history) || !ValidPane(pane))
        return;
    const auto profile = static_cast<std::size_t>(history);
    CapacityForPageStyle(SplitStyleTable[profile], HistoryZoomFlags[profile] == 1, m_capacity, m_gridCount);
    // Without a slot ShownCofactor returns a default cofactor, so the cofactor display setting has
    // no effect on history panes.
    FillFrom(HistoryPaneData[profile][static_cast<std::size_t>(pane)], nullptr);
}

bool ChartWindow::Scroll(const TimeDataList& list, int dragX, const ChartSlot* slot) {
    const int count = static_cast<int>(list.size());
    if (slot ? count < m_capacity : count <= m_capacity)
        return false;
    if (m_setting.m_chartStyle >= 104)
        return false;
    // Two pixels of drag move one reading, and a drag of a single pixel rounds to 0 and is
    // refused. Every refusal comes before m_points is cleared, so the shown points stay.
    const int half = dragX / 2;
    if (half == 0)
        return false;
    // These bounds guarantee that a full pane of readings follows the new start. With 200
    // readings, capacity 140 and offset 60, a drag of 20 gives half 10 and start 51, so readings
    // 51 to 190 are shown.
    if (m_scrollOffset - half < 0 || m_scrollOffset - half > count - m_capacity)
        return false;
    const Cofactor cofactor = ShownCofactor(slot);
    m_points.clear();
    m_scrollOffset = m_scrollOffset + 1 - half;
    int number = 1, added = 0;
    for (auto it = list.begin(); it != list.end(); ++it, ++number) {
        if (number < m_scrollOffset)
            continue;
        // This walk goes from oldest to newest, so pushing to the front gives the same
        // newest-first order as FillFrom.
        m_points.push_front(*it);
        ApplyTo(cofactor, m_points.front());
        if (++added == m_capacity)
            return true;
    }
    return false;
}

bool ChartWindow::ScrollLivePoints(int pane, int dragX) {
    if (!ValidProfile(CurrentLiveProfile) || !ValidPane(pane))
        return false;
    const auto profile = static_cast<std::size_t>(CurrentLiveProfile);
    return Scroll(LivePaneData[profile][static_cast<std::size_t>(pane)], dragX,
                  &ChartSlotConfig[profile][static_cast<std::size_t>(pane)]);
}

bool ChartWindow::ScrollHistoryPoints(int pane, int dragX) {
    const int history = CurrentHistoryProfile;
    if (!ValidProfile(history) || !ValidPane(pane))
        return false;
    return Scroll(HistoryPaneData[static_cast<std::size_t>(history)][static_cast<std::size_t>(pane)], dragX,
                  nullptr);
}

std::string ChartWindow::GetTipText(const QPoint& point) const {
    const int style = m_setting.m_chartStyle;
    if (style < 101 || style > 103)
        return {};
    // The incoming point shares the coordinates of m_paneRect, while stored positions count from
    // the pane's corner.
    const int x = point.x() - m_paneRect.left, y = point.y() - m_paneRect.top;
    if (!m_wholeRect.Contains(x, y))
        return {};
    const int step = static_cast<int>(m_xStep);
    for (const TimeData& p : m_positioned) {
        if (p.m_value.empty())
            continue;
        // For dots the box is the one the painter draws the ellipse in. For bars and areas it
        // reaches one step left of the point and one step down from its top, not down the whole
        // bar. Where boxes overlap, the newer point wins.
        const plat::Rect hit = style == 101 ? plat::Rect(p.m_x - 2, p.m_y - 2, p.m_x + 2, p.m_y + 2)
                                            : plat::Rect(p.m_x - step, p.m_y, p.m_x, p.m_y + step);
        if (!hit.Contains(x, y))
            continue;
        std::string day, month, year, time;
        // In run mode 1 the date is a separate text with the day first. Otherwise m_time holds
        // both with the year first: "2000-04-03 02:01:00" gives 03/04/2000 and 02:01:00.
        if (g_Settings.RunMode == 1) {
            day = TextSlice(p.m_date, 0, 2);
            month = TextSlice(p.m_date, 3, 2);
            year = TextSlice(p.m_date, 6, 4);
            time = p.m_time;
        } else {
            day = TextSlice(p.m_time, 8, 2);
            month = TextSlice(p.m_time, 5, 2);
            year = TextSlice(p.m_time, 0, 4);
            time = TextSlice(p.m_time, 11, 8);
        }
        return "\nChannel Value : " + p.m_value + "\nChannel No. : " + m_setting.m_channelId +
               "\nChannel Name : " + m_setting.m_channelName + "\nUpload Date : " + day + "/" + month + "/" +
               year + "\nUpload Time : " + time + "\n" + "\nDevice ID: " + p.m_deviceId +
               "\nDevice Name: " + m_setting.m_deviceName + "\n";
    }
    return {};
}

void ChartWindow::FillGradientRect(plat::Dc& dc, plat::COLORREF top, plat::COLORREF bottom,
                                   const plat::Rect& rect) {
    const QImage gradient = CreateGradientBitmap(top, bottom, rect.Width(), rect.Height());
    // The image is made in the size of the rectangle, so it is copied from its origin without
    // scaling; a null image draws nothing.
    if (!gradient.isNull())
        dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), gradient, 0, 0);
}
