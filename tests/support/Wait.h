// Waiting in tests for what threads or the event loop do, never longer than a time-out.
#pragma once

#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// How long a test waits for what must happen. Generous: a loaded machine (parallel test programs,
// sanitizers) can hold a thread back for seconds, and a wait that is met returns at once.
inline constexpr int kWaitDeadlineMs = 30000;

// Waits on the UI thread, running what the workers wait for meanwhile (their SendMessage
// calls and message boxes), but no other event.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitDeadlineMs) {
    return plat::WaitPumping(done, timeoutMs);
}

// Runs the whole event loop (timers, serial and socket notifiers, posted messages) until `done`.
inline bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = kWaitDeadlineMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Lets the event loop run for a while (bytes that should not come, rounds that should not end).
inline void ProcessFor(int ms) {
    ProcessUntil([] { return false; }, ms);
}
