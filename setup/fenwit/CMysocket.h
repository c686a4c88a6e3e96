// The datagram socket object of FenwitTool's network path: the window it tells, and the text it
// broadcast last (so that its own probe, coming back, is not taken for a module).
#pragma once

#include <mutex>
#include <string>

namespace plat {
class Window;
}

class CMysocket {
public:
    explicit CMysocket(plat::Window* owner = nullptr) : m_owner(owner) {}

    plat::Window* Owner() const { return m_owner; }
    void SetLastBroadcast(const std::string& bytes);
    std::string LastBroadcast() const;

private:
    plat::Window* m_owner;
    mutable std::mutex m_mutex;
    std::string m_lastBroadcast;
};
