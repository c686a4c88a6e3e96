// The command batch of FenwitTool: an ordered list of (command id, text) under a batch id and one
// time-out for the whole batch, with the flags by which the UI thread and the batch thread hand
// the command in flight (the head) to each other. One lock guards all of it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace plat {
class Window;
}
class QWidget;

struct BatchCommand {
    int id = 0;
    std::string text;
    bool operator==(const BatchCommand& other) const { return id == other.id && text == other.text; }
};

enum BatchResult : int { BATCH_SUCCESS = 0, BATCH_FAIL = 1, BATCH_TIME_OUT = 2, BATCH_DATA_ERROR = 3 };

class CommandBatch {
public:
    static constexpr int DefaultTimeout = 60;

    // A batch runs from a successful Fill until Finish, so no second filler overwrites it while
    // its start request is still on its way.
    bool Running() const;

    // UI thread. False, changing nothing, while a batch runs.
    bool Fill(int batchId, const std::string& title, const std::vector<BatchCommand>& commands,
              int timeoutSeconds = DefaultTimeout);
    // Appends to the running batch and gives it a new id and title (the profile batch that goes on
    // reading the network module).
    void Continue(int batchId, const std::string& title, const std::vector<BatchCommand>& commands);

    // ---- the runner
    // Result success, busy, no head sent yet. False, changing nothing, unless a fill waits for it.
    bool Begin();
    void Finish(); // idle again
    bool Empty() const;
    bool Head(BatchCommand& head) const;
    void MarkHeadSent();
    // Until the head's wait ends (or `stopped` is answered true, looked at every 50 ms).
    void WaitHeadHandled(const std::atomic<bool>& stopped) const;
    bool HeadWaiting() const;
    void EndHeadWait();
    void PopHead();

    // ---- the dispatcher and the time-out
    void InsertAfterHead(const BatchCommand& command);
    void RemoveAfterHead();
    void Append(const BatchCommand& command);
    void ClearCommands();
    void NoteReply(bool failed);
    void NoteFailure() { NoteReply(true); }
    // A reply that could not be read as what was asked for.
    void NoteDataError();
    void NoteTimeOut();
    // 2 after a time-out, else 3 after a reply that could not be read, else 1 when any reply
    // failed, else 0.
    int Result() const;

    int Id() const;
    std::string Title() const;
    int Timeout() const;
    int Tick(); // one second more; returns the seconds counted
    int Ticks() const;
    void ResetTicks();
    std::vector<BatchCommand> Commands() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    int m_timeout = DefaultTimeout;
    int m_id = 0;
    std::string m_title;
    std::vector<BatchCommand> m_commands;
    bool m_queued = false;
    bool m_busy = false;
    bool m_idle = true;
    bool m_pending = false;
    bool m_done = true;
    bool m_failed = false;
    bool m_dataError = false;
    bool m_timedOut = false;
    int m_ticks = 0;
};

extern CommandBatch g_Batch;

// What every filler does: "Command Running..." (owned by `owner`) while a batch runs; otherwise
// the batch is filled and `main` is asked to run it, by a send or, with `post`, a posted request.
// With `remember` each text is also kept in g_LastCommandMap under its id.
bool QueueBatch(plat::Window* main, QWidget* owner, int batchId, const std::string& title,
                const std::vector<BatchCommand>& commands, bool post = false, bool remember = false);
