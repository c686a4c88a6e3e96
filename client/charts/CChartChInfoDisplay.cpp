/*
 * Paints a text legend with eight colour bars for one chart profile. The owning view fills in
 * titles, items, colours and kinds and picks m_shownProfile; the setters only store, so a change
 * shows at the next paint or Redraw. paintEvent passes the control's size to PaintTo, which
 * derives font and line height from it, asks LineText for each line and copies the finished bitmap
 * to the screen. Names are not kept: LineText gets them through NameOf at each paint.
 */
#include "client/charts/CChartChInfoDisplay.h"

#include "client/book/AddressBook.h"
#include "client/charts/CentreNames.h"
#include "client/charts/DefaultLineColours.h"
#include "client/charts/PaneGeometry.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "client/widgets/CreateCalibriFont.h"

#include <QPainter>

using plat::RGB;

namespace {

bool ValidProfile(int profile) {
    return profile >= 0 && profile < ChartProfileCount;
}

} // namespace

bool LegendFontAdjustments(int area, int& first, int& second) {
    static const AreaBand bands[] = {{10000, -3, -10}, {20000, -2, -8}, {40000, -1, -6},  {60000, -1, -4},
                                     {80000, -1, -2},  {120000, 0, 0},  {160000, 4, 4},   {200000, 6, 6},
                                     {300000, 8, 8},   {400000, 9, 9},  {500000, 10, 10}, {600000, 11, 11},
                                     {700000, 12, 12}};
    // The 13 is the number of rows in bands and must change with the table.
    return AdjustmentsForArea(bands, 13, area, first, second);
}

CChartChInfoDisplay::CChartChInfoDisplay(QWidget* parent) : QWidget(parent) {
    for (auto& profile : m_colours)
        profile = DefaultLineColours;
    m_textColours.fill(RGB(255, 255, 255));
    setAttribute(Qt::WA_OpaquePaintEvent); // the bitmap covers the whole control
}

CChartChInfoDisplay::~CChartChInfoDisplay() = default;

void CChartChInfoDisplay::SetTitle(int profile, const std::string& text) {
    if (ValidProfile(profile))
        m_titles[static_cast<std::size_t>(profile)] = text;
}

void CChartChInfoDisplay::SetItemText(int profile, int item, const std::string& text) {
    if (ValidProfile(profile) && item >= 0 && item < 8)
        m_items[static_cast<std::size_t>(profile)][static_cast<std::size_t>(item)] = text;
}

// Works on CurrentLiveProfile, which need not be the profile on show, and leaves m_legendKinds as
// it is. The caller has to repaint.
void CChartChInfoDisplay::ResetCurrentProfile() {
    if (!ValidProfile(CurrentLiveProfile))
        return;
    const auto p = static_cast<std::size_t>(CurrentLiveProfile);
    m_textColours[p] = RGB(255, 255, 255);
    m_titles[p].clear();
    for (auto& item : m_items[p])
        item.clear();
    m_colours[p] = DefaultLineColours;
}

void CChartChInfoDisplay::Redraw() {
    repaint();
}

// Both indexes must be in range, which LineText sees to. An item that is empty or holds the text
// "NULL" has no name.
std::string CChartChInfoDisplay::NameOf(int profile, int item) const {
    const auto p = static_cast<std::size_t>(profile);
    const std::string& text = m_items[p][static_cast<std::size_t>(item)];
    if (text.empty() || text == "NULL")
        return {};
    const bool server = g_Settings.RunMode != 1;
    // In a channel legend the items are device IDs. In a device legend they are channel codes, and
    // the title supplies the device they belong to.
    if (m_legendKinds[p] != 0)
        return server ? GetCentreDeviceName(text) : GetDeviceBookName(text);
    const std::string& device = m_titles[p];
    if (item > 0 && text[0] == 'U')
        return AcChannelName(text);
    if (item > 0 && server)
        return GetCentreChannelName(device, text);
    return GetChannelName(device, text);
}

std::string CChartChInfoDisplay::LineText(int line) const {
    const int p = ValidProfile(m_shownProfile) ? m_shownProfile : 0;
    const auto pi = static_cast<std::size_t>(p);
    const bool channelLegend = m_legendKinds[pi] != 0;
    if (line == 0)
        return (channelLegend ? "Channel No. : " : "Device ID : ") + m_titles[pi];
    if (line < 1 || line > 32)
        return {};
    const int k = (line - 1) / 4;
    switch ((line - 1) % 4) {
    case 1:
        return "Chart CH " + std::to_string(k + 1);
    case 2:
        return (channelLegend ? "Device ID : " : "Channel No. : ") + m_items[pi][static_cast<std::size_t>(k)];
    case 3:
        return (channelLegend ? "Device Name : " : "Channel Name : ") + NameOf(p, k);
    default:
        return {};
    }
}

void CChartChInfoDisplay::PaintTo(plat::Dc& target, int width, int height) {
    m_clientRect = plat::Rect(0, 0, width, height);
    LegendFontAdjustments(width * height, m_fontAdjust1, m_fontAdjust2);
    m_innerRect = plat::Rect(0, m_topMargin, width, height - m_bottomMargin);
    if (width <= 0 || height <= 0)
        return;
    m_bitmap = plat::CreateCompatibleBitmap(width, height);
    {
        plat::Dc dc(&m_bitmap);
        plat::Font font;
        // The adjustments in the bands run from -3 to 12, so the size lies between 9 and 24.
        CreateCalibriFont(font, m_fontAdjust1 + 12, 0, plat::FW_NORMAL);
        // The division drops the remainder, so the last line can end a little above the bottom
        // margin.
        m_lineHeight = m_innerRect.Height() / m_lineCount;
        const int p = ValidProfile(m_shownProfile) ? m_shownProfile : 0;
        const auto pi = static_cast<std::size_t>(p);
        const plat::COLORREF ink = m_textColours[pi];
        dc.SetTextColor(ink);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 0, ink));
        dc.SetBkMode(plat::TRANSPARENT);
        dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
        dc.SelectFont(font);
        auto lineY = [&](int line) { return m_topMargin + line * m_lineHeight; };
        for (int line = 0; line < m_lineCount; ++line)
            dc.TextOut(m_leftMargin, lineY(line), LineText(line));
        for (int k = 0; k < 8; ++k) {
            dc.SelectBrush(plat::Brush(m_colours[pi][static_cast<std::size_t>(k)]));
            const int y = lineY(4 * k + 2);
            dc.Rectangle(width / 2, y, width - 5, y + 14 + m_fontAdjust1);
        }
    }
    target.BitBlt(0, 0, width, height, m_bitmap, 0, 0);
}

void CChartChInfoDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    plat::Dc dc(painter);
    PaintTo(dc, width(), height());
}
