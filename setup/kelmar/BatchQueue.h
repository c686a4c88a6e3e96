// The commands a batch run still has to send, front first, each with the list row it came
// from. The UI thread fills and empties it, the batch worker takes from it: every access locks.
#pragma once

#include <deque>
#include <mutex>
#include <string>

class BatchQueue {
public:
    struct Entry {
        int row = -1;
        std::string command;
    };

    void Clear();
    void Push(int row, const std::string& command);
    bool Empty() const;
    std::size_t Size() const;
    // Takes the front away; false when there is none.
    bool PopFront(Entry& front);

private:
    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
};
