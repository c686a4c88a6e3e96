/*
 * Prepares a bar gauge's layout at each paint and turns the newest reading into a place on its
 * scale. Paint works out the rectangle, bar and font deltas before it calls Draw, and
 * PointerPosition reads the point that UpdateFromChannel took.
 */
#include "client/hmi/CBarGauge.h"

#include "client/hmi/ElementText.h"
#include "client/records/FormatValue.h"

CBarGauge::CBarGauge() = default;

void CBarGauge::Paint(plat::Dc& dc) {
    m_clientRect = ClientRect();
    m_bar = VerticalBarLayout(m_clientRect);
    const long long area = static_cast<long long>(m_clientRect.Width()) * m_clientRect.Height();
    if (!ElementFontDeltas(area, m_fontDelta, m_primaryFontDelta)) {
        // Too small for a gauge: no alarm background and no tube.
        m_clientRect.right = 0;
        m_clientRect.bottom = 0;
    }
    Draw(dc);
}

void CBarGauge::UpdateFromChannel(int listIndex) {
    TakeNewestPointShortening(listIndex);
}

bool CBarGauge::PointerPosition(double& position, bool& hollow) const {
    if (m_points.empty() || m_points.front().m_value.empty())
        return false;
    const std::string& text = m_points.front().m_value;
    const double v = ElementNumber(text);
    hollow = true;
    // A reading exactly on a limit counts as outside: on a scale of 0 to 100, 100 gives position
    // 100 hollow, while 40 gives 40 filled.
    if (v <= m_minLimit)
        position = m_minLimit;
    else if (v >= m_maxLimit)
        position = m_maxLimit;
    else if (IsDataError(text))
        position = m_minLimit;
    else {
        position = v;
        hollow = false;
    }
    return true;
}

std::string CBarGauge::ScaleLabel(int i, int steps) const {
    // With limits 0 and 100 and 5 steps, i = 2 gives 40; `steps` must not be zero.
    return FormatValue(m_minLimit + i * (m_maxLimit - m_minLimit) / steps);
}
