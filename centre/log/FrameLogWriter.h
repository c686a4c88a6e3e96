// The data centre's log writer. An event loop hands it the frames of the receives of one round
// and they are written in one go (one write for each day file), on the loop's own thread
// (WriteNow) or, for what is left when the loops end, on the writer's thread (Enqueue). Only
// then is a loop's round handed back, and its connections answer what is in the log and pass
// the frames on to be shown; what is left at the end is logged and answered no more. So no
// frame is answered before it is logged, and the window's pace never holds the log (or a
// logger) back.
#pragma once

#include "centre/log/FrameBatch.h"
#include "centre/log/FrameLog.h"
#include "centre/log/RecordRuns.h"
#include "platform/ui/WorkerSet.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace centre {

// The frames and hex dumps of a round of receives, in order, and for each receive whom to
// tell once they are logged. One batch for the whole round: a receive costs no list of its own,
// a frame no string.
struct LogRound {
    struct Read {
        std::shared_ptr<void> waiter;
        std::size_t first = 0, count = 0; // its items in `frames`
        // Set by the write: "@888" to send (the answered frames at the head of the read that
        // are logged), and whether every message of the read is in the log.
        std::size_t answers = 0;
        bool complete = false;
    };
    FrameBatch frames;
    RecordRuns records; // the frames' log records, made by the write
    std::vector<Read> reads;
    std::vector<char> written; // set by the write: written[i] tells whether item i is in

    bool empty() const { return reads.empty(); }
    // Keeps the lists' room.
    void clear() {
        frames.clear();
        reads.clear();
        written.clear();
    }
};

// How the log fares: the window shows a failure once for each spell of them.
struct LogHealth {
    bool failing = false;   // the last write failed
    uint64_t notLogged = 0; // frames and dumps that could not be logged, since start
    std::string error;      // why the last write failed
    std::string path;       // the file last written (or tried)
};

class FrameLogWriter {
public:
    FrameLogWriter() = default;
    FrameLogWriter(const FrameLogWriter&) = delete;
    FrameLogWriter& operator=(const FrameLogWriter&) = delete;

    // Set before Start; runs after each write on the thread that wrote, and must not block. It
    // may take the round's frames.
    void SetOnLogged(std::function<void(LogRound&)> onLogged) { m_onLogged = std::move(onLogged); }
    // Set before Start; runs after each write that put anything into the log, on the thread
    // that wrote, and must not block (the store's feeder is told so).
    void SetOnWritten(std::function<void()> onWritten) { m_onWritten = std::move(onWritten); }

    bool Start(WorkerSet& threads);
    // Writes what is queued, then lets the thread end (its WorkerSet joins it).
    void Stop();

    // Any thread. The folder holds from the next write on.
    void SetFolder(const std::string& folder);
    std::string Folder() const;
    void Enqueue(LogRound& round); // takes the round, leaves it empty
    // Any thread: writes the round on the calling thread, then hands it on there. A
    // connection's loop logs its own round so: no hand-over to the writer thread and back, no
    // wake-up of either, for every round. Leaves the round empty.
    void WriteNow(LogRound& round);
    LogHealth Health() const;
    uint64_t Logged() const;

private:
    void Run();
    // Under m_writeMutex: the round's answers and the log's figures from what was written.
    void Count(LogRound& round);
    void TakeFolder();

    std::function<void(LogRound&)> m_onLogged;
    std::function<void()> m_onWritten;
    std::mutex m_writeMutex; // one writer of the file at a time; guards the log
    FrameLog m_log;

    mutable std::mutex m_mutex; // guards the members below
    std::condition_variable m_wake;
    LogRound m_queue;
    bool m_stopping = false;
    bool m_running = false;
    std::string m_folder;
    bool m_folderChanged = false;
    LogHealth m_health;
    uint64_t m_logged = 0;
};

} // namespace centre
