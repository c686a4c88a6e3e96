/*
 * Picks the readings each profile's trend chart shows out of the shared live and history series,
 * and prepares the time window and value range that painting relies on. Same-ID charts copy a run
 * of samples into a list per profile and move it by an offset when dragged. Same-channel charts
 * need a fixed order of calls: the latest time is found first, the window start is counted back
 * from it, and the value range and shown points are then filtered by both texts. The start by
 * width also needs the line count and the x scale computed before it.
 */
#include "client/charts/CDrawChartEx.h"

#include "client/charts/DefaultLineColours.h"
#include "client/charts/TrendSeries.h"
#include "client/records/ClientGlobals.h"
#include "client/records/TextNumbers.h"
#include "client/records/ViewState.h"
#include "platform/system/LocalTime.h"

#include <QPainter>

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

bool ValidProfile(int profile) {
    return profile >= 0 && profile < ChartProfileCount;
}

// Clamps instead of refusing, so Block can return a reference for any number: -1 gives the first
// profile's block. Code that must not touch a neighbour's data checks ValidProfile first.
std::size_t ProfileIndex(int profile) {
    return static_cast<std::size_t>(std::clamp(profile, 0, ChartProfileCount - 1));
}

} // namespace

ChartProfileBlock::ChartProfileBlock()
    : m_systemColour(plat::RGB(255, 255, 255)), m_lineColours(DefaultLineColours) {}

// Reads the date, hours and minutes at fixed positions and the seconds from the last two
// characters. The tm fields count years from 1900 and months from 0, so 2024-05-07 becomes year
// 124, month 4. mktime returns -1 for a time it cannot represent.
std::int64_t TimeTextToSeconds(const std::string& text) {
    std::tm local{};
    local.tm_year = TextToInt(TextSlice(text, 0, 4)) - 1900;
    local.tm_mon = TextToInt(TextSlice(text, 5, 2)) - 1;
    local.tm_mday = TextToInt(TextSlice(text, 8, 2));
    local.tm_hour = TextToInt(TextSlice(text, 11, 2));
    local.tm_min = TextToInt(TextSlice(text, 14, 2));
    local.tm_sec = TextToInt(text.size() >= 2 ? text.substr(text.size() - 2) : text);
    local.tm_isdst = -1; // the system decides whether daylight saving applies
    return static_cast<std::int64_t>(std::mktime(&local));
}

std::string SecondsToTimeText(std::int64_t seconds) {
    return plat::FormatLocalTime("%Y-%m-%d %H:%M:%S", static_cast<std::time_t>(seconds));
}

void InvalidateWindow(QWidget* window) {
    if (window)
        window->update();
}

CDrawChartEx::CDrawChartEx(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent); // the picture covers the whole control: no erase
}

CDrawChartEx::~CDrawChartEx() = default;

ChartProfileBlock& CDrawChartEx::Block(int profile) {
    return m_profiles[ProfileIndex(profile)];
}

const ChartProfileBlock& CDrawChartEx::Block(int profile) const {
    return m_profiles[ProfileIndex(profile)];
}

void CDrawChartEx::SetTitle(int profile, const std::string& text) {
    if (ValidProfile(profile))
        Block(profile).m_title = text;
}

void CDrawChartEx::SetItemText(int profile, int line, const std::string& text) {
    if (ValidProfile(profile) && line >= 0 && line < ChartLineCount)
        Block(profile).m_lineIds[static_cast<std::size_t>(line)] = text;
}

void CDrawChartEx::SetChannelColor(const std::string& lineId, plat::COLORREF colour) {
    Block(CurrentLiveProfile).m_colourMap[lineId] = colour;
}

plat::COLORREF CDrawChartEx::GetChannelColor(const std::string& lineId) {
    return Block(CurrentLiveProfile).m_colourMap.try_emplace(lineId, 0).first->second;
}

// The grouping, draw style, interval, time window and colour map keep their values.
void CDrawChartEx::ResetCurrentProfile() {
    ChartProfileBlock& block = Block(CurrentLiveProfile);
    block.m_systemColour = plat::RGB(255, 255, 255);
    block.m_title.clear();
    for (std::string& id : block.m_lineIds)
        id.clear();
    block.m_lineColours = DefaultLineColours;
}

void CDrawChartEx::CountSeries() {
    const ChartProfileBlock& block = Block(m_currentProfile);
    m_lineCount = static_cast<int>(std::count_if(block.m_lineIds.begin(), block.m_lineIds.end(),
                                                 [](const std::string& id) { return !id.empty(); }));
}

void CDrawChartEx::ComputeXScale(int width) {
    // How many groups of 10-pixel slots fit across the plot, with one slot per line and one as a
    // gap. A width of 860 and two lines give 800 / 30 = 26.67. The added slot also keeps the
    // divisor above zero when no line is set.
    m_xScale = (width - PlotRight - PlotLeft) / ((m_lineCount + 1) * 10.0);
}

