#include "centre/FrameLogWriter.h"

namespace centre {

bool FrameLogWriter::Start(WorkerSet& threads) {
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return true;
        m_stopping = false;
        m_running = true;
    }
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

void FrameLogWriter::Enqueue(std::vector<LogRead>& reads) {
    if (reads.empty())
        return;
    bool wasEmpty;
    {
        std::lock_guard lock(m_mutex);
        wasEmpty = m_queue.empty();
        if (wasEmpty)
            m_queue.swap(reads);
        else
            for (auto& read : reads)
                m_queue.push_back(std::move(read));
    }
    reads.clear();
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
    std::vector<LogRead> reads;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty()) {
                m_running = false;
                break;
            }
            reads.swap(m_queue);
        }
        WriteNow(reads);
    }
    std::lock_guard write(m_writeMutex);
    m_log.Close();
}

void FrameLogWriter::WriteNow(std::vector<LogRead>& reads) {
    if (reads.empty())
        return;
    // Each thread's list keeps its room from round to round.
    thread_local Outcomes outcomes;
    outcomes.clear();
    {
        std::lock_guard write(m_writeMutex);
        TakeFolder();
        Write(reads, outcomes);
    }
    reads.clear();
    if (m_onLogged && !outcomes.empty())
        m_onLogged(outcomes);
    outcomes.clear(); // lets go of the connections
}

void FrameLogWriter::TakeFolder() {
    std::lock_guard lock(m_mutex);
    if (m_folderChanged) {
        m_log.SetFolder(m_folder);
        m_folderChanged = false;
    }
}

void FrameLogWriter::Write(std::vector<LogRead>& reads, Outcomes& outcomes) {
    std::vector<const FrameMessage*>& messages = m_messages;
    messages.clear();
    for (const auto& read : reads)
        for (const auto& message : read.messages)
            messages.push_back(&message);
    std::vector<char>& written = m_written;
    m_log.AppendAll(messages, written);
    messages.clear();

    outcomes.reserve(reads.size());
    std::size_t at = 0;
    uint64_t logged = 0;
    uint64_t notLogged = 0;
    for (auto& read : reads) {
        LogOutcome outcome;
        outcome.waiter = std::move(read.waiter);
        outcome.complete = true;
        for (const auto& message : read.messages) {
            const bool in = written[at++] != 0;
            logged += in;
            notLogged += !in;
            // A logger counts answers, not frames: past the first frame that is not in the
            // log nothing more of this read is answered.
            if (!in)
                outcome.complete = false;
            else if (outcome.complete && message.answer)
                ++outcome.answers;
        }
        if (outcome.waiter) {
            outcome.messages = std::move(read.messages);
            outcomes.push_back(std::move(outcome));
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_logged += logged;
        m_health.notLogged += notLogged;
        m_health.failing = notLogged > 0;
        m_health.error = m_log.LastError();
        m_health.path = m_log.LastPath();
    }
}

} // namespace centre
