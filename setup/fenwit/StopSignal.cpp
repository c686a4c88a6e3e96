/*
 * Runs the registered wakes under one lock, so that a stop reaches calls already waiting on a
 * socket.
 */
#include "setup/fenwit/StopSignal.h"

StopSignal::Registration::Registration(StopSignal& signal, std::function<void()> wake) : m_signal(signal) {
    std::lock_guard<std::mutex> lock(signal.m_mutex);
    m_it = signal.m_wakes.insert(signal.m_wakes.end(), std::move(wake));
    if (signal.m_stopped)
        (*m_it)(); // stopped before it began to wait
}

StopSignal::Registration::~Registration() {
    // Waits for a Stop in progress, so no wake runs once this returns. A wake must therefore not
    // register or unregister itself.
    std::lock_guard<std::mutex> lock(m_signal.m_mutex);
    m_signal.m_wakes.erase(m_it);
}

void StopSignal::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    for (const auto& wake : m_wakes)
        wake();
}
