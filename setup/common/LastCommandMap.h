// The last text sent under each command id, for the batch pages and the setting replies. A
// batch page's worker reads it, so every access takes the lock.
#pragma once

#include <map>
#include <mutex>
#include <string>

class LastCommandMap {
public:
    void Set(int id, const std::string& text);
    bool Get(int id, std::string& text) const;
    void Erase(int id);
    void Clear();
    // A copy in ascending id order.
    std::map<int, std::string> Snapshot() const;
    void Replace(const std::map<int, std::string>& texts);

private:
    mutable std::mutex m_mutex;
    std::map<int, std::string> m_texts;
};