TimeDataExList& CDrawChartEx::ShownSamples(int profile) {
    const std::size_t p = ProfileIndex(profile);
    // Bars have a list of their own because they show 8 samples instead of 80; any style other
    // than 1 uses the line list.
    return m_profiles[p].m_drawStyle == 1 ? m_barSamples[p] : m_lineSamples[p];
}

const TimeDataExList& CDrawChartEx::ShownSamples(int profile) const {
    const std::size_t p = ProfileIndex(profile);
    return m_profiles[p].m_drawStyle == 1 ? m_barSamples[p] : m_lineSamples[p];
}

void CDrawChartEx::LoadSeries(const TimeDataExList& series, int profile, int& offset, bool keepWindow) {
    const int shown = Block(profile).m_drawStyle == 1 ? BarSamples : LineSamples;
    TimeDataExList& list = ShownSamples(profile);
    const int count = static_cast<int>(series.size());
    // 100 samples in the line style start at 20 and show 20 to 99. A series no longer than the
    // window is taken whole from 0.
    int first = std::max(count - shown, 0);
    if (keepWindow && !list.empty() && count > shown) {
        // Inserts and drops move the indices; the window keeps the sample it starts with.
        const std::string start = SampleSortKey(list.front());
        int index = 0;
        // Relies on the series being in ascending key order. If the kept sample has been dropped,
        // the search stops at the first one after it.
        for (auto it = series.begin(); it != series.end() && SampleSortKey(*it) < start; ++it)
            ++index;
        // Capped so that a full window still fits behind the start.
        first = std::min(index, count - shown);
    }
    offset = first;
    const auto from = std::next(series.begin(), first);
    list.assign(from, std::next(from, std::min(count, shown)));
}

void CDrawChartEx::LoadLiveSeries(int profile) {
    if (!ValidProfile(profile))
        return;
    const auto p = static_cast<std::size_t>(profile);
    LoadSeries(LiveChartSeries[p], profile, m_liveOffsets[p], m_profileFlags[p] == 1);
}

void CDrawChartEx::LoadHistorySeries(int profile) {
    if (!ValidProfile(profile))
        return;
    const auto p = static_cast<std::size_t>(profile);
    LoadSeries(HistoryChartSeries[p], profile, m_historyOffsets[p], false);
}

bool CDrawChartEx::ScrollSeries(const TimeDataExList& series, int profile, int dragX, int& offset,
                                int& rest) {
    const int shown = Block(profile).m_drawStyle == 1 ? BarSamples : LineSamples;
    const int count = static_cast<int>(series.size());
    const int distance = dragX + rest;
    // Two pixels of drag move the window by one sample. A drag of 5 gives k = 2 and a rest of 1; a
    // drag of -5 gives k = -2 and a rest of -1, because the division truncates toward zero.
    const int k = distance / 2;
    rest = distance - 2 * k;
    // A step past either end is refused whole, not shortened. With 100 samples and 80 shown, the
    // offset stays within 0 to 20.
    if (count <= shown || k == 0 || offset - k < 0 || offset - k > count - shown)
        return false;
    offset -= k;
    TimeDataExList& list = ShownSamples(profile);
    auto from = std::next(series.begin(), offset);
    list.assign(from, std::next(from, shown));
    return true;
}

bool CDrawChartEx::ScrollLiveSeries(int dragX) {
    const int profile = CurrentLiveProfile;
    if (!ValidProfile(profile))
        return false;
    const auto p = static_cast<std::size_t>(profile);
    return ScrollSeries(LiveChartSeries[p], profile, dragX, m_liveOffsets[p], m_liveDragRest);
}

bool CDrawChartEx::ScrollHistorySeries(int dragX) {
    const int profile = CurrentHistoryProfile;
    if (!ValidProfile(profile))
        return false;
    const auto p = static_cast<std::size_t>(profile);
    return ScrollSeries(HistoryChartSeries[p], profile, dragX, m_historyOffsets[p], m_historyDragRest);
}

void CDrawChartEx::BeginDrag() {
    m_liveDragRest = 0;
    m_historyDragRest = 0;
}

// Looks only at the last entry of each list, so each list must end with its newest reading.
// Comparing texts orders them by time because the format runs from year down to second. Without a
// candidate the previous latest time stays.
void CDrawChartEx::FindLatest(const std::array<LiveDataList, ChartLineCount>& lists, bool longerThan8) {
    const std::string* latest = nullptr;
    for (const LiveDataList& list : lists) {
        if (list.empty())
            continue;
        const std::string& time = list.back().m_time;
        // Eight characters can hold hh:mm:ss but no date, and such a text would not compare
        // correctly with full stamps.
        if (longerThan8 && time.size() <= 8)
            continue;
        if (!latest || time > *latest)
            latest = &time;
    }
    if (latest)
        Block(m_currentProfile).m_latestTimeText = *latest;
}

