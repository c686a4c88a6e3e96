// The longest time the UI thread did not come back to its event loop while the watch lived,
// seen by a timer of `intervalMs`.
#pragma once

#include <QTimer>

#include <chrono>

namespace bench {

class StretchWatch {
public:
    explicit StretchWatch(int intervalMs = 1);
    double LongestMs() const { return m_longestMs; }

private:
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    double m_longestMs = 0;
};

} // namespace bench
