// The data centre's log writer. An event loop hands it the frames of the receives of one round
// and they are written in one go (one write for each day file), on the loop's own thread
// (WriteNow) or, for what is left when the loops end, on the writer's thread (Enqueue); only
// then are the frames handed back to their connections, which answer what is in the log and
// pass the frames on to be shown. So no frame is answered before it is logged, and the window's
// pace never holds the log (or a logger) back.
#pragma once

#include "centre/FrameLog.h"
#include "centre/FrameMessage.h"
#include "platform/ui/WorkerSet.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace centre {

// The frames and hex dumps of one receive, in order, and whom to tell once they are logged.
struct LogRead {
    std::vector<FrameMessage> messages;
    std::shared_ptr<void> waiter;
};

struct LogOutcome {
    std::shared_ptr<void> waiter;
    std::vector<FrameMessage> messages; // the read's, back
    std::size_t answers = 0; // "@888" to send: the answered frames at the head of the read that are logged
    bool complete = false;   // every message of the read is in the log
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
    using Outcomes = std::vector<LogOutcome>;

    FrameLogWriter() = default;
    FrameLogWriter(const FrameLogWriter&) = delete;
    FrameLogWriter& operator=(const FrameLogWriter&) = delete;

    // Set before Start; runs on the writer's thread after each write and must not block.
    void SetOnLogged(std::function<void(Outcomes&)> onLogged) { m_onLogged = std::move(onLogged); }

    bool Start(WorkerSet& threads);
    // Writes what is queued, then lets the thread end (its WorkerSet joins it).
    void Stop();

    // Any thread. The folder holds from the next write on.
    void SetFolder(const std::string& folder);
    std::string Folder() const;
    void Enqueue(std::vector<LogRead>& reads); // takes the reads, leaves `reads` empty
    // Any thread: writes the reads on the calling thread, then hands their outcomes on there.
    // A connection's loop logs its own round so: no hand-over to the writer thread and back, no
    // wake-up of either, for every round. Leaves `reads` empty.
    void WriteNow(std::vector<LogRead>& reads);
    LogHealth Health() const;
    uint64_t Logged() const;

private:
    void Run();
    // Under m_writeMutex.
    void Write(std::vector<LogRead>& reads, Outcomes& outcomes);
    void TakeFolder();

    std::function<void(Outcomes&)> m_onLogged;
    std::mutex m_writeMutex; // one writer of the file at a time; guards the three below
    FrameLog m_log;
    std::vector<const FrameMessage*> m_messages; // a write's, kept for their room
    std::vector<char> m_written;

    mutable std::mutex m_mutex; // guards the members below
    std::condition_variable m_wake;
    std::vector<LogRead> m_queue;
    bool m_stopping = false;
    bool m_running = false;
    std::string m_folder;
    bool m_folderChanged = false;
    LogHealth m_health;
    uint64_t m_logged = 0;
};

} // namespace centre
