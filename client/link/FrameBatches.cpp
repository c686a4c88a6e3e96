/*
 * Batches go round in a circle: Open takes one from m_free or makes it, Keep fills it, HandOver
 * numbers and queues it, and TakeOldest parses it and returns it to m_free. Moving the unique_ptr
 * passes a batch from thread to thread, so its bytes are used outside the lock.
 */
#include "client/link/FrameBatches.h"

#include <algorithm>
#include <cstring>

FrameBatches::FrameBatches(std::size_t batches, std::size_t room)
    : m_batches(std::max<std::size_t>(batches, 2)), m_room(room) {}

std::size_t FrameBatches::Room() const {
    return m_filling ? m_room - m_filling->bytes.size() : 0;
}

bool FrameBatches::Open() {
    if (m_filling)
        return true;
    {
        std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            m_filling = std::move(m_free.back());
            m_free.pop_back();
            return true;
        }
    }
    if (m_made.load() == m_batches)
        return false;
    m_filling = std::make_unique<Batch>();
    m_filling->bytes.reserve(m_room);
    ++m_made;
    return true;
}

bool FrameBatches::Keep(std::string_view frame) {
    if (const void* zero = std::memchr(frame.data(), '\0', frame.size()))
        frame = frame.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - frame.data()));
    if (frame.empty())
        return true;
    // Room() is 0 while no batch is open, so this also keeps a null m_filling from being used
    // below. With a room of 10, a frame of 9 bytes just fits an empty batch.
    if (Room() < frame.size() + 1)
        return false;
    m_filling->bytes.append(frame);
    m_filling->bytes.push_back('\0');
    ++m_filling->frames;
    ++m_unparsed;
    return true;
}

uint64_t FrameBatches::HandOver(bool always, bool& tell) {
    if (!m_filling || m_filling->frames == 0)
        return 0;
    std::lock_guard lock(m_mutex);
    if (!always && !m_ready.empty())
        return 0;
    const uint64_t number = m_filling->number = ++m_numbered;
    m_ready.push_back(std::move(m_filling));
    ++m_withWindow;
    tell = tell || !m_told;
    m_told = true;
    return number;
}

uint64_t FrameBatches::TakeOldest(const std::function<void(std::string_view frame)>& frame) {
    BatchPtr batch;
    {
        std::lock_guard lock(m_mutex);
        if (m_ready.empty())
            return 0;
        batch = std::move(m_ready.front());
        m_ready.pop_front();
        // Cleared before the parse, so a batch handed over while this one is parsed sets `tell`
        // again.
        if (m_ready.empty())
            m_told = false;
    }
    const std::string_view bytes = batch->bytes;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\0', at);
        frame(bytes.substr(at, end - at));
        at = end + 1;
    }
    const uint64_t number = batch->number;
    m_unparsed -= batch->frames;
    batch->bytes.clear();
    batch->frames = 0;
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(batch));
    // Lowered after the push and under the same lock, so a loop that sees the lower count finds
    // the batch in Open.
    --m_withWindow;
    return number;
}

bool FrameBatches::Waiting() const {
    std::lock_guard lock(m_mutex);
    return !m_ready.empty();
}
