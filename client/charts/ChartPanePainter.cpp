/*
 * Paints one chart pane: Paint creates the fonts, draws the panel, hands over to the routine for
 * the chart style and releases the fonts. Pens, brushes, fonts, text colour and background mode
 * stay selected in the device context from one step to the next, so the order of calls matters and
 * a part either selects what it needs or relies on its caller. The value box, time caption and
 * limit legend are shared by several styles and read the pane's setting and its newest point.
 */
#include "client/charts/ChartPanePainter.h"

#include "client/charts/ChartWindow.h"
#include "client/charts/PaneGeometry.h"
#include "client/records/FormatValue.h"
#include "client/records/TextNumbers.h"
#include "client/settings/Settings.h"
#include "client/widgets/CreateCalibriFont.h"

using plat::RGB;

namespace {

constexpr plat::COLORREF White = RGB(255, 255, 255);

bool IsSet(const std::string& text) {
    return !text.empty() && text != "NULL";
}

bool IsTrend(int style) {
    return style >= 101 && style <= 103;
}

// Styles 108 to 110 are neither trend nor gauge, so Paint gives them the panel and nothing more.
bool IsGauge(int style) {
    return (style >= 104 && style <= 107) || (style >= 111 && style <= 115);
}

} // namespace

// Setting and pane are held by reference, while size and range are copied, so the pane must
// outlive the painter and the scale stays the same for the whole paint.
ChartPanePainter::ChartPanePainter(ChartWindow& pane, plat::Dc& dc)
    : m_pane(pane), m_dc(dc), m_s(pane.m_setting), m_w(pane.Width()), m_h(pane.Height()),
      m_min(m_s.m_minRange), m_max(m_s.m_maxRange) {}

void ChartPanePainter::Paint() {
    CreateCalibriFont(m_f1, 14 + m_pane.m_fontAdjust2, 0, plat::FW_NORMAL);
    CreateCalibriFont(m_f2, 14 + m_pane.m_fontAdjust1, 0, plat::FW_NORMAL);
    CreateCalibriFont(m_f3, 16 + m_pane.m_fontAdjust1, 0, plat::FW_NORMAL);
    CreateCalibriFont(m_f4, 30 + 2 * m_pane.m_fontAdjust1, 0, plat::FW_NORMAL);
    DrawPanel();
    const int style = m_s.m_chartStyle;
    if ((IsTrend(style) || IsGauge(style)) && m_max == m_min) {
        // No scale can be drawn over an empty range; say so instead of dividing by it.
        DrawFlatRange();
    } else if (IsTrend(style)) {
        DrawTrend();
        if (m_pane.m_showStatistics)
            DrawStatistics();
    } else if (style == 104 || style == 105) {
        DrawHalfDial();
    } else if (style == 106) {
        DrawGradientBar();
    } else if (style == 107) {
        DrawTube();
    } else if (style == 111) {
        DrawThermometer();
    } else if (style == 112) {
        DrawPolar();
    } else if (style == 113 || style == 114) {
        DrawDial();
    } else if (style == 115) {
        DrawZonedBar();
    }
    m_f1.Release();
    m_f2.Release();
    m_f3.Release();
    m_f4.Release();
}

void ChartPanePainter::UsePen(int style, int width, plat::COLORREF colour) {
    m_dc.SelectPen(plat::Pen(style, width, colour));
}

void ChartPanePainter::UseBrush(plat::COLORREF colour) {
    m_dc.SelectBrush(plat::Brush(colour));
}

void ChartPanePainter::UseHollowBrush() {
    m_dc.SelectBrush(plat::Brush::Hollow());
}

void ChartPanePainter::Text(int x, int y, const std::string& text, unsigned align) {
    m_dc.SetTextAlign(align);
    m_dc.TextOut(x, y, text);
}

// The front of the pane's list is taken as the newest point. The pointer leads into that list, so
// it holds only until the list changes.
const TimeData* ChartPanePainter::Newest() const {
    return m_pane.m_points.empty() ? nullptr : &m_pane.m_points.front();
}

plat::COLORREF ChartPanePainter::ColourOf(double value) const {
    switch (BandOf(value, m_s.m_highLimit, m_s.m_lowLimit)) {
    case ValueBand::High:
        return m_s.m_highAlarmColour;
    case ValueBand::Low:
        return m_s.m_lowAlarmColour;
    default:
        return m_s.m_lineColour;
    }
}

