// A real X server for the window tests that must run on one: a test program that includes this
// starts Xvfb on a free display (Xvfb picks it) before its application is made, and its windows
// go there through xcb, whatever the caller's environment says. Xvfb ends with the program,
// however the program ends.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xvfb {

class Server {
public:
    Server(int width, int height) {
        // The build lists a test program's cases by running it: no screen is needed for that.
        if (ListingOnly())
            return;
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            // Ends with the test program, even one that crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Its notes on the displays it tried are no concern of the test.
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                ::dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                     "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (m_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        m_display = ":" + number;
        ::setenv("DISPLAY", m_display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~Server() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Empty when Xvfb did not start (the tests then say so and stop).
    const std::string& Display() const { return m_display; }

private:
    static bool ListingOnly() {
        std::string line;
        if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;)
                line += static_cast<char>(c == 0 ? ' ' : c);
            std::fclose(f);
        }
        return line.find("--gtest_list_tests") != std::string::npos;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace xvfb
