/*
 * Holds the command batch shared between threads, with the list and the state flags behind one
 * mutex. QueueBatch fills it and notifies the main window; Begin then claims it. The sender's
 * cycle is Head, MarkHeadSent, WaitHeadHandled and PopHead, and EndHeadWait releases the wait from
 * the other side. Finish frees the batch for the next Fill.
 */
#include "setup/fenwit/CommandBatch.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/Window.h"
#include "setup/common/SetupMessages.h"
#include "setup/fenwit/FenwitGlobals.h"

CommandBatch g_Batch;

bool CommandBatch::Running() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued || (m_busy && !m_idle);
}

bool CommandBatch::Fill(int batchId, const std::string& title, const std::vector<BatchCommand>& commands,
                        int timeoutSeconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Repeats the test of Running instead of calling it, because std::mutex is not recursive and a
    // second lock would deadlock. Testing and filling under one lock also stops two callers from
    // both succeeding.
    if (m_queued || (m_busy && !m_idle))
        return false;
    m_timeout = timeoutSeconds;
    m_id = batchId;
    m_title = title;
    m_commands = commands;
    m_queued = true;
    return true;
}

// Extends the list without setting m_queued, so it starts nothing by itself. Failures noted so far
// stay, as only Begin clears them.
void CommandBatch::Continue(int batchId, const std::string& title,
                            const std::vector<BatchCommand>& commands) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeout = DefaultTimeout;
    m_id = batchId;
    m_title = title;
    m_commands.insert(m_commands.end(), commands.begin(), commands.end());
}

bool CommandBatch::Begin() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Consumes the queued mark, so one Fill allows one successful Begin.
    if (!m_queued)
        return false;
    m_queued = false;
    m_failed = false;
    m_dataError = false;
    m_timedOut = false;
    m_idle = false;
    m_busy = true;
    m_done = true;
    m_pending = false;
    m_ticks = 0;
    return true;
}

// Leaves the commands and the failure flags alone, so Result can still be read until the next
// Begin.
void CommandBatch::Finish() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queued = false;
    m_busy = false;
    m_idle = true;
    m_pending = false;
    m_done = true;
    m_cv.notify_all();
}

bool CommandBatch::Empty() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands.empty();
}

bool CommandBatch::Head(BatchCommand& head) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_commands.empty())
        return false;
    head = m_commands.front();
    return true;
}

// Must come before a reply can be handled: an EndHeadWait that ran earlier would be overwritten
// here and the wait would go on.
void CommandBatch::MarkHeadSent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = false;
    m_pending = true;
}

void CommandBatch::WaitHeadHandled(const std::atomic<bool>& stopped) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // EndHeadWait and Finish wake this at once. Setting the stop flag does not signal m_cv, so the
    // 50 ms limit bounds how long a stop goes unnoticed.
    while (!(!m_pending && m_done) && !stopped)
        m_cv.wait_for(lock, std::chrono::milliseconds(50));
}

bool CommandBatch::HeadWaiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy && !m_idle && m_pending && !m_done;
}

void CommandBatch::EndHeadWait() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = false;
    m_done = true;
    m_cv.notify_all();
}

void CommandBatch::PopHead() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_commands.empty())
        m_commands.erase(m_commands.begin());
}

// With A, B queued, inserting X gives A, X, B; inserting Y next gives A, Y, X, B, so a series must
// be inserted in reverse. In an empty list the command becomes the head.
void CommandBatch::InsertAfterHead(const BatchCommand& command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.insert(m_commands.empty() ? m_commands.end() : m_commands.begin() + 1, command);
}

void CommandBatch::RemoveAfterHead() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_commands.size() > 1)
        m_commands.erase(m_commands.begin() + 1);
}

void CommandBatch::Append(const BatchCommand& command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.push_back(command);
}

void CommandBatch::ClearCommands() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.clear();
}

void CommandBatch::NoteReply(bool failed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // One failed reply marks the whole batch; later good replies do not clear it.
    m_failed = m_failed || failed;
}

void CommandBatch::NoteDataError() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dataError = true;
}

void CommandBatch::NoteTimeOut() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timedOut = true;
}

int CommandBatch::Result() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Several flags can be set at once; a timeout outranks a data error, which outranks a failed
    // reply.
    return m_timedOut    ? BATCH_TIME_OUT
           : m_dataError ? BATCH_DATA_ERROR
           : m_failed    ? BATCH_FAIL
                         : BATCH_SUCCESS;
}

int CommandBatch::Id() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_id;
}

std::string CommandBatch::Title() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_title;
}

int CommandBatch::Timeout() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timeout;
}

int CommandBatch::Tick() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ++m_ticks;
}

int CommandBatch::Ticks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ticks;
}

void CommandBatch::ResetTicks() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ticks = 0;
}

std::vector<BatchCommand> CommandBatch::Commands() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

bool QueueBatch(plat::Window* main, QWidget* owner, int batchId, const std::string& title,
                const std::vector<BatchCommand>& commands, bool post, bool remember) {
    if (!g_Batch.Fill(batchId, title, commands)) {
        plat::MessageBox(owner, "Command Running...");
        return false;
    }
    // Done only after Fill succeeds, so a refused batch does not touch the remembered commands.
    if (remember)
        for (const BatchCommand& command : commands)
            g_LastCommandMap.Set(command.id, command.text);
    // Fill has released the mutex by now, so a handler run inside SendMessage can call g_Batch.
    // With no main window the batch is only queued.
    if (main) {
        if (post)
            main->PostMessage(WM_SETUP_REQUEST, 11, 0);
        else
            main->SendMessage(WM_SETUP_REQUEST, 11, 0);
    }
    return true;
}