void CDrawChartEx::FindLatestTime() {
    FindLatest(LiveChannelSeries[ProfileIndex(m_currentProfile)], true);
}

void CDrawChartEx::FindLatestHistoryTime() {
    FindLatest(HistoryChannelSeries[ProfileIndex(m_currentProfile)], false);
}

void CDrawChartEx::SetWindowStart() {
    ChartProfileBlock& block = Block(m_currentProfile);
    if (block.m_latestTimeText.empty())
        return;
    block.m_latestTime = TimeTextToSeconds(block.m_latestTimeText);
    // The default interval of 20 seconds gives a window of 20 * 80 = 1600 seconds. The start is
    // stored as text too, because the filters compare texts.
    block.m_windowStart = block.m_latestTime - static_cast<std::int64_t>(block.m_interval) * LineSamples;
    block.m_windowStartText = SecondsToTimeText(block.m_windowStart);
}

void CDrawChartEx::SetWindowStartByWidth() {
    ChartProfileBlock& block = Block(m_currentProfile);
    if (block.m_latestTimeText.empty())
        return;
    block.m_latestTime = TimeTextToSeconds(block.m_latestTimeText);
    // One interval for each group that fits: 20 * 26.67 gives 533 whole seconds. The clamp keeps
    // the value within what the cast to 64 bits can hold.
    const double span = std::clamp(block.m_interval * m_xScale, -1e12, 1e12);
    block.m_windowStart = block.m_latestTime - static_cast<std::int64_t>(span);
    block.m_windowStartText = SecondsToTimeText(block.m_windowStart);
}

void CDrawChartEx::ComputeRange(const std::array<LiveDataList, ChartLineCount>& lists) {
    ChartProfileBlock& block = Block(m_currentProfile);
    bool any = false;
    double low = 0, high = 0;
    for (const LiveDataList& list : lists) {
        for (const LIVEDATA& p : list) {
            if (p.m_time < block.m_windowStartText || p.m_time > block.m_latestTimeText)
                continue;
            const double v = TextToDouble(p.m_value);
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    }
    // Without readings in the window the range stays as it is, rather than growing on every
    // refresh.
    if (!any)
        return;
    // A tenth of the spread on each side keeps the extremes off the plot's edges: readings from 10
    // to 20 give a range of 9 to 21. Equal readings give a range of zero, which ReadingHeight and
    // DrawValueLabels treat as a case of its own.
    const double r = (high - low) / 10;
    block.m_maximum = high + r;
    block.m_minimum = low - r;
}

void CDrawChartEx::ComputeValueRange() {
    ComputeRange(LiveChannelSeries[ProfileIndex(m_currentProfile)]);
}

void CDrawChartEx::ComputeHistoryValueRange() {
    ComputeRange(HistoryChannelSeries[ProfileIndex(m_currentProfile)]);
}

// Copies the points, so the layout can write positions into them without changing the shared
// series. A point exactly at the window start is left out in the live view and kept in the history
// view.
void CDrawChartEx::LoadChannel(const std::array<LiveDataList, ChartLineCount>& lists, bool includeStart) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    for (std::size_t line = 0; line < ChartLineCount; ++line) {
        LiveDataList& shown = m_shownPoints[line];
        shown.clear();
        for (const LIVEDATA& p : lists[line]) {
            const bool afterStart =
                includeStart ? p.m_time >= block.m_windowStartText : p.m_time > block.m_windowStartText;
            if (afterStart && p.m_time <= block.m_latestTimeText)
                shown.push_back(p);
        }
    }
}

void CDrawChartEx::LoadChannelSeries() {
    LoadChannel(LiveChannelSeries[ProfileIndex(m_currentProfile)], false);
}

void CDrawChartEx::LoadHistoryChannelSeries() {
    LoadChannel(HistoryChannelSeries[ProfileIndex(m_currentProfile)], true);
}

double CDrawChartEx::TimeToFraction(const std::string& timeText) const {
    const ChartProfileBlock& block = Block(m_currentProfile);
    const std::int64_t span = block.m_latestTime - block.m_windowStart;
    // A window of no length (an interval of 0) holds only its latest second, at the right.
    if (span == 0)
        return 1.0;
    // In a window of 1600 seconds, a reading 400 seconds before the latest gives 0.75. The result
    // is not clamped, so a time outside the window falls below 0 or above 1.
    return static_cast<double>(TimeTextToSeconds(timeText) - block.m_windowStart) / static_cast<double>(span);
}

void CDrawChartEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    plat::Dc dc(painter);
    PaintTo(dc, width(), height());
}
