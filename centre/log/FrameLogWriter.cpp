/*
 * Rounds reach the log by two roads: a loop calls WriteNow and writes on its own thread, or
 * Enqueue leaves the round for the thread that Start sets going in Run, which passes it to the
 * same WriteNow. m_writeMutex covers the file, m_mutex the queue, flags, folder and figures; where
 * both are held, m_writeMutex is taken first. The callbacks run with neither held.
 */
#include "centre/log/FrameLogWriter.h"

#include <algorithm>
#include <pthread.h>

namespace centre {

bool FrameLogWriter::Start(WorkerSet& threads) {
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return true;
        m_stopping = false;
        m_running = true;
    }
    // m_running went up under the lock before this call, so a second Start meanwhile makes no
    // second thread; a failed start takes it down again.
    if (threads.Start([this] { Run(); }))
        return true;
    std::lock_guard lock(m_mutex);
    m_running = false;
    return false;
}

void FrameLogWriter::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
}

void FrameLogWriter::SetFolder(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_folder = folder;
    m_folderChanged = true;
}

std::string FrameLogWriter::Folder() const {
    std::lock_guard lock(m_mutex);
    return m_folder;
}

void FrameLogWriter::Enqueue(LogRound& round) {
    if (round.empty())
        return;
    bool wasEmpty;
    {
        std::lock_guard lock(m_mutex);
        wasEmpty = m_queue.empty();
        if (wasEmpty) {
            // Trading buffers with an empty queue copies no frames.
            std::swap(m_queue, round);
        } else {
            const std::size_t base = m_queue.frames.size();
            m_queue.frames.Append(round.frames);
            for (auto& read : round.reads) {
                // Positions count within their own round: behind 10 queued frames, a read that
                // began at 0 begins at 10.
                read.first += base;
                m_queue.reads.push_back(std::move(read));
            }
        }
    }
    round.clear();
    // Only the step from empty to filled needs a wake; Run checks the queue before it sleeps
    // again.
    if (wasEmpty)
        m_wake.notify_one();
}

LogHealth FrameLogWriter::Health() const {
    std::lock_guard lock(m_mutex);
    return m_health;
}

uint64_t FrameLogWriter::Logged() const {
    std::lock_guard lock(m_mutex);
    return m_logged;
}

void FrameLogWriter::Run() {
    ::pthread_setname_np(::pthread_self(), "centre log");
    LogRound round;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Stopping alone does not end the loop: what is queued is written first, and only an
            // empty queue leads out.
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty()) {
                m_running = false;
                break;
            }
            std::swap(round, m_queue);
        }
        WriteNow(round);
    }
    std::lock_guard write(m_writeMutex);
    m_log.Close();
}

void FrameLogWriter::WriteNow(LogRound& round) {
    if (round.empty())
        return;
    // The records are made on the calling thread: the loops sharing the log hold it only
    // while they write.
    round.records.Make(round.frames);
    {
        std::lock_guard write(m_writeMutex);
        TakeFolder();
        m_log.AppendRuns(round.records, round.written);
        Count(round);
    }
    if (m_onWritten && std::find(round.written.begin(), round.written.end(), 1) != round.written.end())
        m_onWritten();
    if (m_onLogged)
        m_onLogged(round);
    round.clear(); // lets go of the connections
}

void FrameLogWriter::TakeFolder() {
    // The caller holds m_writeMutex, so the folder changes between two writes and not amid one.
    std::lock_guard lock(m_mutex);
    if (m_folderChanged) {
        m_log.SetFolder(m_folder);
        m_folderChanged = false;
    }
}

// A read of four frames that all want an answer, the third not written, gives answers 2, complete
// false, logged 3 and notLogged 1.
void FrameLogWriter::Count(LogRound& round) {
    uint64_t logged = 0;
    uint64_t notLogged = 0;
    for (auto& read : round.reads) {
        read.answers = 0;
        read.complete = true;
        for (std::size_t i = read.first; i < read.first + read.count; ++i) {
            const bool in = round.written[i] != 0;
            logged += in;
            notLogged += !in;
            // A logger counts answers, not frames: past the first frame that is not in the
            // log nothing more of this read is answered.
            if (!in)
                read.complete = false;
            else if (read.complete && round.frames[i].answer)
                ++read.answers;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_logged += logged;
        m_health.notLogged += notLogged;
        // One round without a loss clears this, while notLogged keeps adding up.
        m_health.failing = notLogged > 0;
        m_health.error = m_log.LastError();
        m_health.path = m_log.LastPath();
    }
}

} // namespace centre
