// A real X server for the window's turns on xcb: Xvfb on a display it picks itself (the first
// free one), started before the application and stopped with this object.
#pragma once

#include <memory>
#include <string>

class ChildProcess;

namespace bench {

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb and sets DISPLAY; false (with `why`) when it does not come up.
    bool Start(std::string& why);
    const std::string& Display() const { return m_display; }

private:
    std::unique_ptr<ChildProcess> m_server;
    std::string m_display;
};

} // namespace bench
