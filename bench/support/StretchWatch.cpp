/*
 * A repeating timer measures the time between its own time-outs, so work that holds up the event
 * loop shows as a longer gap, and the longest is kept.
 */
#include "bench/support/StretchWatch.h"

#include <algorithm>

namespace bench {

StretchWatch::StretchWatch(int intervalMs) : m_last(std::chrono::steady_clock::now()) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const auto now = std::chrono::steady_clock::now();
        m_longestMs = std::max(m_longestMs, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    });
    m_timer.start(intervalMs);
}

} // namespace bench
