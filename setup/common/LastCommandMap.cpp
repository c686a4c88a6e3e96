/*
 * Keeps one text per id behind a mutex that each method holds for its whole body, so a reader sees
 * an entry or the whole map either before a change or after it.
 */
#include "setup/common/LastCommandMap.h"

void LastCommandMap::Set(int id, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts[id] = text;
}

// Copies the text out under the lock; without an entry, `text` keeps what the caller had in it.
bool LastCommandMap::Get(int id, std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_texts.find(id);
    if (it == m_texts.end())
        return false;
    text = it->second;
    return true;
}

void LastCommandMap::Erase(int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.erase(id);
}

void LastCommandMap::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.clear();
}

std::map<int, std::string> LastCommandMap::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_texts;
}

void LastCommandMap::Replace(const std::map<int, std::string>& texts) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts = texts;
}
