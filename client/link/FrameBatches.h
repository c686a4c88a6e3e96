// The frames the passive link has kept and the window has not parsed yet: a fixed number of
// batches of a fixed room each, made when first needed and reused. The loop fills one batch
// while the window parses those handed to it, so receiving and parsing overlap; once every batch
// is full or with the window nothing more can be kept, and the loop reads nothing more, until
// the window gives one back. That bounds what a stalled window costs to the room of the batches.
// Frames lie end to end in a batch, each closed by a zero byte (a kept frame holds none: it ends
// at its first, as the loggers' C strings do).
//
// The loop's thread fills, the window's thread takes; only the steps from one to the other
// (handing over, giving back, taking an empty batch) take the lock, once a batch.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class FrameBatches {
public:
    // `batches` at least 2, so that one fills while the window parses another.
    FrameBatches(std::size_t batches, std::size_t room);
    FrameBatches(const FrameBatches&) = delete;
    FrameBatches& operator=(const FrameBatches&) = delete;

    // The loop's thread.
    // Bytes the batch being filled can still take (0 when none is being filled): a frame of n
    // bytes takes n + 1.
    std::size_t Room() const;
    // Takes an empty batch to fill when none is being filled; false when none is free (the
    // window holds every one).
    bool Open();
    // Keeps `frame` (up to its first zero byte; nothing when that is empty) in the batch being
    // filled; false, keeping nothing, when it lacks the room.
    bool Keep(std::string_view frame);
    // Frames in the batch being filled.
    std::size_t Filling() const { return m_filling ? m_filling->frames : 0; }
    // Hands the batch being filled to the window when it holds frames and (unless `always`) the
    // window has none waiting: while one waits, the window is busy with the one before and this
    // one goes on filling. Returns the batch's number (counting up from 1), 0 when none was
    // handed over; `tell` is set when the window has to be told that batches wait for it.
    uint64_t HandOver(bool always, bool& tell);

    // The window's thread: runs `frame` over every frame of the oldest batch handed over, in
    // the order kept, then gives the batch back to the loop. Returns its number, 0 when none
    // waits. Every frame is seen once.
    uint64_t TakeOldest(const std::function<void(std::string_view frame)>& frame);

    // Any thread.
    bool Waiting() const;
    // Frames kept and not yet given back by the window.
    uint64_t Unparsed() const { return m_unparsed.load(); }
    // Batches handed over and not yet given back: at Count() nothing more can be kept.
    std::size_t WithWindow() const { return m_withWindow.load(); }
    std::size_t Count() const { return m_batches; }
    // The room of the batches made so far, and the most they may ever hold.
    std::size_t HeldBytes() const { return m_made.load() * m_room; }
    std::size_t MostBytes() const { return m_batches * m_room; }

private:
    struct Batch {
        std::string bytes; // reserved to the room once, never grown
        std::size_t frames = 0;
        uint64_t number = 0;
    };
    using BatchPtr = std::unique_ptr<Batch>;

    const std::size_t m_batches;
    const std::size_t m_room;
    BatchPtr m_filling; // the loop's
    uint64_t m_numbered = 0;
    std::atomic<std::size_t> m_made{0};
    std::atomic<uint64_t> m_unparsed{0};
    std::atomic<std::size_t> m_withWindow{0};

    mutable std::mutex m_mutex; // guards the three below
    std::deque<BatchPtr> m_ready;
    std::vector<BatchPtr> m_free;
    bool m_told = false; // the window was told and has not emptied the queue since
};
