#include "centre/log/ShowQueue.h"

namespace centre {

namespace {
// What the spare batches may hold between them, and a batch's own room beyond which it is not
// kept (a round of unusually long frames): enough for the batches of the queue and the window's
// lists to go round, little beside.
constexpr std::size_t SpareRoom = 16u << 20;
constexpr std::size_t BatchRoom = 1u << 20;
} // namespace

std::unique_ptr<FrameBatch> ShowQueue::Spare() {
    if (m_spare.empty())
        return std::make_unique<FrameBatch>();
    std::unique_ptr<FrameBatch> batch = std::move(m_spare.back());
    m_spare.pop_back();
    m_spareRoom -= batch->Room();
    return batch;
}

std::unique_ptr<FrameBatch> ShowQueue::Keep(std::unique_ptr<FrameBatch> batch) {
    // Kept as it is: whoever takes it next clears it, outside the lock.
    if (batch->Room() > BatchRoom || m_spareRoom + batch->Room() > SpareRoom)
        return batch; // to be freed, outside the lock too
    m_spareRoom += batch->Room();
    m_spare.push_back(std::move(batch));
    return nullptr;
}

bool ShowQueue::Put(FrameBatch& batch) {
    if (batch.Shown() == 0) {
        batch.clear();
        return false;
    }
    std::vector<std::unique_ptr<FrameBatch>> unkept; // rarely any
    bool wasEmpty;
    {
        std::lock_guard lock(m_mutex);
        wasEmpty = m_queue.empty();
        std::unique_ptr<FrameBatch> kept = Spare();
        kept->swap(batch);
        m_count += kept->Shown();
        m_queue.push_back(std::move(kept));
        // Older frames than the newest `limit` would leave the window's lists at once.
        while (m_queue.size() > 1 && m_count - m_queue.front()->Shown() >= m_limit) {
            m_count -= m_queue.front()->Shown();
            if (auto freed = Keep(std::move(m_queue.front())))
                unkept.push_back(std::move(freed));
            m_queue.pop_front();
        }
    }
    // What the spare batch held goes now, off the lock that the other loops wait for.
    batch.clear();
    unkept.clear();
    return wasEmpty;
}

void ShowQueue::Take(std::vector<std::unique_ptr<FrameBatch>>& into) {
    std::lock_guard lock(m_mutex);
    for (auto& batch : m_queue)
        into.push_back(std::move(batch));
    m_queue.clear();
    m_count = 0;
}

void ShowQueue::GiveBack(std::unique_ptr<FrameBatch> batch) {
    if (!batch)
        return;
    std::unique_ptr<FrameBatch> freed;
    std::lock_guard lock(m_mutex);
    freed = Keep(std::move(batch));
}

std::size_t ShowQueue::Count() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

} // namespace centre
