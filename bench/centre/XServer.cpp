/*
 * Launches Xvfb as a child process, polls its output for the display number and exports it as
 * DISPLAY. Start has to succeed before the QApplication is built, since the xcb platform reads
 * DISPLAY then.
 */
#include "bench/centre/XServer.h"

#include "tests/support/ChildProcess.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace bench {

// Defined here because unique_ptr's cleanup needs the complete ChildProcess, which the header only
// declares.
XServer::XServer() = default;

XServer::~XServer() {
    // Null when Start was never called, as in runs without --xcb.
    if (m_server) {
        m_server->Signal(SIGTERM);
        m_server->Wait(10000);
    }
}

bool XServer::Start(std::string& why) {
    // -displayfd 1: the display it took comes as a line of its standard output.
    m_server = std::make_unique<ChildProcess>(
        "/usr/bin/Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    if (!m_server->Started()) {
        why = "Xvfb cannot be started (scripts/install-deps installs it)";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_display.empty() && std::chrono::steady_clock::now() < deadline) {
        // Only a line made up entirely of digits counts: "99" gives ":99".
        for (const std::string& line : m_server->Lines())
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                m_display = ":" + line;
        if (m_display.empty()) {
            if (m_server->Wait(0) >= 0)
                break; // it ended
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (m_display.empty()) {
        why = "Xvfb did not come up";
        return false;
    }
    ::setenv("DISPLAY", m_display.c_str(), 1);
    return true;
}

} // namespace bench
