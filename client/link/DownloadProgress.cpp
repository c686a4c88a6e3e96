#include "client/link/DownloadProgress.h"

#include <algorithm>

void DownloadProgress::Advance(std::size_t logger, int expected, int done, const Show& show) {
    std::lock_guard lock(m_mutex);
    if (logger >= m_loggers.size())
        return;
    m_loggers[logger].expected = expected;
    m_loggers[logger].done = done;
    int most = 0;
    for (const Count& c : m_loggers)
        most = std::max(most, c.expected);
    long long range = 0, position = 0;
    for (const Count& c : m_loggers) {
        range += c.finished ? c.done : c.expected > 0 ? c.expected : most;
        position += c.done;
    }
    // The bar takes 16 bits: a larger download is shown to scale.
    constexpr long long kLargest = 0xFFFF;
    if (range > kLargest) {
        position = position * kLargest / range;
        range = kLargest;
    }
    // Shown under the lock, so that the bar never steps back between two loggers' records.
    if (show)
        show(static_cast<long>(range), static_cast<long>(position));
}

void DownloadProgress::Finish(std::size_t logger) {
    std::lock_guard lock(m_mutex);
    if (logger < m_loggers.size())
        m_loggers[logger].finished = true;
}
