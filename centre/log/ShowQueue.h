// The frames that wait for the window, as the loops logged them: whole batches, newest last, at
// most about `limit` frames (older batches leave as newer ones come: they are in the log). The
// window takes the batches and gives each back once none of its frames is shown any more, so the
// batches' room goes round and a frame costs neither a string nor an allocation of its own.
#pragma once

#include "centre/log/FrameBatch.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace centre {

class ShowQueue {
public:
    explicit ShowQueue(std::size_t limit) : m_limit(limit) {}
    ShowQueue(const ShowQueue&) = delete;
    ShowQueue& operator=(const ShowQueue&) = delete;

    // Any thread: queues the frames of `batch` that are to be shown, leaving it empty (with the
    // room of a batch given back). True when the queue was empty before, so that the window is
    // to be told; once told, it takes everything that comes until it has taken.
    bool Put(FrameBatch& batch);
    // Everything queued, oldest first, after what `into` holds.
    void Take(std::vector<std::unique_ptr<FrameBatch>>& into);
    // A batch the window is done with: its room is used again.
    void GiveBack(std::unique_ptr<FrameBatch> batch);
    // Frames to show in the queue.
    std::size_t Count() const;

private:
    // Under m_mutex. A spare batch holds what it held when it was kept.
    std::unique_ptr<FrameBatch> Spare();
    // Keeps `batch` for use again; gives it back when it is not worth its room.
    std::unique_ptr<FrameBatch> Keep(std::unique_ptr<FrameBatch> batch);

    const std::size_t m_limit;
    mutable std::mutex m_mutex;
    std::deque<std::unique_ptr<FrameBatch>> m_queue;
    std::size_t m_count = 0; // shown frames in m_queue
    std::vector<std::unique_ptr<FrameBatch>> m_spare;
    std::size_t m_spareRoom = 0;
};

} // namespace centre