void ChartPanePainter::DrawPanel() {
    m_dc.SetBkMode(plat::TRANSPARENT);
    UsePen(plat::PS_SOLID, 1, m_pane.m_panelBorder);
    UseBrush(m_pane.m_panelFill);
    m_dc.Rectangle(m_pane.m_wholeRect);
    m_dc.SetTextColor(m_pane.m_titleText);
    m_dc.SelectFont(m_f2);
    if (m_s.m_historyPane) {
        const char* message = nullptr;
        if (m_s.m_gprsDevice)
            message = "GPRS data is not supported in historical view!";
        else if (m_s.m_secondChannelId != "NULL")
            message = "Not Supported in Historical View!";
        // The message takes the place of the titles. The GPRS test comes first, so a GPRS logger
        // with a second channel gets the GPRS message.
        if (message) {
            m_dc.SetTextColor(White);
            m_dc.DrawText(message, plat::Rect(0, 0, m_w, m_h),
                          plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
            m_dc.SetTextColor(m_pane.m_titleText);
            return;
        }
    }
    DrawTitles();
}

void ChartPanePainter::DrawTitles() {
    if (IsSet(m_s.m_deviceId))
        Text(10, 5, m_s.m_deviceId + " - " + m_s.m_deviceName, plat::TA_LEFT | plat::TA_TOP);
    if (IsSet(m_s.m_channelId) && m_s.m_chartStyle != 112)
        Text(m_w - 10, 5, m_s.m_channelId + " - " + m_s.m_channelName, plat::TA_RIGHT | plat::TA_TOP);
    Text(15, m_h - 20, m_s.m_title, plat::TA_RIGHT | plat::TA_TOP);
}

// The box is the text's own background, filled because the mode is OPAQUE. The mode goes back to
// TRANSPARENT for later texts, but the large font and white stay selected, so a caller that draws
// more text must choose its own font afterwards.
void ChartPanePainter::DrawValueBox(const std::string& text) {
    m_dc.SelectFont(m_f4);
    m_dc.SetBkMode(plat::OPAQUE);
    m_dc.SetBkColor(m_pane.m_valueBoxBack);
    m_dc.SetTextColor(White);
    Text(m_w - 15, 35, text, plat::TA_RIGHT | plat::TA_TOP);
    m_dc.SetBkMode(plat::TRANSPARENT);
}

void ChartPanePainter::DrawNewestValueBox() {
    if (const TimeData* newest = Newest())
        DrawValueBox(newest->m_value == "Error" ? "-----" : newest->m_value);
}

// Rearranges the stored text by position. In run mode 1 the date is a field of its own; otherwise
// date and time share m_time, and "2024-03-15 10:20:30" becomes "15/03/2024 10:20:30". The caller
// selects the font first.
void ChartPanePainter::DrawTimeCaption(int x, int y, const TimeData& newest) {
    std::string text;
    if (g_Settings.RunMode == 1)
        text = TextSlice(newest.m_date, 0, 2) + "/" + TextSlice(newest.m_date, 3, 2) + "/" +
               TextSlice(newest.m_date, 6, 4) + " " + newest.m_time;
    else
        text = TextSlice(newest.m_time, 8, 2) + "/" + TextSlice(newest.m_time, 5, 2) + "/" +
               TextSlice(newest.m_time, 0, 4) + " " + TextSlice(newest.m_time, 11);
    m_dc.SetTextColor(White);
    Text(x, y, text, plat::TA_CENTER | plat::TA_TOP);
}

void ChartPanePainter::DrawLimitLegend(bool withLow) {
    m_dc.SelectFont(m_f1);
    m_dc.SetTextColor(White);
    // The squares use the same size as m_f1, so they grow with the legend's text. With no
    // adjustment s is 14: the high square covers 30 to 44 and the low one 46 to 60.
    const int s = 14 + m_pane.m_fontAdjust2;
    m_dc.FillSolidRect(plat::Rect(10, 30, 10 + s, 30 + s), m_s.m_highAlarmColour);
    Text(10 + s, 30, " (H) : " + FormatValue(m_s.m_highLimit), plat::TA_LEFT | plat::TA_TOP);
    if (!withLow)
        return;
    m_dc.FillSolidRect(plat::Rect(10, 32 + s, 10 + s, 32 + 2 * s), m_s.m_lowAlarmColour);
    Text(10 + s, 32 + s, " (L ) : " + FormatValue(m_s.m_lowLimit), plat::TA_LEFT | plat::TA_TOP);
}

void ChartPanePainter::DrawFlatRange() {
    // The value box comes first because it leaves its large font selected; the message then
    // selects its own.
    DrawNewestValueBox();
    m_dc.SelectFont(m_f2);
    m_dc.SetTextColor(White);
    m_dc.DrawText("Maximum range equals minimum range!", plat::Rect(0, 0, m_w, m_h),
                  plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
}
