/*
 * A mutex-guarded deque whose PopFront tests for an entry and removes it under one lock, so a
 * consumer should rely on its result; what Empty or Size returned may already be outdated when the
 * caller acts on it.
 */
#include "setup/kelmar/BatchQueue.h"

void BatchQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

void BatchQueue::Push(int row, const std::string& command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back({row, command});
}

bool BatchQueue::Empty() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.empty();
}

std::size_t BatchQueue::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

bool BatchQueue::PopFront(Entry& front) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.empty())
        return false;
    front = std::move(m_entries.front());
    m_entries.pop_front();
    return true;
}
